/*
 * Answers the scene's galaxy queries from the live event. Signals from the system and the economy
 * all lead to Changed, which raises the revision and marks the list of other members stale. That
 * list is rebuilt only when next asked for, while the player's own view is read afresh on each
 * call.
 */
#include "game/events/exoplanet/scene/exoplanet_event_galaxy.h"

#include <algorithm>

namespace orv::events {

ExoplanetEventGalaxy::ExoplanetEventGalaxy(ExoplanetEvent& event) : event_(event) {
  ExoplanetEventSystem& sys = event.events();
  ExoplanetEconomy& eco = event.economy();
  connections_.push_back(sys.StateChanged.Connect([this] { Changed(); }));
  connections_.push_back(sys.BoardDataReceived.Connect([this](const BoardAnswer*) { Changed(); }));
  connections_.push_back(eco.GeneratorsChanged.Connect([this] { Changed(); }));
  connections_.push_back(eco.UpgradesChanged.Connect([this] { Changed(); }));
  connections_.push_back(eco.PrestigePerformed.Connect([this] { Changed(); }));
}

ExoplanetEventGalaxy::~ExoplanetEventGalaxy() {
  // The handlers capture this object, so they must be disconnected before it goes away.
  for (Connection& c : connections_) c.Disconnect();
}

std::int32_t ExoplanetEventGalaxy::BucketSize() const { return BucketSizeOf(event_); }

std::int32_t ExoplanetEventGalaxy::BucketSizeOf(ExoplanetEvent& event) {
  const std::int32_t members = event.system().MemberCount();
  // The member count can exceed the configured size, and the larger one wins: 30 configured with
  // 32 members gives 32. The result is at least 1.
  return std::max({event.system().config().bucket_size, members, 1});
}

std::span<const ExoplanetMemberView> ExoplanetEventGalaxy::Others() const {
  // Several changes between two reads cost one rebuild. The span points into others_, so a caller
  // should not hold it across a later call that may rebuild the list.
  if (stale_) {
    stale_ = false;
    others_.clear();
    for (const ExoplanetMember& m : event_.events().Others()) {
      others_.push_back({.key = m.user_id,
                         .name = m.name,
                         .seat = std::max(m.system.seat, 0),
                         .orbits = m.system.orbits,
                         .planets = m.planets,
                         .points = m.points,
                         .joined_at = m.joined_at});
    }
  }
  return others_;
}

// Orbits, planets and points come from the economy, so they show the player's progress before the
// server has confirmed it.
ExoplanetMemberView ExoplanetEventGalaxy::Own() const {
  EventSystem& sys = event_.system();
  ExoplanetRunRecord& run = event_.state().Run();
  return {.key = sys.Uid(),
          .name = sys.DisplayName(),
          .seat = std::max(run.Seat, 0),
          .orbits = event_.economy().Orbits(),
          .planets = event_.economy().PlanetsBuilt(),
          .points = event_.economy().Score(),
          .joined_at = run.JoinedAt};
}

std::string ExoplanetEventGalaxy::FormatCredits(double amount) const {
  return ExoplanetEconomy::FormatCredits(BigDouble(amount));
}

}  // namespace orv::events

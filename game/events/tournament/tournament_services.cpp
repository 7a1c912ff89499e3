/*
 * Builds the tournament from the sources it is handed, fills in the clock parts they leave unset,
 * and ties it to the mode registry and the player's signals. The config is loaded first because
 * the tournament is made from it; registration and signal connections follow once it exists.
 * Destruction disconnects the signals before it unregisters the tournament, so none arrives while
 * it goes.
 */
#include "game/events/tournament/tournament_services.h"

#include <random>

#include "engine/core/time.h"
#include "engine/platform/log.h"
#include "game/core/server_clock.h"
#include "game/online/user_service.h"
#include "game/state/local_save.h"
#include "game/state/player_data.h"

namespace orv::events {

EventsConfig TournamentServices::LoadConfig(const std::string& path) {
  std::string error;
  if (!path.empty()) {
    // A failed load falls through to the warning with the loader's reason in `error`; an empty
    // path brings its own.
    if (auto c = LoadEventsConfig(path, &error)) return *c;
  } else {
    error = "no file";
  }
  log::Warn("Tournament", "The event schedule cannot be read (" + error + "); the built-in values hold.");
  return EventsConfig::Defaults();
}

TournamentServices::TournamentServices(Sources s)
    : config_(LoadConfig(s.events_file)), registry_(s.registry ? s.registry : &EventModeRegistry::Main()) {
  EventClock clock = std::move(s.clock);
  if (!clock.now) clock.now = [] { return ServerClock::UnixSeconds(); };
  if (!clock.realtime) clock.realtime = [] { return Time::unscaledTimeAsDouble(); };
  if (!clock.jitter) clock.jitter = EventClock::UniformJitter;
  EventIdentity identity{std::move(s.uid), std::move(s.nickname), std::move(s.country_code)};
  tournament_ = std::make_unique<Tournament>(config_, s.functions, std::move(clock), std::move(identity),
                                             TournamentGrants::Player(), [] { return PlayerData::CreditsThisPrestige(); });
  registry_->Register(tournament_->system());

  // The handlers hold plain pointers, so they must be disconnected before the tournament is
  // destroyed.
  Tournament* t = tournament_.get();
  EventModeRegistry* registry = registry_;
  connections_.push_back(PlayerData::CreditsChanged.Connect(this, [t](BigDouble) { t->OnCreditsChanged(); }));
  connections_.push_back(online::UserService::NicknameChanged.Connect(this, [t](const std::string& name) { t->UpdateName(name); }));
  // Everything held in memory belongs to the save a restore replaced.
  connections_.push_back(LocalSave::Replaced.Connect(this, [registry] { registry->ResetSessionAll(); }));
  instance_ = this;
}

TournamentServices::~TournamentServices() {
  // A newer instance may hold the slot by now, and the older one's end must not empty it.
  if (instance_ == this) instance_ = nullptr;
  for (Connection& c : connections_) c.Disconnect();
  registry_->Unregister(tournament_->system());
}

bool TournamentServices::OfferWindowOpen(const EventModeRegistry& modes) {
  const EventSystem* t = modes.Find(EventModeId::Tournament);
  return t && t->Enabled() && t->Window().IsActive;
}

}  // namespace orv::events

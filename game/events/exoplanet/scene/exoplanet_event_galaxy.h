#pragma once
// The scene's view of the live event: the galaxy source answered from the exoplanet event's system
// (the board's members with their seats and orbits, the player's seat, rank and name) and its
// economy (the live points, open orbits, built planets and the generators' clock). Its revision
// moves on every change the system or the economy announces.
#include <vector>

#include "engine/core/signal.h"
#include "game/events/exoplanet/exoplanet_event.h"
#include "game/events/exoplanet/scene/exoplanet_galaxy_source.h"

namespace orv::events {

class ExoplanetEventGalaxy final : public ExoplanetGalaxySource {
 public:
  explicit ExoplanetEventGalaxy(ExoplanetEvent& event);
  ~ExoplanetEventGalaxy() override;
  ExoplanetEventGalaxy(const ExoplanetEventGalaxy&) = delete;
  ExoplanetEventGalaxy& operator=(const ExoplanetEventGalaxy&) = delete;

  std::int32_t BucketSize() const override;
  // The bucket size a galaxy over `event` would have now.
  static std::int32_t BucketSizeOf(ExoplanetEvent& event);
  bool BoardLoaded() const override { return event_.system().BoardLoaded(); }
  std::span<const ExoplanetMemberView> Others() const override;
  ExoplanetMemberView Own() const override;
  std::int32_t LastRank() const override { return event_.state().Run().LastRank; }
  std::int32_t OpenOrbits() const override { return event_.economy().Orbits(); }
  bool IsBuilt(std::int32_t planet) const override { return event_.economy().IsBuilt(planet); }
  double GeneratorClock() const override { return event_.state().Run().GeneratorClock; }
  double BaseCycleSeconds(std::int32_t planet) const override { return event_.economy().BaseCycleSeconds(planet); }
  double CycleSeconds(std::int32_t planet) const override { return event_.economy().CycleSeconds(planet); }
  std::string FormatCredits(double amount) const override;
  std::uint64_t Revision() const override { return revision_; }

 private:
  void Changed() {
    ++revision_;
    stale_ = true;
  }

  ExoplanetEvent& event_;
  std::uint64_t revision_ = 1;
  mutable bool stale_ = true;
  mutable std::vector<ExoplanetMemberView> others_;
  std::vector<Connection> connections_;
};

}  // namespace orv::events

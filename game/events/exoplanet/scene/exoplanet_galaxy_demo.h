#pragma once
// A made-up bucket for the scene's scenarios, benchmark and tests: a full bucket of members with
// falling points, the player in the middle of the ranking with some orbits open and planets built,
// and the generator clock running as the demo's time goes.
#include <cstdint>
#include <vector>

#include "game/events/exoplanet/exoplanet_config.h"
#include "game/events/exoplanet/scene/exoplanet_galaxy_source.h"

namespace orv::events {

class ExoplanetGalaxyDemo final : public ExoplanetGalaxySource {
 public:
  struct Options {
    std::int32_t members = 100;  // with the player
    std::int32_t own_rank = 37;
    std::int32_t orbits = 5, planets = 5;
    bool board = true;
  };
  explicit ExoplanetGalaxyDemo(const ExoplanetEventConfig* config) : ExoplanetGalaxyDemo(config, Options{}) {}
  ExoplanetGalaxyDemo(const ExoplanetEventConfig* config, Options options);

  std::int32_t BucketSize() const override { return bucket_; }
  bool BoardLoaded() const override { return options_.board; }
  std::span<const ExoplanetMemberView> Others() const override { return others_; }
  ExoplanetMemberView Own() const override { return own_; }
  std::int32_t LastRank() const override { return options_.own_rank; }
  std::int32_t OpenOrbits() const override { return options_.orbits; }
  bool IsBuilt(std::int32_t planet) const override { return planet >= 0 && planet < options_.planets; }
  double GeneratorClock() const override { return clock_; }
  double BaseCycleSeconds(std::int32_t planet) const override;
  double CycleSeconds(std::int32_t planet) const override { return BaseCycleSeconds(planet); }
  std::string FormatCredits(double amount) const override;
  std::uint64_t Revision() const override { return revision_; }

  // Changes as the event's would.
  void Advance(double seconds) { clock_ += seconds; }
  void SetOwnPoints(double points);
  // The points that put the player at that rank among the others.
  double PointsForRank(std::int32_t rank) const;
  void SetOrbits(std::int32_t orbits);
  void SetPlanets(std::int32_t planets);
  void SetBoard(bool loaded);
  std::vector<ExoplanetMemberView>& MutableOthers() {
    ++revision_;
    return others_;
  }

 private:
  const ExoplanetEventConfig* config_;
  Options options_;
  std::int32_t bucket_ = 100;
  std::vector<ExoplanetMemberView> others_;
  ExoplanetMemberView own_;
  double clock_ = 0;
  std::uint64_t revision_ = 1;
};

}  // namespace orv::events

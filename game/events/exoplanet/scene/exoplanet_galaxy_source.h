#pragma once
// What the exoplanet scene reads of the event: the bucket's other members as the board last told
// them, the player's own system from the live economy, and the planets' clocks. The live event
// answers it over its system and economy; a made-up bucket answers it for scenarios, benchmarks
// and tests. The scene owns nothing of the event.
#include <cstdint>
#include <span>
#include <string>

namespace orv::events {

struct ExoplanetMemberView {
  std::string key;   // the member's user id
  std::string name;  // plain text; empty shows a stand-in
  std::int32_t seat = 0;
  std::int32_t orbits = 1, planets = 1;
  double points = 0;
  std::int64_t joined_at = 0;  // Unix seconds; 0 or less: not set
};

class ExoplanetGalaxySource {
 public:
  virtual ~ExoplanetGalaxySource() = default;
  virtual std::int32_t BucketSize() const = 0;
  // The board has arrived (until then only the player's own system is drawn, at its last rank).
  virtual bool BoardLoaded() const = 0;
  // The other members (the player's own row may be among them: the scene drops it).
  virtual std::span<const ExoplanetMemberView> Others() const = 0;
  // The player: key (empty: none), name, seat, join time and the live points.
  virtual ExoplanetMemberView Own() const = 0;
  virtual std::int32_t LastRank() const = 0;  // the server's last rank of the player (0: none)
  virtual std::int32_t OpenOrbits() const = 0;
  virtual bool IsBuilt(std::int32_t planet) const = 0;
  // The generator clock (seconds of real time times the speed) and a planet's cycles at base and
  // at the current speed.
  virtual double GeneratorClock() const = 0;
  virtual double BaseCycleSeconds(std::int32_t planet) const = 0;
  virtual double CycleSeconds(std::int32_t planet) const = 0;
  // A payout's amount as the wallet shows it ("1.50K ECR").
  virtual std::string FormatCredits(double amount) const = 0;
  // Rises whenever anything above changed (the scene refreshes its systems then).
  virtual std::uint64_t Revision() const = 0;
};

}  // namespace orv::events

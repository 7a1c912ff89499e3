#pragma once
// The damage, best single shot and destroyed cells of every weapon in the run. Each shot is a
// scope; while it is open the field reports what it removes (two additions a hit); closing it adds
// to pending sums, which reach the state once a frame, so the hot path never touches the record.
#include <cstdint>
#include <vector>

#include "engine/core/signal.h"
#include "engine/platform/bignum.h"

namespace orv::events {

class AsteroidState;

class AsteroidWeaponStats {
 public:
  explicit AsteroidWeaponStats(AsteroidState& state) : state_(state) {}

  void Begin(std::int32_t weapon);
  void End();
  void ReportDamage(double hp) {
    if (open_ && hp > 0) damage_ += hp;
  }
  void ReportCellDestroyed() {
    if (open_) ++cells_;
  }
  void Flush();
  BigDouble Damage(std::int32_t weapon);
  BigDouble BestHit(std::int32_t weapon);
  std::int64_t BlocksDestroyed(std::int32_t weapon);
  // Pending sums are forgotten (a new run, a restored save).
  void Reset();

  Signal<> Changed;

 private:
  AsteroidState& state_;
  bool open_ = false;
  std::int32_t weapon_ = -1;
  double damage_ = 0;
  std::int32_t cells_ = 0;
  std::vector<double> pending_damage_, pending_best_;
  std::vector<std::int32_t> pending_cells_;
  bool waiting_ = false;
};

// Opens a scope for one shot and closes it on every path out.
class AsteroidShotScope {
 public:
  AsteroidShotScope(AsteroidWeaponStats& stats, std::int32_t weapon) : stats_(stats) { stats_.Begin(weapon); }
  ~AsteroidShotScope() { stats_.End(); }
  AsteroidShotScope(const AsteroidShotScope&) = delete;
  AsteroidShotScope& operator=(const AsteroidShotScope&) = delete;

 private:
  AsteroidWeaponStats& stats_;
};

}  // namespace orv::events

#pragma once
// The base of every weapon the ship carries in a mining run: identity, progression, the cooldown
// cycle, the points its latest shot hit, and the damage chain that turns the player's bonuses into
// damage per second, damage per hit and the live fire rate.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/math_types.h"
#include "engine/core/hook.h"
#include "engine/platform/math.h"
#include "game/mining/player_ship.h"
#include "game/state/records.h"

namespace orv::weapons {

using run::PlanetFrame;
using run::PlayerShip;

// Where a shot starts. A zero direction means the weapon picks its own target within Range.
struct AttackOrigin {
  static constexpr float UnlimitedRange = 1000000.0f;
  Vec2 Position;
  Vec2 Direction;
  float Range = UnlimitedRange;
  bool HasDirection() const { return Direction.x * Direction.x + Direction.y * Direction.y > 0.000001f; }
  static AttackOrigin FromShip(const PlayerShip& ship) {
    return {ship.MuzzlePosition(), {}, ship.AttackDistance + 0.05f};
  }
  static AttackOrigin AtPoint(Vec2 world, Vec2 direction) { return {world, direction, UnlimitedRange}; }
};

// A beam that a line weapon shows for its duration; the views draw it, the logic only times it.
struct BeamShot {
  Vec2 From, To;
  float Remaining = 0;
  // Counts the shots shown on this beam: a view tells a new shot from a held one by it, also
  // when shots come every frame or a frame outlasts the beam.
  std::uint32_t Shot = 0;
  bool Visible() const { return Remaining > 0; }
};

class Attack : public run::ShipWeapon {
 public:
  static constexpr std::int32_t kMaxLevel = 100000;

  ~Attack() override = default;
  Attack* AsAttack() final { return this; }

  std::string Name;
  AttackKind Kind = AttackKind::Basic;
  std::int32_t Level = 1;
  std::int32_t UnlockStep = 1;
  float EffectiveTargetsPerSecondOverride = 0;
  bool Muted = false;

  // Slots, in order.
  virtual float ComputeEffectiveTargetsPerSecond() const { return RefShotsPerSecond(); }
  virtual void ApplyStarSpec() {}
  virtual float CooldownProgress01() const;
  virtual const std::vector<AttackOrigin>& SpawnPoints() const { return spawn_points_; }
  // Damage() is a rate per second on each cell the weapon grinds, not an amount per hit.
  virtual bool DamagesPerSecond() const { return false; }
  bool HasLiveAction() const override { return false; }
  float DesiredFramingRadius() const override { return 0; }
  void Tick(float dt, PlayerShip& ship, const PlanetFrame& planet, CreditEconomy* credit) override;
  virtual void Fire(const AttackOrigin& origin, int index, PlayerShip& ship, const PlanetFrame& planet,
                    CreditEconomy* credit) = 0;
  void TickVisuals(float dt) override { (void)dt; }

  std::int32_t Stars() const;
  double Dps() const;
  float EffectiveTargetsPerSecond() const;
  double Damage() const;
  float RateMultiplier() const;
  float RefShotsPerSecond() const;
  float LiveFireRate(const PlayerShip* ship) const;
  double EffectiveDps(const PlayerShip* ship) const;
  void LevelUp();
  void SetLevel(std::int32_t level);
  void SetUnlockStep(std::int32_t step);
  void ResetCooldown() { cooldown_ = 0; }
  void AddSpawnPoint(Vec2 world, Vec2 direction) { spawn_points_.push_back(AttackOrigin::AtPoint(world, direction)); }
  void PlayFireSfx() const;
  float CooldownRemaining() const { return cooldown_; }
  float CooldownPeriod() const { return cooldown_period_; }

  static double PlayerDps(AttackKind kind, std::int32_t unlock_step, std::int32_t level, double player_damage_mult);
  static double PermanentEffectiveDps(AttackKind kind, std::int32_t unlock_step, std::int32_t level);
  static float FalloffWeightedCount(float falloff, std::int32_t hops);

  // The audio service's fire sound of a kind; nothing is played while none is installed.
  static inline Hook<void(AttackKind)> FireSound{"Attack::FireSound"};
  // The localised weapon name of a kind; the kind's member name until localisation is installed.
  static inline Hook<std::string(AttackKind)> WeaponName{"Attack::WeaponName"};
  static std::string NameOf(AttackKind kind);

 protected:
  // For kinds that run their own cycle instead of the base tick.
  void SetCooldown(float remaining, float period) {
    cooldown_ = remaining;
    cooldown_period_ = period;
  }
  void ClearSpawnPoints() { spawn_points_.clear(); }

  std::vector<AttackOrigin> spawn_points_;

 private:
  float cooldown_ = 0;
  float cooldown_period_ = 0;
};

}  // namespace orv::weapons

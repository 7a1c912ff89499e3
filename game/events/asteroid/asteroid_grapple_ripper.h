#pragma once
// The grapple ripper: a hook thrown along the line to the target anchors on the first solid cell,
// holds, then rips a wedge three cells deep and three wide behind the anchor, splitting the strike
// budget evenly over the wedge's cells, and retracts. One throw at a time.
#include <vector>

#include "game/events/asteroid/asteroid_weapon.h"

namespace orv::events {

class AsteroidGrappleRipper final : public AsteroidWeapon {
 public:
  enum class Phase { Idle, Flying, Holding, Retracting };
  static constexpr float kFlySeconds = 0.16f, kHoldSeconds = 0.38f, kRetractSeconds = 0.16f;

  AsteroidGrappleRipper(const AsteroidWeaponDef& def, std::int32_t position, AsteroidShip& ship)
      : AsteroidWeapon(def, position, ship) {}
  void OnFieldChanged() override { phase_ = Phase::Idle; }
  Phase CurrentPhase() const { return phase_; }
  std::int32_t Anchor() const { return anchor_; }
  const std::vector<std::int32_t>& Wedge() const { return wedge_; }

 protected:
  void Build() override;
  void Fire() override;
  void Animate(float dt) override;

 private:
  void DrawTether(Vec2 hook, float tremble);
  void Rip();

  std::size_t tether_ = 0, head_ = 0;
  Phase phase_ = Phase::Idle;
  float t_ = 0, clock_ = 0;
  std::int32_t anchor_ = -1;
  Vec2 dir_, anchor_world_;
  std::vector<std::int32_t> wedge_;
};

}  // namespace orv::events

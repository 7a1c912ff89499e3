#pragma once
// The resonator: a pulse flies to the target at 16 cells a second; on arrival up to twelve of the
// nearest surface cells of that rock share the strike budget evenly, with a ring and a ripple.
#include <array>
#include <vector>

#include "game/events/asteroid/asteroid_weapon.h"

namespace orv::events {

class AsteroidResonator final : public AsteroidWeapon {
 public:
  AsteroidResonator(const AsteroidWeaponDef& def, std::int32_t position, AsteroidShip& ship)
      : AsteroidWeapon(def, position, ship) {}
  void OnFieldChanged() override;
  enum class Phase { Idle, Pulse, Ripple };
  Phase CurrentPhase() const { return phase_; }
  const std::vector<std::int32_t>& Struck() const { return cells_; }

 protected:
  void Build() override;
  void Fire() override;
  void Animate(float dt) override;

 private:
  void Strike();
  void Collect(std::int32_t x0, std::int32_t y0);
  void BuildPath(std::int32_t strike);
  void HideAll();
  std::size_t ripple_ = 0, ring_ = 0;
  std::array<std::size_t, 3> arcs_{};
  Vec2 ring_at_;
  std::vector<std::int32_t> cells_, dist_;
  std::vector<Vec2> path_, normals_;
  Phase phase_ = Phase::Idle;
  float t_ = 0, travel_ = 0.5f;
  Vec2 from_, to_;
  std::int32_t aim_ = -1;
};

}  // namespace orv::events

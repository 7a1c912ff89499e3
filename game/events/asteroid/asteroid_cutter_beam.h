#pragma once
// The cutter beam, on every ship: each shot puts the whole strike budget on the target cell
// (damage beyond its HP is lost) with a short beam from the muzzle.
#include "game/events/asteroid/asteroid_weapon.h"

namespace orv::events {

class AsteroidCutterBeam final : public AsteroidWeapon {
 public:
  static constexpr float kBeamSeconds = 0.08f;
  AsteroidCutterBeam(const AsteroidWeaponDef& def, std::int32_t position, AsteroidShip& ship)
      : AsteroidWeapon(def, position, ship) {}

 protected:
  void Build() override;
  void Fire() override;
  void Animate(float dt) override;

 private:
  std::size_t beam_ = 0;
  float shown_ = 0;
};

}  // namespace orv::events

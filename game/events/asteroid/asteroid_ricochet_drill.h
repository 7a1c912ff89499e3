#pragma once
// The ricochet drill: up to three bits fly at 22 cells a second inside the view, homing on the
// nearest solid cell; each bounce deals an eighth of the strike budget, eight bounces a bit, and
// what a bit did not deal is delivered where it ends. A bit that ended fades for 0.25 s before it
// can be launched again.
#include <array>
#include <vector>

#include "game/events/asteroid/asteroid_weapon.h"

namespace orv::events {

class AsteroidRicochetDrill final : public AsteroidWeapon {
 public:
  AsteroidRicochetDrill(const AsteroidWeaponDef& def, std::int32_t position, AsteroidShip& ship)
      : AsteroidWeapon(def, position, ship) {}
  void OnFieldChanged() override;
  struct Bit {
    bool Alive = false;
    Vec2 Cell, Dir{0, 1};
    float Life = 0, Coast = 0, Fade = 0;
    std::int32_t HitsLeft = 0;
    double HitDamage = 0;
    std::array<Vec2, 10> History{};
    std::size_t Trail = 0;
  };
  const std::array<Bit, 3>& Bits() const { return bits_; }

 protected:
  void Build() override;
  void Fire() override;
  void Animate(float dt) override;

 private:
  void Steer(Bit& b, float dt);
  void Bounce(Bit& b, Vec2 previous);
  std::array<Bit, 3> bits_;
};

}  // namespace orv::events

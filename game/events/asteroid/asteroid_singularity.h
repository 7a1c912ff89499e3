#pragma once
// The singularity: up to two holes drift toward the nearest solid cells for four seconds, eating a
// slice of their budget every 0.1 s from the cells within 2.4 cells (weighted toward the centre);
// what is left when a hole closes is delivered where it is. Each hole is drawn as a black core in
// its halo and a turning accretion ring.
#include <array>
#include <vector>

#include "game/events/asteroid/asteroid_weapon.h"

namespace orv::events {

class AsteroidSingularity final : public AsteroidWeapon {
 public:
  AsteroidSingularity(const AsteroidWeaponDef& def, std::int32_t position, AsteroidShip& ship)
      : AsteroidWeapon(def, position, ship) {}
  void OnFieldChanged() override;
  struct Hole {
    bool Alive = false;
    Vec2 Cell, Dir{0, 1};
    float Life = 0, Tick = 0;
    double Budget = 0;
    std::size_t Ring = 0, Halo = 0, Core = 0;
    float Scale = 0;
  };
  const std::array<Hole, 2>& Holes() const { return holes_; }

 protected:
  void Build() override;
  void Fire() override;
  void Animate(float dt) override;

 private:
  void Eat(Hole& h);
  void Draw(Hole& h);
  std::array<Hole, 2> holes_;
  float clock_ = 0;
};

}  // namespace orv::events

#pragma once
// The swarm mites: each shot releases five mites from a pool of twelve onto surface cells around
// the target; a landed mite bites its cell every 0.2 s for a share of its fifth of the budget and
// moves on when the cell breaks; what a mite did not eat is delivered when it retires.
#include <array>
#include <vector>

#include "game/events/asteroid/asteroid_weapon.h"

namespace orv::events {

class AsteroidSwarmMites final : public AsteroidWeapon {
 public:
  AsteroidSwarmMites(const AsteroidWeaponDef& def, std::int32_t position, AsteroidShip& ship)
      : AsteroidWeapon(def, position, ship) {}
  void OnFieldChanged() override;
  struct Mite {
    std::size_t Dot = 0;
    bool Alive = false, Landed = false;
    Vec2 Pos;
    std::int32_t Cell = -1;
    float Life = 0, Bite = 0;
    double Budget = 0;
  };
  const std::vector<Mite>& Mites() const { return mites_; }

 protected:
  void Build() override;
  void Fire() override;
  void Animate(float dt) override;

 private:
  void Retire(Mite& m);
  std::int32_t NextCell(std::int32_t cell) const;
  std::vector<Mite> mites_;
  std::vector<std::int32_t> landing_;
  float clock_ = 0;
};

}  // namespace orv::events

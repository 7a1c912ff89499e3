#pragma once
// The shock mortar: up to three shells arc onto the target (one cell deeper at most) and roll out
// three shock waves of a third of the budget each over the solid cells within five cells, nearest
// first; a wave's unspent share is delivered at the landing point.
#include <array>
#include <vector>

#include "game/events/asteroid/asteroid_weapon.h"

namespace orv::events {

class AsteroidShockMortar final : public AsteroidWeapon {
 public:
  AsteroidShockMortar(const AsteroidWeaponDef& def, std::int32_t position, AsteroidShip& ship)
      : AsteroidWeapon(def, position, ship) {}
  void OnFieldChanged() override;
  enum class Phase { Idle, Flying, Rolling };
  struct Block {
    std::int32_t Index = 0;
    float Distance = 0;
  };
  struct Wave {
    std::size_t Ring = 0, Glow = 0;
    bool Started = false;
    std::size_t Next = 0;
    double Each = 0, Unspent = 0;
  };
  struct Shot {
    AsteroidShockMortar::Phase Phase = AsteroidShockMortar::Phase::Idle;
    float T = 0;
    Vec2 Cell, From, At;
    float Arc = 1.5f;
    double Budget = 0;
    std::size_t Shell = 0;
    std::array<Wave, 3> Waves{};
    std::vector<Block> Blocks;
  };
  const std::array<Shot, 3>& Shots() const { return shots_; }

 protected:
  void Build() override;
  void Fire() override;
  void Animate(float dt) override;

 private:
  void Land(Shot& s);
  bool Roll(Shot& s, std::size_t k, float dt);
  Vec2 ArcPoint(const Shot& s, float t) const;
  void Hide(Shot& s);
  std::array<Shot, 3> shots_;
  Color ring_color_;
};

}  // namespace orv::events

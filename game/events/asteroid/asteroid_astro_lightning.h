#pragma once
// The astro lightning: a bolt to the target cell that forks twice through the rock, planned at the
// shot (at most 7 branches, 31 cells) and grown cell by cell; each cell takes its weighted share of
// the strike budget when the bolt reaches it. Two trees may grow at once; a third shot cuts the
// older one short and delivers what it had left.
#include <array>
#include <deque>
#include <vector>

#include "game/events/asteroid/asteroid_weapon.h"

namespace orv::events {

class AsteroidAstroLightning final : public AsteroidWeapon {
 public:
  static constexpr float kCellSeconds = 0.04f, kTailSeconds = 0.07f;
  static constexpr int kMaxSteps = 5;
  static constexpr Color kBoltColor{0.7f, 0.85f, 1, 1};

  struct PlanCell {
    std::int32_t X = 0, Y = 0;
    bool Solid = false;
    Vec2 World;
    double Share = 0;
  };
  struct BranchPlan {
    std::int32_t Parent = -1, Depth = -1, CellStart = 0, CellCount = 0;
    Vec2 StartWorld, EndWorld;
    bool HitAny = false;
    float StartTime = 0;
    std::int32_t Revealed = 0;
    bool TipShown = false;
  };
  struct Tree {
    bool Live = false;
    float Time = 0, TotalTime = 0;
    double Unspent = 0;
    Vec2 Root;
    std::int32_t Rock = -1;
    std::vector<PlanCell> Cells;
    std::vector<BranchPlan> Plans;
    std::vector<std::size_t> Beams;  // line per branch index
  };

  AsteroidAstroLightning(const AsteroidWeaponDef& def, std::int32_t position, AsteroidShip& ship)
      : AsteroidWeapon(def, position, ship) {}
  void OnFieldChanged() override;
  const std::array<Tree, 2>& Trees() const { return trees_; }

 protected:
  void Build() override {}
  void Fire() override;
  void Animate(float dt) override;

 private:
  struct Seed {
    std::int32_t X = 0, Y = 0;
    Vec2 Dir;
    std::int32_t Depth = 0, Parent = 0;
  };
  void Plan(Tree& t);
  void EnqueueChildren(std::int32_t x, std::int32_t y, Vec2 forward, std::int32_t depth, std::int32_t parent);
  std::int32_t Trace(Tree& t, const Seed& s, std::int32_t& last_x, std::int32_t& last_y);
  void Grow(Tree& t, float dt);
  void Draw(Tree& t, std::size_t branch);
  void Finish(Tree& t);

  std::array<Tree, 2> trees_;
  std::deque<Seed> frontier_;
};

}  // namespace orv::events

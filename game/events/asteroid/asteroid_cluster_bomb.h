#pragma once
// The cluster bomb: a shell lobbed away from the rock bursts into four bomblets that curve back onto
// four surface cells at least two cells apart; each deals a quarter of the budget to the 2 x 2
// cells where it lands.
#include <array>
#include <vector>

#include "game/events/asteroid/asteroid_weapon.h"

namespace orv::events {

class AsteroidClusterBomb final : public AsteroidWeapon {
 public:
  AsteroidClusterBomb(const AsteroidWeaponDef& def, std::int32_t position, AsteroidShip& ship)
      : AsteroidWeapon(def, position, ship) {}
  void OnFieldChanged() override;
  enum class Phase { Idle, Launch, Burst };
  struct Bomblet {
    std::size_t Line = 0, Ring = 0, Ring2 = 0;
    bool Alive = false;
    Vec2 From, Control, To;
    float T = 0, Duration = 0.5f, Blast = -1;
    Vec2 BlastAt;
  };
  Phase CurrentPhase() const { return phase_; }
  const std::vector<std::int32_t>& Picked() const { return picked_; }

 protected:
  void Build() override;
  void Fire() override;
  void Animate(float dt) override;

 private:
  void DoBurst();
  void PickLandings();
  bool AnimateBomblet(Bomblet& b, float dt);
  void Explode(Bomblet& b);
  bool DrawRing(std::size_t line, Vec2 at, float p, float radius, float brightness);
  void Circle(std::size_t line, Vec2 centre_cell, float radius);
  std::size_t shell_ = 0, burst_ring_ = 0;
  std::array<Bomblet, 4> bomblets_{};
  std::vector<std::int32_t> surface_, picked_, area_;
  Color blast_color_;
  Phase phase_ = Phase::Idle;
  float t_ = 0;
  Vec2 from_, burst_, outward_;
  std::int32_t target_ = -1;
  double per_bomblet_ = 0;
};

}  // namespace orv::events

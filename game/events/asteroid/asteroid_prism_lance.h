#pragma once
// The prism lance: a prism set up to three cells inside the target rock fans five to eight arms
// through it for up to ten seconds; every frame each lit arm burns the solid cells along it, the
// shot's budget spread evenly over the lance's remaining time.
#include <array>
#include <vector>

#include "game/events/asteroid/asteroid_weapon.h"

namespace orv::events {

class AsteroidPrismLance final : public AsteroidWeapon {
 public:
  AsteroidPrismLance(const AsteroidWeaponDef& def, std::int32_t position, AsteroidShip& ship)
      : AsteroidWeapon(def, position, ship) {}
  void OnFieldChanged() override;
  struct Arm {
    std::size_t Glow = 0, Core = 0;
    orv::Color Color;
    float Offset = 0, Speed = 1, WobbleFreq = 2, WobblePhase = 0, PulseFreq = 3, Jump = 1, Blink = 0;
    Vec2 Dir{1, 0};
    std::vector<std::int32_t> Line;
    float Reach = 0;
  };
  bool Active() const { return active_; }
  double Budget() const { return budget_; }
  std::int32_t ArmCount() const { return count_; }

 protected:
  void Build() override;
  void Fire() override;
  void Animate(float dt) override;

 private:
  Vec2 ArmDirection(const Arm& a) const;
  void Scatter(Arm& a, bool first);
  float March(Vec2 dir, std::vector<std::int32_t>& line) const;
  void End();
  std::size_t prism_ = 0, feed_ = 0, feed_core_ = 0;
  std::array<Arm, 8> arms_{};
  bool active_ = false;
  float t_ = 0, spin_ = 0, fan_ = 360, fan_centre_ = 0, max_reach_ = 24, clock_ = 0;
  std::int32_t count_ = 5, hub_rock_ = -1;
  Vec2 hub_;
  double budget_ = 0;
};

}  // namespace orv::events

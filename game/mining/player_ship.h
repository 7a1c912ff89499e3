#pragma once
// The ship of the mining run as plain logic: nobody steers it. Each frame it picks the nearest
// solid cell, flies toward it while keeping clear of solid cells, speeds up on long trips and
// ticks its weapons and skills, which do the mining. It also flies the departure cruise away from
// a cleared planet and the arrival cruise onto the next one. The scene component that draws it
// owns one of these and copies its pose to the transform.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/hook.h"
#include "engine/platform/math.h"
#include "game/mining/planet_frame.h"
#include "game/seams/loadout_hooks.h"
#include "game/state/records.h"

namespace orv {
class CreditEconomy;
class EnergyEconomy;
}  // namespace orv

namespace orv::weapons {
class Attack;
}  // namespace orv::weapons

namespace orv::run {

class PlayerShip;

// What the ship asks of a weapon once per frame; the weapons derive from it.
class ShipWeapon {
 public:
  virtual ~ShipWeapon() = default;
  virtual void Tick(float dt, PlayerShip& ship, const PlanetFrame& planet, CreditEconomy* credit) = 0;
  virtual void TickVisuals(float dt) { (void)dt; }
  virtual bool HasLiveAction() const { return false; }
  virtual float DesiredFramingRadius() const { return 0; }
  // This weapon as the weapons' base class, null for one that is not: what a dynamic cast
  // answers, for callers that ask every frame.
  virtual weapons::Attack* AsAttack() { return nullptr; }
};

class PlayerShip {
 public:
  // Tuning (authored on the ship template; these are the built-in defaults).
  Vec2 MuzzleLocalOffset{0, 0.25f};
  float MoveSpeed = 1.25f;
  float AttackDistance = 1.5f;
  float AttackSpeed = 2;
  float MaxTurnDegPerSec = 270;
  float TurnAccelDegPerSec2 = 600;
  float DesiredFilterDegPerSec = 360;
  float RepelRadiusMultiplier = 2;
  float RepelStrength = 1.5f;
  float SeekStrength = 1;
  float SoftTurnErrorDeg = 25;
  float HardTurnErrorDeg = 90;
  float TurnBrakeStrength = 0.65f;
  float BrakeLookaheadSeconds = 0.5f;
  float UrgencySmoothSeconds = 0.15f;
  Vec2 ExternalIntent{};
  float BoostStartTripSeconds = 3.5f;
  float BoostFullTripSeconds = 8;
  float BoostMaxMultiplier = 3.5f;
  float BoostRampUpSeconds = 0.8f;
  float BoostRampDownSeconds = 0.35f;
  float FinaleDescentSpeed = 4.5f;
  float FinaleDescentEaseSeconds = 1.4f;
  float FinaleDescentSeconds = 2.4f;
  float FinaleTurnDegPerSec = 220;
  float ArrivalReleaseDistance = 3;
  float ArrivalSpeedBlendSeconds = 0.6f;

  // The most sub-steps of one move; a longer move is shortened so no step passes through a cell.
  static constexpr int kMaxSubSteps = 1024;

  // True while the game state is paused; the ship then does nothing.
  static inline Hook<bool()> GamePaused{"PlayerShip::GamePaused"};

  void Init(const PlanetFrame* planet, CreditEconomy* credit, EnergyEconomy* energy);
  void SetState(Vec2 world_pos, Vec2 heading);
  void Tick(float dt);

  void AddAttack(std::shared_ptr<ShipWeapon> attack);
  bool RemoveAttack(const ShipWeapon* attack);
  const std::vector<std::shared_ptr<ShipWeapon>>& Attacks() const { return attacks_; }
  void RegisterBasicAttack(std::shared_ptr<ShipWeapon> basic);
  ShipWeapon* BasicAttack() const { return basic_; }
  void AddSkill(std::shared_ptr<ShipSkill> skill);
  bool RemoveSkill(const ShipSkill* skill);
  // Replaces the whole list (the skills subsystem's rebuild).
  void SetSkills(std::vector<std::shared_ptr<ShipSkill>> skills) { skills_ = std::move(skills); }
  const std::vector<std::shared_ptr<ShipSkill>>& Skills() const { return skills_; }
  // The ship's skill of a kind, or nullptr.
  ShipSkill* FindSkill(SkillKind kind) const;

  // Activates the skill at a slot; on success plays the activation sound and reports it to the
  // quests, analytics and onboarding.
  bool TryActivateSkill(int index);
  // The same for the skill of a kind: what the HUD's buttons fire, since a list index shifts when
  // a rebuild leaves a kind out.
  bool TryActivateSkill(SkillKind kind);
  static inline Hook<void()> SkillActivateSound{"PlayerShip::SkillActivateSound"};

  void BeginDepartureCruise(Vec2 dir);
  void BeginArrivalCruise(Vec2 dir, float speed);

  // Speeds and reach.
  float SpeedBuffMultiplier() const;
  float EffectiveMoveSpeed() const { return MoveSpeed * SpeedBuffMultiplier(); }
  float EffectiveAttackSpeed() const;
  float EffectiveAttackDistance() const { return AttackDistance; }
  float TravelBoost01() const { return boost01_; }
  float TravelBoostMultiplier() const;
  float TravelFxIntensity01() const;
  float CurrentCruiseSpeed() const;
  bool FinaleDescending() const { return cruising_; }
  bool IsCruising() const { return cruising_; }
  bool IsArrivalCruise() const { return cruising_ && arrival_; }

  Vec2 Position() const { return pos_; }
  Vec2 Heading() const { return heading_; }
  // The ship's rotation about the plane's normal, degrees (0 points the nose up).
  float VisualAngleDeg() const { return visual_angle_deg_; }
  Vec2 MuzzlePosition() const;

  // Camera support.
  void NotifyAttackActivity() { last_attack_activity_ = time_; }
  float TimeSinceAttackActivity() const { return time_ - last_attack_activity_; }
  bool HasLiveAttackAction() const;
  float DesiredFramingRadius() const;

  float Urgency01() const { return urgency01_; }
  float BrakeFactor() const { return brake_factor_; }
  int ReverseSide() const { return reverse_side_; }
  const PlanetFrame* Planet() const { return planet_; }
  EnergyEconomy* Energy() const { return energy_; }

 private:
  void SteeringStep(float dt);
  void CruiseStep(float dt);
  void ReleaseArrivalCruise();
  void UpdateBoost(float dist, float dt);
  void BoostTowardZero(float dt);
  void Advance(Vec2 dir, float dt);
  Vec2 Slide(Vec2 from, Vec2 dir, float length) const;
  bool InSolid(Vec2 world) const;
  bool NearArrivalRock() const;
  float ResolveAngle(float e);
  void FollowVisualAngle(float dt);

  float urgency01_ = 0;
  float brake_factor_ = 1;
  int reverse_side_ = 0;
  float boost01_ = 0;
  float ad_boost_fx01_ = 0;
  bool cruising_ = false;
  bool arrival_ = false;
  float finale_t_ = 0;
  Vec2 cruise_dir_{0, -1};
  float cruise_start_speed_ = 0, cruise_target_speed_ = 0;
  float arrival_speed_mult_ = 1;
  float arrival_speed_rate_ = 0;
  float arrival_fx01_ = 0;
  const PlanetFrame* planet_ = nullptr;
  CreditEconomy* credit_ = nullptr;
  EnergyEconomy* energy_ = nullptr;
  std::vector<std::shared_ptr<ShipWeapon>> attacks_;
  std::vector<std::shared_ptr<ShipSkill>> skills_;
  ShipWeapon* basic_ = nullptr;
  Vec2 pos_{};
  Vec2 heading_{0, 1};
  Vec2 desired_smoothed_{0, 1};
  float turn_vel_deg_ = 0;
  float visual_angle_deg_ = 0;
  float time_ = 0;
  float last_attack_activity_ = -999;
};

}  // namespace orv::run

#pragma once
// Weapon configurations: each kind's authored tuning (a level spec, geometry, look) and the
// building of its weapon object; the loadout asset holds one configuration per kind with the
// owned-weapon cap and the base number of weapon slots.
#include <array>
#include <cstdint>
#include <memory>

#include "game/weapons/line_attacks.h"

namespace orv::weapons {

class AttackConfig {
 public:
  virtual ~AttackConfig() = default;
  float EffectiveTargetsPerSecond = 0;  // 0: the kind's own estimate
  virtual AttackKind Kind() const = 0;
  virtual std::shared_ptr<Attack> Build() const = 0;

 protected:
  // The last step of every Build: kind, override and level 1 (which applies the level spec).
  std::shared_ptr<Attack> Apply(std::shared_ptr<Attack> attack) const;
};

class BasicLineAttackConfig : public AttackConfig {
 public:
  BasicLineLevel Parameters;
  Color BeamColor{0.6f, 0.95f, 1, 1};
  float BeamWidth = 0.06f;
  float BeamDuration = 0.08f;
  AttackKind Kind() const override { return AttackKind::Basic; }
  std::shared_ptr<Attack> Build() const override;
};

class DrillLanceAttackConfig : public AttackConfig {
 public:
  DrillLanceLevel Parameters;
  Color BeamColor{1, 0.55f, 0.2f, 1};
  float BeamWidth = 0.1f;
  float BeamDuration = 0.12f;
  AttackKind Kind() const override { return AttackKind::DrillLance; }
  std::shared_ptr<Attack> Build() const override;
};

class AttackLoadoutConfig {
 public:
  AttackLoadoutConfig();
  std::int32_t MaxOwnedAttacks = 15;
  std::int32_t BaseWeaponSlots = 3;
  std::shared_ptr<BasicLineAttackConfig> Basic;
  std::shared_ptr<DrillLanceAttackConfig> DrillLance;
  // The configuration of a kind; nullptr for 8, 9, values outside the enumeration and kinds whose
  // weapons are not part of this build yet.
  const AttackConfig* Get(AttackKind kind) const;
  const AttackConfig* Get(std::int32_t kind) const { return Get(static_cast<AttackKind>(kind)); }
};

// Builds an owned weapon for the ship: its configuration's weapon at the saved unlock step and
// level; the basic line weapon is registered as the ship's basic weapon. Returns the weapon, or
// nullptr when the loadout has no configuration for the kind.
std::shared_ptr<Attack> BuildAndAddAttack(const AttackLoadoutConfig& loadout, PlayerShip& ship,
                                          const AttackState& state);

}  // namespace orv::weapons

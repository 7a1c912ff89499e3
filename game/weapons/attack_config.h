#pragma once
// Weapon configurations: each kind's authored tuning (a level spec, geometry, look) and the
// building of its weapon object; the loadout asset holds one configuration per kind with the
// owned-weapon cap and the base number of weapon slots.
#include <array>
#include <cstdint>
#include <memory>

#include "game/weapons/chain_scatter_attacks.h"
#include "game/weapons/line_attacks.h"
#include "game/weapons/mortar_attack.h"
#include "game/weapons/orbiting_saw_attack.h"
#include "game/weapons/rotating_star_attack.h"
#include "game/weapons/shockwave_nova_attack.h"
#include "game/weapons/shuriken_attack.h"
#include "game/weapons/tree_lightning_attack.h"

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

class RotatingStarAttackConfig : public AttackConfig {
 public:
  RotatingStarLevel Parameters;
  float RotateDegPerSec = 60;
  std::int32_t EmbedDepthCells = 6;
  float Duration = 2.5f;
  Color StarColor{0.4f, 0.95f, 1, 1};
  float ArmWidth = 0.06f;
  AttackKind Kind() const override { return AttackKind::RotatingStar; }
  std::shared_ptr<Attack> Build() const override;
};

class MortarAttackConfig : public AttackConfig {
 public:
  MortarLevel Parameters;
  std::int32_t BuryDepthCells = 4;
  float FlightTime = 0.5f;
  float ArcHeight = 1.5f;
  Color ShellColor{1, 0.8f, 0.3f, 1};
  float ShellSize = 0.16f;
  float AreaFillFactor = 0.7f;
  AttackKind Kind() const override { return AttackKind::Mortar; }
  std::shared_ptr<Attack> Build() const override;
};

class OrbitingSawAttackConfig : public AttackConfig {
 public:
  OrbitingSawLevel Parameters;
  float SpinDegPerSec = 220;
  float HitsPerSec = 6;
  Color BladeColor{0.85f, 0.9f, 0.98f, 1};
  float BladeSize = 0.24f;
  float DutyCycle = 0.5f;
  AttackKind Kind() const override { return AttackKind::OrbitingSaw; }
  std::shared_ptr<Attack> Build() const override;
};

class ChainArcAttackConfig : public AttackConfig {
 public:
  ChainArcLevel Parameters;
  float DamageFalloff = 0.75f;
  std::int32_t MaxHopCells = 12;
  Color BeamColor{0.8f, 0.9f, 1, 1};
  float BeamWidth = 0.05f;
  float BeamDuration = 0.12f;
  float Jitter = 0.06f;
  AttackKind Kind() const override { return AttackKind::ChainArc; }
  std::shared_ptr<Attack> Build() const override;
};

class ScatterBurstAttackConfig : public AttackConfig {
 public:
  ScatterBurstLevel Parameters;
  float SpreadDegrees = 35;
  Color BeamColor{1, 0.85f, 0.5f, 1};
  float BeamWidth = 0.05f;
  float BeamDuration = 0.09f;
  AttackKind Kind() const override { return AttackKind::ScatterBurst; }
  std::shared_ptr<Attack> Build() const override;
};

class ShockwaveNovaAttackConfig : public AttackConfig {
 public:
  ShockwaveNovaLevel Parameters;
  float Duration = 0.6f;
  Color RingColor{0.6f, 0.85f, 1, 1};
  float RingWidth = 0.08f;
  float AreaFillFactor = 0.5f;
  AttackKind Kind() const override { return AttackKind::ShockwaveNova; }
  std::shared_ptr<Attack> Build() const override;
};

class TreeLightningAttackConfig : public AttackConfig {
 public:
  TreeLightningLevel Parameters;
  std::int32_t BranchFactor = 2;
  std::int32_t HopCells = 5;
  float RevealCellTime = 0.04f;
  float SpreadDegrees = 55;
  float SpreadJitterDeg = 18;
  float DamageFalloff = 0.7f;
  std::int32_t MaxNodes = 48;
  Color BoltColor{0.7f, 0.85f, 1, 1};
  float BoltWidth = 0.07f;
  float BoltDuration = 0.14f;
  float Jitter = 0.05f;
  float CoverageFactor = 0.5f;
  AttackKind Kind() const override { return AttackKind::TreeLightning; }
  std::shared_ptr<Attack> Build() const override;
};

class ShurikenAttackConfig : public AttackConfig {
 public:
  ShurikenLevel Parameters;
  float FanDegrees = 30;
  float ApexHoldSeconds = 0.15f;
  float ReturnSpeedMult = 1.35f;
  float SpinDegPerSec = 900;
  Color ShurikenColor{1, 0.15f, 0.35f, 1};
  float ShurikenSize = 0.85f;
  float TrailDensity = 1;
  float HitCoverageFactor = 0.75f;
  AttackKind Kind() const override { return AttackKind::Shuriken; }
  std::shared_ptr<Attack> Build() const override;
};

class AttackLoadoutConfig {
 public:
  AttackLoadoutConfig();
  std::int32_t MaxOwnedAttacks = 15;
  std::int32_t BaseWeaponSlots = 3;
  std::shared_ptr<BasicLineAttackConfig> Basic;
  std::shared_ptr<RotatingStarAttackConfig> RotatingStar;
  std::shared_ptr<DrillLanceAttackConfig> DrillLance;
  std::shared_ptr<MortarAttackConfig> Mortar;
  std::shared_ptr<OrbitingSawAttackConfig> OrbitingSaw;
  std::shared_ptr<ChainArcAttackConfig> ChainArc;
  std::shared_ptr<ScatterBurstAttackConfig> ScatterBurst;
  std::shared_ptr<ShockwaveNovaAttackConfig> ShockwaveNova;
  std::shared_ptr<TreeLightningAttackConfig> TreeLightning;
  std::shared_ptr<ShurikenAttackConfig> Shuriken;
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

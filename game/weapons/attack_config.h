#pragma once
// Weapon configurations: each kind's authored tuning (a level spec, geometry, look) and the
// building of its weapon object; the loadout asset holds one configuration per kind with the
// owned-weapon cap and the base number of weapon slots.
#include <array>
#include <cstdint>
#include <memory>

#include "game/weapons/chain_scatter_attacks.h"
#include "game/weapons/gravity_claw_attack.h"
#include "game/weapons/ion_cage_attack.h"
#include "game/weapons/line_attacks.h"
#include "game/weapons/mortar_attack.h"
#include "game/weapons/orbiting_saw_attack.h"
#include "game/weapons/photon_cascade_attack.h"
#include "game/weapons/prism_lattice_attack.h"
#include "game/weapons/rotating_star_attack.h"
#include "game/weapons/shockwave_nova_attack.h"
#include "game/weapons/shuriken_attack.h"
#include "game/weapons/solar_scythe_attack.h"
#include "game/weapons/supernova_attacks.h"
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

// The configuration of one kind: its level spec and its tuning, the very structs its weapon holds,
// handed over whole by Build. A new kind declares its level and tuning structs and its weapon
// class on `TunedAttack`, and names its configuration here.
template <typename AttackT>
class KindConfig : public AttackConfig {
 public:
  typename AttackT::LevelType Parameters;
  typename AttackT::TuningType Tuning;
  AttackKind Kind() const override { return AttackT::kKind; }
  std::shared_ptr<Attack> Build() const override {
    auto a = std::make_shared<AttackT>();
    a->LevelSpecs = {Parameters};
    a->Tuning = Tuning;
    return Apply(std::move(a));
  }
};

using BasicLineAttackConfig = KindConfig<BasicLineAttack>;
using DrillLanceAttackConfig = KindConfig<DrillLanceAttack>;
using RotatingStarAttackConfig = KindConfig<RotatingAoeAttack>;
using MortarAttackConfig = KindConfig<MortarAttack>;
using OrbitingSawAttackConfig = KindConfig<OrbitingSawAttack>;
using ChainArcAttackConfig = KindConfig<ChainArcAttack>;
using ScatterBurstAttackConfig = KindConfig<ScatterBurstAttack>;
using ShockwaveNovaAttackConfig = KindConfig<ShockwaveNovaAttack>;
using TreeLightningAttackConfig = KindConfig<TreeLightningAttack>;
using ShurikenAttackConfig = KindConfig<ShurikenAttack>;
using BlackHoleAttackConfig = KindConfig<BlackHoleAttack>;
using StarfallAttackConfig = KindConfig<StarfallAttack>;
using VoidSeekersAttackConfig = KindConfig<VoidSeekersAttack>;
using QuasarAttackConfig = KindConfig<QuasarAttack>;
using NebulaAttackConfig = KindConfig<NebulaAttack>;
using PhotonCascadeAttackConfig = KindConfig<PhotonCascadeAttack>;
using IonCageAttackConfig = KindConfig<IonCageAttack>;
using PrismLatticeAttackConfig = KindConfig<PrismLatticeAttack>;
using GravityClawAttackConfig = KindConfig<GravityClawAttack>;
using SolarScytheAttackConfig = KindConfig<SolarScytheAttack>;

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
  std::shared_ptr<BlackHoleAttackConfig> BlackHole;
  std::shared_ptr<StarfallAttackConfig> Starfall;
  std::shared_ptr<VoidSeekersAttackConfig> VoidSeekers;
  std::shared_ptr<QuasarAttackConfig> Quasar;
  std::shared_ptr<NebulaAttackConfig> Nebula;
  std::shared_ptr<PhotonCascadeAttackConfig> PhotonCascade;
  std::shared_ptr<IonCageAttackConfig> IonCage;
  std::shared_ptr<PrismLatticeAttackConfig> PrismLattice;
  std::shared_ptr<GravityClawAttackConfig> GravityClaw;
  std::shared_ptr<SolarScytheAttackConfig> SolarScythe;
  // The configuration of a kind; nullptr for 8, 9, values outside the enumeration and kinds whose
  // weapons are not part of this build yet.
  const AttackConfig* Get(AttackKind kind) const;
  const AttackConfig* Get(std::int32_t kind) const { return Get(static_cast<AttackKind>(kind)); }
};

// A mode played on the main run with weapons of its own: asked first for each weapon the run
// builds, its variant of the kind (nullptr: the main weapon), and the name and description it
// gives the kind (empty keeps the weapon's own). Unset outside such a mode.
struct EventWeaponHooks {
  static inline Hook<std::shared_ptr<Attack>(AttackKind, const AttackLoadoutConfig&)> BuildVariant{
      "EventWeaponHooks::BuildVariant"};
  static inline Hook<std::string(AttackKind)> WeaponName{"EventWeaponHooks::WeaponName"};
  static inline Hook<std::string(AttackKind)> WeaponDescription{"EventWeaponHooks::WeaponDescription"};
};

// Builds an owned weapon for the ship: the mode's variant or its configuration's weapon at the
// saved unlock step and level; the basic line weapon is registered as the ship's basic weapon.
// Returns the weapon, or nullptr when neither exists for the kind.
std::shared_ptr<Attack> BuildAndAddAttack(const AttackLoadoutConfig& loadout, PlayerShip& ship,
                                          const AttackState& state);

}  // namespace orv::weapons

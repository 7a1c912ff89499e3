/*
 * Builds weapon objects from their configurations and hands them to the ship. The loadout owns one
 * configuration per supported kind and looks it up by enum value. BuildAndAddAttack asks the event
 * hook for a variant first, falls back to the configuration's Build, then applies the saved
 * progress before the ship receives the weapon. Build ends in Apply, which leaves a new weapon at
 * level 1.
 */
#include "game/weapons/attack_config.h"

namespace orv::weapons {

std::shared_ptr<Attack> AttackConfig::Apply(std::shared_ptr<Attack> attack) const {
  // The kind must be set before SetLevel: that call runs ApplyStarSpec, where kinds such as the
  // chain arc use Kind to look up their prestige bonuses. The level specs must be in place by then
  // too, as Build ensures.
  attack->Kind = Kind();
  attack->EffectiveTargetsPerSecondOverride = EffectiveTargetsPerSecond;
  attack->SetLevel(1);
  return attack;
}

AttackLoadoutConfig::AttackLoadoutConfig()
    : Basic(std::make_shared<BasicLineAttackConfig>()),
      RotatingStar(std::make_shared<RotatingStarAttackConfig>()),
      DrillLance(std::make_shared<DrillLanceAttackConfig>()),
      Mortar(std::make_shared<MortarAttackConfig>()),
      OrbitingSaw(std::make_shared<OrbitingSawAttackConfig>()),
      ChainArc(std::make_shared<ChainArcAttackConfig>()),
      ScatterBurst(std::make_shared<ScatterBurstAttackConfig>()),
      ShockwaveNova(std::make_shared<ShockwaveNovaAttackConfig>()),
      TreeLightning(std::make_shared<TreeLightningAttackConfig>()),
      Shuriken(std::make_shared<ShurikenAttackConfig>()),
      BlackHole(std::make_shared<BlackHoleAttackConfig>()),
      Starfall(std::make_shared<StarfallAttackConfig>()),
      VoidSeekers(std::make_shared<VoidSeekersAttackConfig>()),
      Quasar(std::make_shared<QuasarAttackConfig>()),
      Nebula(std::make_shared<NebulaAttackConfig>()),
      PhotonCascade(std::make_shared<PhotonCascadeAttackConfig>()),
      IonCage(std::make_shared<IonCageAttackConfig>()),
      PrismLattice(std::make_shared<PrismLatticeAttackConfig>()),
      GravityClaw(std::make_shared<GravityClawAttackConfig>()),
      SolarScythe(std::make_shared<SolarScytheAttackConfig>()) {}

// The pointer is borrowed: the loadout keeps ownership, so it must not outlive the configuration
// held there.
const AttackConfig* AttackLoadoutConfig::Get(AttackKind kind) const {
  switch (kind) {
    case AttackKind::Basic: return Basic.get();
    case AttackKind::RotatingStar: return RotatingStar.get();
    case AttackKind::DrillLance: return DrillLance.get();
    case AttackKind::Mortar: return Mortar.get();
    case AttackKind::OrbitingSaw: return OrbitingSaw.get();
    case AttackKind::ChainArc: return ChainArc.get();
    case AttackKind::ScatterBurst: return ScatterBurst.get();
    case AttackKind::ShockwaveNova: return ShockwaveNova.get();
    case AttackKind::TreeLightning: return TreeLightning.get();
    case AttackKind::Shuriken: return Shuriken.get();
    case AttackKind::BlackHole: return BlackHole.get();
    case AttackKind::Starfall: return Starfall.get();
    case AttackKind::VoidSeekers: return VoidSeekers.get();
    case AttackKind::Quasar: return Quasar.get();
    case AttackKind::Nebula: return Nebula.get();
    case AttackKind::PhotonCascade: return PhotonCascade.get();
    case AttackKind::IonCage: return IonCage.get();
    case AttackKind::PrismLattice: return PrismLattice.get();
    case AttackKind::GravityClaw: return GravityClaw.get();
    case AttackKind::SolarScythe: return SolarScythe.get();
    default: return nullptr;
  }
}

std::shared_ptr<Attack> BuildAndAddAttack(const AttackLoadoutConfig& loadout, PlayerShip& ship,
                                          const AttackState& state) {
  std::shared_ptr<Attack> weapon;
  if (EventWeaponHooks::BuildVariant) weapon = EventWeaponHooks::BuildVariant(state.Kind, loadout);
  if (!weapon) {
    const AttackConfig* cfg = loadout.Get(state.Kind);
    // Returns before the ship is touched, so an unsupported kind leaves it unchanged.
    if (!cfg) return nullptr;
    weapon = cfg->Build();
  }
  if (EventWeaponHooks::WeaponName)
    if (std::string name = EventWeaponHooks::WeaponName(state.Kind); !name.empty()) weapon->Name = std::move(name);
  // Applies to variants as well. Both setters clamp, so a saved step or level below 1 becomes 1,
  // and SetLevel selects the level spec again for the saved level, replacing the level 1 values
  // from Build.
  weapon->SetUnlockStep(state.UnlockStep);
  weapon->SetLevel(state.Level);
  // The test looks at the object's class, not at its Kind: a variant of the basic kind that does
  // not derive from BasicLineAttack is added as an ordinary attack.
  if (dynamic_cast<BasicLineAttack*>(weapon.get())) {
    ship.RegisterBasicAttack(weapon);
  } else {
    ship.AddAttack(weapon);
  }
  return weapon;
}

}  // namespace orv::weapons

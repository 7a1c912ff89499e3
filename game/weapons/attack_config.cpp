#include "game/weapons/attack_config.h"

namespace orv::weapons {

std::shared_ptr<Attack> AttackConfig::Apply(std::shared_ptr<Attack> attack) const {
  attack->Kind = Kind();
  attack->EffectiveTargetsPerSecondOverride = EffectiveTargetsPerSecond;
  attack->SetLevel(1);
  return attack;
}

std::shared_ptr<Attack> BasicLineAttackConfig::Build() const {
  auto a = std::make_shared<BasicLineAttack>();
  a->LevelSpecs = {Parameters};
  a->BeamColor = BeamColor;
  a->BeamWidth = BeamWidth;
  a->BeamDuration = BeamDuration;
  return Apply(std::move(a));
}

std::shared_ptr<Attack> DrillLanceAttackConfig::Build() const {
  auto a = std::make_shared<DrillLanceAttack>();
  a->LevelSpecs = {Parameters};
  a->BeamColor = BeamColor;
  a->BeamWidth = BeamWidth;
  a->BeamDuration = BeamDuration;
  return Apply(std::move(a));
}

AttackLoadoutConfig::AttackLoadoutConfig()
    : Basic(std::make_shared<BasicLineAttackConfig>()), DrillLance(std::make_shared<DrillLanceAttackConfig>()) {}

const AttackConfig* AttackLoadoutConfig::Get(AttackKind kind) const {
  switch (kind) {
    case AttackKind::Basic: return Basic.get();
    case AttackKind::DrillLance: return DrillLance.get();
    default: return nullptr;
  }
}

std::shared_ptr<Attack> BuildAndAddAttack(const AttackLoadoutConfig& loadout, PlayerShip& ship,
                                          const AttackState& state) {
  const AttackConfig* cfg = loadout.Get(state.Kind);
  if (!cfg) return nullptr;
  auto weapon = cfg->Build();
  weapon->SetUnlockStep(state.UnlockStep);
  weapon->SetLevel(state.Level);
  if (dynamic_cast<BasicLineAttack*>(weapon.get())) {
    ship.RegisterBasicAttack(weapon);
  } else {
    ship.AddAttack(weapon);
  }
  return weapon;
}

}  // namespace orv::weapons

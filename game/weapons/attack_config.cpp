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

std::shared_ptr<Attack> RotatingStarAttackConfig::Build() const {
  auto a = std::make_shared<RotatingAoeAttack>();
  a->LevelSpecs = {Parameters};
  a->RotateDegPerSec = RotateDegPerSec;
  a->EmbedDepthCells = EmbedDepthCells;
  a->Duration = Duration;
  a->StarColor = StarColor;
  a->ArmWidth = ArmWidth;
  return Apply(std::move(a));
}

std::shared_ptr<Attack> MortarAttackConfig::Build() const {
  auto a = std::make_shared<MortarAttack>();
  a->LevelSpecs = {Parameters};
  a->BuryDepthCells = BuryDepthCells;
  a->FlightTime = FlightTime;
  a->ArcHeight = ArcHeight;
  a->ShellColor = ShellColor;
  a->ShellSize = ShellSize;
  a->AreaFillFactor = AreaFillFactor;
  return Apply(std::move(a));
}

std::shared_ptr<Attack> OrbitingSawAttackConfig::Build() const {
  auto a = std::make_shared<OrbitingSawAttack>();
  a->LevelSpecs = {Parameters};
  a->SpinDegPerSec = SpinDegPerSec;
  a->HitsPerSec = HitsPerSec;
  a->BladeColor = BladeColor;
  a->BladeSize = BladeSize;
  a->DutyCycle = DutyCycle;
  return Apply(std::move(a));
}

std::shared_ptr<Attack> ChainArcAttackConfig::Build() const {
  auto a = std::make_shared<ChainArcAttack>();
  a->LevelSpecs = {Parameters};
  a->DamageFalloff = DamageFalloff;
  a->MaxHopCells = MaxHopCells;
  a->BeamColor = BeamColor;
  a->BeamWidth = BeamWidth;
  a->BeamDuration = BeamDuration;
  a->Jitter = Jitter;
  return Apply(std::move(a));
}

std::shared_ptr<Attack> ScatterBurstAttackConfig::Build() const {
  auto a = std::make_shared<ScatterBurstAttack>();
  a->LevelSpecs = {Parameters};
  a->SpreadDegrees = SpreadDegrees;
  a->BeamColor = BeamColor;
  a->BeamWidth = BeamWidth;
  a->BeamDuration = BeamDuration;
  return Apply(std::move(a));
}

std::shared_ptr<Attack> ShockwaveNovaAttackConfig::Build() const {
  auto a = std::make_shared<ShockwaveNovaAttack>();
  a->LevelSpecs = {Parameters};
  a->Duration = Duration;
  a->RingColor = RingColor;
  a->RingWidth = RingWidth;
  a->AreaFillFactor = AreaFillFactor;
  return Apply(std::move(a));
}

std::shared_ptr<Attack> TreeLightningAttackConfig::Build() const {
  auto a = std::make_shared<TreeLightningAttack>();
  a->LevelSpecs = {Parameters};
  a->BranchFactor = BranchFactor;
  a->HopCells = HopCells;
  a->RevealCellTime = RevealCellTime;
  a->SpreadDegrees = SpreadDegrees;
  a->SpreadJitterDeg = SpreadJitterDeg;
  a->DamageFalloff = DamageFalloff;
  a->MaxNodes = MaxNodes;
  a->BoltColor = BoltColor;
  a->BoltWidth = BoltWidth;
  a->BoltDuration = BoltDuration;
  a->Jitter = Jitter;
  a->CoverageFactor = CoverageFactor;
  return Apply(std::move(a));
}

std::shared_ptr<Attack> ShurikenAttackConfig::Build() const {
  auto a = std::make_shared<ShurikenAttack>();
  a->LevelSpecs = {Parameters};
  a->FanDegrees = FanDegrees;
  a->ApexHoldSeconds = ApexHoldSeconds;
  a->ReturnSpeedMult = ReturnSpeedMult;
  a->SpinDegPerSec = SpinDegPerSec;
  a->ShurikenColor = ShurikenColor;
  a->ShurikenSize = ShurikenSize;
  a->TrailDensity = TrailDensity;
  a->HitCoverageFactor = HitCoverageFactor;
  return Apply(std::move(a));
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
      Shuriken(std::make_shared<ShurikenAttackConfig>()) {}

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

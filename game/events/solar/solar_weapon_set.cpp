/*
 * Builds the solar variant of an attack from two sources and offers it to the run. Build takes the
 * levels and gameplay numbers from the loadout and the colours, widths and timings from the set's
 * own fields, then finishes the weapon through Stamp. Install wraps Build and the two text
 * callbacks in hooks that ask `in_run` at every call, so the hooks can stay installed outside a
 * solar stop. A null weapon or an empty string is the answer for "nothing solar here".
 */
#include "game/events/solar/solar_weapon_set.h"

#include "game/events/solar/solar_weapons.h"

namespace orv::events {

// The cases share one order: fetch the kind's configuration, give up if the switch is off or the
// configuration is missing, fill the weapon, then Stamp it. Stamp has to come last because it
// calls SetLevel(1), which should find LevelSpecs and the tuning in place.
std::shared_ptr<weapons::Attack> SolarWeaponSet::Build(AttackKind kind,
                                                       const weapons::AttackLoadoutConfig* loadout) const {
  if (!loadout) return nullptr;
  switch (kind) {
    case AttackKind::RotatingStar: {
      const auto* cfg = loadout->RotatingStar.get();
      if (!Tendrils || !cfg) return nullptr;
      auto a = std::make_shared<SolarTendrilsAttack>();
      // The loadout's parameters become the single entry of the level list.
      a->LevelSpecs = {cfg->Parameters};
      a->Tuning.RotateDegPerSec = cfg->Tuning.RotateDegPerSec;
      a->Tuning.EmbedDepthCells = cfg->Tuning.EmbedDepthCells;
      a->Tuning.Duration = cfg->Tuning.Duration;
      a->Tuning.ArmWidth = cfg->Tuning.ArmWidth;
      a->CoreColor = TendrilCore;
      a->EdgeColor = TendrilEdge;
      a->Width = TendrilWidth;
      a->CurlDegrees = TendrilCurl;
      a->WrithDegrees = TendrilWrithe;
      return Stamp(*cfg, a);
    }
    case AttackKind::DrillLance: {
      const auto* cfg = loadout->DrillLance.get();
      if (!CometDrill || !cfg) return nullptr;
      auto a = std::make_shared<CometDrillAttack>();
      a->LevelSpecs = {cfg->Parameters};
      a->HeadColor = CometHead;
      a->TailColor = CometTail;
      a->CellsPerSecond = CometCellsPerSecond;
      a->HeadSize = CometSize;
      return Stamp(*cfg, a);
    }
    case AttackKind::OrbitingSaw: {
      const auto* cfg = loadout->OrbitingSaw.get();
      if (!FlareLash || !cfg) return nullptr;
      auto a = std::make_shared<FlareLashAttack>();
      a->LevelSpecs = {cfg->Parameters};
      a->Tuning.SpinDegPerSec = cfg->Tuning.SpinDegPerSec;
      a->Tuning.HitsPerSec = cfg->Tuning.HitsPerSec;
      a->Tuning.BladeSize = cfg->Tuning.BladeSize;
      a->Tuning.DutyCycle = cfg->Tuning.DutyCycle;
      a->CoreColor = LashCore;
      a->EdgeColor = LashEdge;
      a->Width = LashWidth;
      a->LashSeconds = LashSeconds;
      a->RestSeconds = LashRest;
      a->SweepDegrees = LashSweepDegrees;
      a->MinSeparationCells = LashSeparation;
      return Stamp(*cfg, a);
    }
    case AttackKind::TreeLightning: {
      const auto* cfg = loadout->TreeLightning.get();
      if (!Constellation || !cfg) return nullptr;
      auto a = std::make_shared<ConstellationAttack>();
      a->LevelSpecs = {cfg->Parameters};
      auto& t = a->Tuning;
      const auto& c = cfg->Tuning;
      t.BranchFactor = c.BranchFactor;
      t.HopCells = c.HopCells;
      t.RevealCellTime = c.RevealCellTime;
      t.DamageFalloff = c.DamageFalloff;
      t.MaxNodes = c.MaxNodes;
      t.Bolt.Duration = c.Bolt.Duration;
      t.CoverageFactor = c.CoverageFactor;
      // Spread and jitter come from this set, unlike the tuning values above, which are the
      // loadout's.
      t.SpreadDegrees = ConstellationSpread;
      t.SpreadJitterDeg = ConstellationJitter;
      // The constructor already tinted the bolt with the default line colour, so the tint has to
      // be set again along with LineColor.
      t.Bolt.Tint = ConstellationLine;
      a->LineColor = ConstellationLine;
      a->StarColor = StarColor;
      return Stamp(*cfg, a);
    }
    case AttackKind::Shuriken: {
      const auto* cfg = loadout->Shuriken.get();
      if (!Boomerang || !cfg) return nullptr;
      auto a = std::make_shared<CrescentBoomerangAttack>();
      a->LevelSpecs = {cfg->Parameters};
      auto& t = a->Tuning;
      const auto& c = cfg->Tuning;
      t.FanDegrees = c.FanDegrees;
      t.SpinDegPerSec = c.SpinDegPerSec;
      t.ShurikenSize = c.ShurikenSize;
      t.TrailDensity = c.TrailDensity;
      t.HitCoverageFactor = c.HitCoverageFactor;
      a->BoomerangColor = BoomerangColor;
      a->GlowColor = BoomerangGlow;
      a->LoopWidth = BoomerangLoopWidth;
      return Stamp(*cfg, a);
    }
    default: return nullptr;
  }
}

}  // namespace orv::events

namespace orv::events {

// The lambdas hold copies of the callbacks, so this record may go away after the call; whatever
// the callbacks themselves refer to must outlive the hooks.
HookHandles SolarRunWeapons::Install() const {
  HookHandles h;
  h += weapons::EventWeaponHooks::BuildVariant.Install(
      [in_run = in_run, set = set](AttackKind kind, const weapons::AttackLoadoutConfig& loadout) {
        // Each std::function is tested before its call, since calling an empty one throws. The set
        // is fetched anew for every weapon, so a changed configuration counts from the next build.
        if (!in_run || !in_run() || !set) return std::shared_ptr<weapons::Attack>{};
        const SolarWeaponSet* s = set();
        return s ? s->Build(kind, &loadout) : std::shared_ptr<weapons::Attack>{};
      });
  h += weapons::EventWeaponHooks::WeaponName.Install([in_run = in_run, name = name](AttackKind kind) {
    return in_run && in_run() && name ? name(kind) : std::string();
  });
  h += weapons::EventWeaponHooks::WeaponDescription.Install([in_run = in_run, description = description](AttackKind kind) {
    return in_run && in_run() && description ? description(kind) : std::string();
  });
  return h;
}

}  // namespace orv::events

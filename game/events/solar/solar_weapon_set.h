#pragma once
// The look and timing of the five solar weapons, a record of the event's configuration (read from
// its file, bounded there), and the
// builder the run asks first for each owned weapon while a solar stop is played: the kinds with a
// solar variant come back as that variant (the kind's gameplay numbers from the main loadout, the
// look from this set), every other kind (or a variant switched off) as none, so the run builds
// the main weapon.
#include <functional>
#include <memory>
#include <string>

#include "engine/base/math_types.h"
#include "engine/platform/json_record.h"
#include "game/state/records.h"
#include "game/weapons/attack_config.h"

namespace orv::events {

struct SolarWeaponSet {
  bool Tendrils = true;
  Color TendrilCore{1, 0.92f, 0.7f, 1};
  Color TendrilEdge{1, 0.3f, 0.12f, 1};
  float TendrilWidth = 0.1f;
  float TendrilCurl = 55;
  float TendrilWrithe = 14;
  bool FlareLash = true;
  Color LashCore{1, 0.96f, 0.78f, 1};
  Color LashEdge{1, 0.45f, 0.1f, 1};
  float LashWidth = 0.12f;
  float LashSeconds = 1.8f;
  float LashRest = 1.2f;
  float LashSweepDegrees = 40;
  std::int32_t LashSeparation = 4;
  bool CometDrill = true;
  Color CometHead{1, 0.98f, 0.9f, 1};
  Color CometTail{0.45f, 0.8f, 1, 1};
  float CometCellsPerSecond = 38;
  float CometSize = 0.2f;
  bool Boomerang = true;
  Color BoomerangColor{1, 0.78f, 0.25f, 1};
  Color BoomerangGlow{1, 0.45f, 0.1f, 1};
  float BoomerangLoopWidth = 0.34f;
  bool Constellation = true;
  Color StarColor{1, 0.95f, 0.75f, 1};
  Color ConstellationLine{0.85f, 0.9f, 1, 1};
  float ConstellationSpread = 80;
  float ConstellationJitter = 8;

  // The solar variant of a kind at level 1, or nullptr (no variant, switched off, or no loadout).
  std::shared_ptr<weapons::Attack> Build(AttackKind kind, const weapons::AttackLoadoutConfig* loadout) const;
  // What every configuration does after building: the kind, the target-rate override, level 1.
  template <class A>
  static std::shared_ptr<A> Stamp(const weapons::AttackConfig& source, std::shared_ptr<A> weapon) {
    weapon->Kind = source.Kind();
    weapon->EffectiveTargetsPerSecondOverride = source.EffectiveTargetsPerSecond;
    weapon->SetLevel(1);
    return weapon;
  }
};

ORV_RECORD(SolarWeaponSet, Tendrils, TendrilCore, TendrilEdge, TendrilWidth, TendrilCurl, TendrilWrithe, FlareLash,
           LashCore, LashEdge, LashWidth, LashSeconds, LashRest, LashSweepDegrees, LashSeparation, CometDrill, CometHead,
           CometTail, CometCellsPerSecond, CometSize, Boomerang, BoomerangColor, BoomerangGlow, BoomerangLoopWidth,
           Constellation, StarColor, ConstellationLine, ConstellationSpread, ConstellationJitter)

}  // namespace orv::events

namespace orv::events {

// The run's weapon hooks for the solar stops: while `in_run` answers true, the kinds with a solar
// variant are built from the set `set` answers (none: the main weapons) and every weapon carries
// the name `name` gives its kind (empty: its own). The lead's wiring passes the event system's
// configuration and its weapon names.
struct SolarRunWeapons {
  std::function<bool()> in_run;
  std::function<const SolarWeaponSet*()> set;
  std::function<std::string(AttackKind)> name;
  std::function<std::string(AttackKind)> description{};
  [[nodiscard]] HookHandles Install() const;
};

}  // namespace orv::events

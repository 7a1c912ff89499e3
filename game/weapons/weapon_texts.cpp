/*
 * Maps weapon parameters to localisation keys through two constant tables, one of names by
 * parameter and one of descriptions by kind and parameter. The description table also defines
 * which counted parameters a kind has: ParamsOf lists its rows, and ParamDescKey looks up the same
 * rows. HasParams gates both of these, while ParamNameKey needs no kind. A failed lookup gives an
 * empty result, not an error.
 */
#include "game/weapons/weapon_texts.h"

#include <algorithm>
#include <array>

namespace orv::weapons {

namespace {
struct NameKey {
  // Used as the lookup key by ParamNameKey, where the first matching row wins.
  WeaponParamId param;
  std::string_view key;
};
// Literal keys, so the English table's coverage check sees every one of them.
constexpr std::array<NameKey, 19> kNames = {{
    {WeaponParamId::Damage, "Content.WeaponUpgrade.Damage.Name"},
    {WeaponParamId::AttackSpeed, "Content.WeaponUpgrade.AttackSpeed.Name"},
    {WeaponParamId::PierceCount, "Content.WeaponUpgrade.PierceCount.Name"},
    {WeaponParamId::ArmCount, "Content.WeaponUpgrade.ArmCount.Name"},
    {WeaponParamId::ArmLength, "Content.WeaponUpgrade.ArmLength.Name"},
    {WeaponParamId::Radius, "Content.WeaponUpgrade.Radius.Name"},
    {WeaponParamId::BladeCount, "Content.WeaponUpgrade.BladeCount.Name"},
    {WeaponParamId::BounceCount, "Content.WeaponUpgrade.BounceCount.Name"},
    {WeaponParamId::PelletCount, "Content.WeaponUpgrade.PelletCount.Name"},
    {WeaponParamId::PiercePerPellet, "Content.WeaponUpgrade.PiercePerPellet.Name"},
    {WeaponParamId::BranchDepth, "Content.WeaponUpgrade.BranchDepth.Name"},
    {WeaponParamId::ShurikenCount, "Content.WeaponUpgrade.ShurikenCount.Name"},
    {WeaponParamId::ShurikenDistance, "Content.WeaponUpgrade.ShurikenDistance.Name"},
    {WeaponParamId::PulseCount, "Content.WeaponUpgrade.PulseCount.Name"},
    {WeaponParamId::CometCount, "Content.WeaponUpgrade.CometCount.Name"},
    {WeaponParamId::SeekerCount, "Content.WeaponUpgrade.SeekerCount.Name"},
    {WeaponParamId::SpinSpeed, "Content.WeaponUpgrade.SpinSpeed.Name"},
    {WeaponParamId::NebulaReach, "Content.WeaponUpgrade.NebulaReach.Name"},
    {WeaponParamId::RayCount, "Content.WeaponUpgrade.RayCount.Name"},
}};

// One row both gives a kind a parameter and names its description, so adding a row also lengthens
// what ParamsOf returns for that kind.
struct DescKey {
  AttackKind kind;
  WeaponParamId param;
  std::string_view key;
};
// Row order matters within a kind, since ParamsOf returns the parameters in this order. The size
// must match the number of rows: too many rows do not compile, but a size left too large adds
// zeroed rows, which ParamsOf would report as an extra parameter of the kind with value 0.
constexpr std::array<DescKey, 23> kDescs = {{
    {AttackKind::Basic, WeaponParamId::PierceCount, "Content.WeaponUpgrade.Basic.PierceCount.Desc"},
    {AttackKind::RotatingStar, WeaponParamId::ArmCount, "Content.WeaponUpgrade.RotatingStar.ArmCount.Desc"},
    {AttackKind::RotatingStar, WeaponParamId::ArmLength, "Content.WeaponUpgrade.RotatingStar.ArmLength.Desc"},
    {AttackKind::DrillLance, WeaponParamId::PierceCount, "Content.WeaponUpgrade.DrillLance.PierceCount.Desc"},
    {AttackKind::Mortar, WeaponParamId::Radius, "Content.WeaponUpgrade.Mortar.Radius.Desc"},
    {AttackKind::OrbitingSaw, WeaponParamId::BladeCount, "Content.WeaponUpgrade.OrbitingSaw.BladeCount.Desc"},
    {AttackKind::ChainArc, WeaponParamId::BounceCount, "Content.WeaponUpgrade.ChainArc.BounceCount.Desc"},
    {AttackKind::ScatterBurst, WeaponParamId::PelletCount, "Content.WeaponUpgrade.ScatterBurst.PelletCount.Desc"},
    {AttackKind::ScatterBurst, WeaponParamId::PiercePerPellet, "Content.WeaponUpgrade.ScatterBurst.PiercePerPellet.Desc"},
    {AttackKind::ShockwaveNova, WeaponParamId::Radius, "Content.WeaponUpgrade.ShockwaveNova.Radius.Desc"},
    {AttackKind::TreeLightning, WeaponParamId::BranchDepth, "Content.WeaponUpgrade.TreeLightning.BranchDepth.Desc"},
    {AttackKind::Shuriken, WeaponParamId::ShurikenCount, "Content.WeaponUpgrade.Shuriken.ShurikenCount.Desc"},
    {AttackKind::Shuriken, WeaponParamId::ShurikenDistance, "Content.WeaponUpgrade.Shuriken.ShurikenDistance.Desc"},
    {AttackKind::BlackHole, WeaponParamId::Radius, "Content.WeaponUpgrade.BlackHole.Radius.Desc"},
    {AttackKind::BlackHole, WeaponParamId::PulseCount, "Content.WeaponUpgrade.BlackHole.PulseCount.Desc"},
    {AttackKind::Starfall, WeaponParamId::CometCount, "Content.WeaponUpgrade.Starfall.CometCount.Desc"},
    {AttackKind::Starfall, WeaponParamId::Radius, "Content.WeaponUpgrade.Starfall.Radius.Desc"},
    {AttackKind::VoidSeekers, WeaponParamId::SeekerCount, "Content.WeaponUpgrade.VoidSeekers.SeekerCount.Desc"},
    {AttackKind::VoidSeekers, WeaponParamId::Radius, "Content.WeaponUpgrade.VoidSeekers.Radius.Desc"},
    {AttackKind::Quasar, WeaponParamId::RayCount, "Content.WeaponUpgrade.Quasar.RayCount.Desc"},
    {AttackKind::Quasar, WeaponParamId::SpinSpeed, "Content.WeaponUpgrade.Quasar.SpinSpeed.Desc"},
    {AttackKind::Nebula, WeaponParamId::Radius, "Content.WeaponUpgrade.Nebula.Radius.Desc"},
    {AttackKind::Nebula, WeaponParamId::NebulaReach, "Content.WeaponUpgrade.Nebula.NebulaReach.Desc"},
}};

// Shared by the kinds that pass HasParams. These two parameters have no rows in kDescs, so
// ParamsOf and ParamDescKey handle them by name.
constexpr std::string_view kDamageDesc = "Content.WeaponUpgrade.Damage.Desc";
constexpr std::string_view kAttackSpeedDesc = "Content.WeaponUpgrade.AttackSpeed.Desc";

// The main game's kinds and the supernova kinds carry upgradable parameters.
bool HasParams(AttackKind kind) {
  // Works on the numeric values, so 8, 9 and anything below 0 or above 16 have no parameters. A
  // new kind outside both ranges gets an empty list even if it has rows in kDescs.
  const auto v = static_cast<int>(kind);
  return (v >= 0 && v <= 7) || (v >= 10 && v <= 16);
}
}  // namespace

std::vector<WeaponParamId> ParamsOf(AttackKind kind) {
  if (!HasParams(kind)) return {};
  // Damage and AttackSpeed come first for each kind let through, then the kind's rows:
  // ScatterBurst's two rows make the list Damage, AttackSpeed, PelletCount, PiercePerPellet.
  std::vector<WeaponParamId> out{WeaponParamId::Damage, WeaponParamId::AttackSpeed};
  for (const auto& d : kDescs)
    if (d.kind == kind) out.push_back(d.param);
  return out;
}

std::string_view ParamNameKey(WeaponParamId param) {
  const auto it = std::find_if(kNames.begin(), kNames.end(), [&](const NameKey& n) { return n.param == param; });
  // The views point at string literals, so a caller may keep them for the life of the program.
  return it == kNames.end() ? std::string_view() : it->key;
}

std::string_view ParamDescKey(AttackKind kind, WeaponParamId param) {
  // Tested before the shared keys, so a kind without parameters gets no description even for
  // Damage.
  if (!HasParams(kind)) return {};
  if (param == WeaponParamId::Damage) return kDamageDesc;
  if (param == WeaponParamId::AttackSpeed) return kAttackSpeedDesc;
  // Both fields must match, because a parameter such as Radius has a different text for each kind
  // that reads it. Mortar with Radius finds its own row, while Mortar with PulseCount finds none
  // and gives an empty view.
  const auto it =
      std::find_if(kDescs.begin(), kDescs.end(), [&](const DescKey& d) { return d.kind == kind && d.param == param; });
  return it == kDescs.end() ? std::string_view() : it->key;
}

}  // namespace orv::weapons

#include "game/weapons/weapon_texts.h"

#include <algorithm>
#include <array>

namespace orv::weapons {

namespace {
struct NameKey {
  WeaponParamId param;
  std::string_view key;
};
// Literal keys, so the English table's coverage check sees every one of them.
constexpr std::array<NameKey, 13> kNames = {{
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
}};

struct DescKey {
  AttackKind kind;
  WeaponParamId param;
  std::string_view key;
};
constexpr std::array<DescKey, 13> kDescs = {{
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
}};

constexpr std::string_view kDamageDesc = "Content.WeaponUpgrade.Damage.Desc";
constexpr std::string_view kAttackSpeedDesc = "Content.WeaponUpgrade.AttackSpeed.Desc";

bool IsMainGame(AttackKind kind) {
  const auto v = static_cast<int>(kind);
  return (v >= 0 && v <= 7) || v == 10 || v == 11;
}
}  // namespace

std::vector<WeaponParamId> ParamsOf(AttackKind kind) {
  if (!IsMainGame(kind)) return {};
  std::vector<WeaponParamId> out{WeaponParamId::Damage, WeaponParamId::AttackSpeed};
  for (const auto& d : kDescs)
    if (d.kind == kind) out.push_back(d.param);
  return out;
}

std::string_view ParamNameKey(WeaponParamId param) {
  const auto it = std::find_if(kNames.begin(), kNames.end(), [&](const NameKey& n) { return n.param == param; });
  return it == kNames.end() ? std::string_view() : it->key;
}

std::string_view ParamDescKey(AttackKind kind, WeaponParamId param) {
  if (!IsMainGame(kind)) return {};
  if (param == WeaponParamId::Damage) return kDamageDesc;
  if (param == WeaponParamId::AttackSpeed) return kAttackSpeedDesc;
  const auto it =
      std::find_if(kDescs.begin(), kDescs.end(), [&](const DescKey& d) { return d.kind == kind && d.param == param; });
  return it == kDescs.end() ? std::string_view() : it->key;
}

}  // namespace orv::weapons

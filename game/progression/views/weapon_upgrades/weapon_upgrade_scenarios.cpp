// The weapon upgrade popups over a dark backdrop: the grid with four weapons revealed, and the
// scatter burst's list with two upgrades bought and the third in reach.
#include "engine/core/scene.h"
#include "engine/ui/kit/kit.h"
#include "game/core/scenario.h"
#include "game/localization/localization.h"
#include "game/progression/prestige_system.h"
#include "game/progression/views/weapon_upgrades/weapon_upgrade_popup.h"
#include "game/progression/weapon_meta/weapon_meta_effects.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"
#include "game/weapons/attack_config.h"
#include "game/progression/views/weapon_upgrades/weapon_upgrade_info_popup.h"

namespace orv {

namespace {

void Seed(std::int32_t revealed, std::int64_t points) {
  InstallWeaponMeta(Loc::AssetDir());
  // Outside a run the effect texts start from the built-in loadout.
  static const weapons::AttackLoadoutConfig loadout;
  WeaponMetaEffects::LoadoutProvider = [] { return &loadout; };
  for (std::int32_t i = 0; i < revealed; ++i) PrestigeSystem::TrySummonWeapon(true);
  PlayerData::SetWeaponBoughtCount(AttackKind::Basic, 3);
  PlayerData::SetWeaponBoughtCount(AttackKind::RotatingStar, 1);
  PlayerData::SetWeaponBoughtCount(AttackKind::ScatterBurst, 2);
  PlayerData::AwardPrestige(points, "scenario");
}

gameui::GamePopupController* OpenScene(const char* name) {
  SceneManager::Register(name, [](Scene&) {
    ui::kit::MakeMainCamera();
    ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud);
  });
  SceneManager::LoadScene(name);
  auto* popups = gameui::GamePopupController::Create();
  progression::InstallWeaponUpgradePopups(popups);
  return popups;
}

}  // namespace

ORV_SCENARIO(WeaponUpgrades, "weapon-upgrades", "the weapon upgrade grid with four weapons revealed and the next reveal") {
  ctx.prefs.SetString("loc_language", "en");
  Seed(4, 150);
  OpenScene("Scenario.WeaponUpgrades")->Open(progression::WeaponUpgradePopup::Kind, {}, false);
}

ORV_SCENARIO(WeaponUpgradeInfo, "weapon-upgrade-info", "the scatter burst's upgrade list with two bought and the third in reach") {
  ctx.prefs.SetString("loc_language", "en");
  Seed(7, 120);
  OpenScene("Scenario.WeaponUpgradeInfo")->Open(progression::WeaponUpgradeInfoPopup::Kind, {}, false,
                                                      gameui::HandOver(AttackKind::ScatterBurst));
}

}  // namespace orv

// The weapon list's scenarios: the main page's list with several owned weapons over a mining-run
// backdrop, the weapon pick, and the info popup of one weapon.
#include <memory>

#include "engine/core/scene.h"
#include "engine/ui/kit/kit.h"
#include "game/core/scenario.h"
#include "game/localization/localization.h"
#include "game/mining/player_ship.h"
#include "game/seams/progression_hooks.h"
#include "game/state/notation.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"
#include "game/weapons/attack_config.h"
#include "game/weapons/line_attacks.h"
#include "game/weapons/ui/attack_select_popup.h"
#include "game/weapons/ui/weapon_info_popup.h"
#include "game/weapons/ui/weapon_popups.h"
#include "game/weapons/ui/weapon_info_texts.h"
#include "game/weapons/ui/weapon_row_view.h"
#include "game/weapons/weapon_damage_attribution.h"

namespace orv {

namespace {
namespace kit = ui::kit;

// The scenario's ship: the laser and drill lance are the kinds whose weapon objects exist here.
run::PlayerShip& ScenarioShip() {
  static run::PlayerShip ship;
  return ship;
}

void SeedArsenal() {
  PlayerData::GrantStartingCredits(BigDouble(2.5e6));
  PrestigeEffects::Installed.weapon_slot_bonus = [] { return 3; };
  for (AttackKind k : {AttackKind::DrillLance, AttackKind::Mortar, AttackKind::ChainArc})
    PlayerData::TryUnlock(k);
  // A few levels each, one weapon past a milestone lap.
  for (int i = 0; i < 60; ++i) PlayerData::TryUpgrade(AttackKind::Basic);
  for (int i = 0; i < 24; ++i) PlayerData::TryUpgrade(AttackKind::DrillLance);
  for (int i = 0; i < 8; ++i) PlayerData::TryUpgrade(AttackKind::Mortar);
  run::PlayerShip& ship = ScenarioShip();
  if (ship.Attacks().empty()) {
    // Built as the run builds them, with the player's unlock step and level.
    const weapons::AttackLoadoutConfig loadout;
    for (AttackKind k : {AttackKind::Basic, AttackKind::DrillLance}) {
      if (auto attack = weapons::BuildAndAddAttack(loadout, ship, PlayerData::GetAttackState(k)))
        attack->Name = Loc::WeaponName(k);
    }
  }
  PlayerData::GrantStartingCredits(BigDouble(4000));
}

weapons::Attack* FindScenarioAttack(AttackKind kind) { return weapons::FindShipAttack(&ScenarioShip(), kind); }

// The gameplay layout around the page: the planet's place at the top, the list under it.
weapons::WeaponListPage* BuildMainPage() {
  ui::Canvas* hud = kit::MakeCanvas(kit::CanvasPreset::Hud);
  const kit::Palette& pal = kit::Theme::Current().palette;
  auto top = kit::Panel(hud, "TopBar").Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-40, 104).Pos(0, -20);
  kit::Label(top, kit::SpriteTag(kIconCredits) + " " + GameUtilities::FormatCost(PlayerData::Credits()), kit::TextStyle::Number)
      .Fill(ui::Padding{32, 32, 0, 0})
      .Align(ui::HAlign::Left)
      .Color(pal.credits);
  kit::Icon(hud, kIconPlanet, 140).Anchor({0.5f, 1}).Pos(0, -138).Color(Color{0.55f, 0.45f, 0.35f, 1});
  // The list takes the height under the planet, so a landscape screen shows its first rows whole.
  auto area = kit::Panel(hud, "MainPage").Fill(ui::Padding{12, 12, 296, 12});
  weapons::WeaponListPage* page = weapons::WeaponListPage::Build(area.transform());
  kit::Element(page->gameObject()).Fill(ui::Padding{0, 0, 8, 8});
  page->FindRuntimeAttack = FindScenarioAttack;
  page->ShipProvider = [] { return static_cast<const run::PlayerShip*>(&ScenarioShip()); };
  page->Init();
  return page;
}

void InstallTemplates(gameui::GamePopupController* popups) {
  popups->Kept() += weapons::InstallWeaponPopups(*popups);
  weapons::WeaponInfoPopup::ShipProvider = [] { return static_cast<const run::PlayerShip*>(&ScenarioShip()); };
}

void OpenScene(const char* name) {
  SceneManager::Register(name, [](Scene&) {
    ui::kit::MakeMainCamera();
    BuildMainPage();
  });
  SceneManager::LoadScene(name);
  InstallTemplates(gameui::GamePopupController::Create());
}
}  // namespace

ORV_SCENARIO(WeaponList, "weapon-list", "the main page's weapon list with four owned weapons, the unlock and the hide rows") {
  ctx.prefs.SetString("loc_language", "en");
  SeedArsenal();
  OpenScene("Scenario.WeaponList");
}

ORV_SCENARIO(WeaponPick, "weapon-pick", "the weapon pick popup with three cards and the reroll") {
  ctx.prefs.SetString("loc_language", "en");
  SeedArsenal();
  PlayerData::GrantStartingCredits(BigDouble(1e9));
  weapons::AttackSelectPopup::OwnsNoAds = [] { return false; };
  weapons::AttackSelectPopup::RewardedAdReady = [] { return true; };
  OpenScene("Scenario.WeaponPick");
  weapons::OpenAttackSelectPopup(*gameui::GamePopupController::Instance(), {}, false);
}

ORV_SCENARIO(WeaponInfo, "weapon-info", "the info popup of the mining laser with accounted damage") {
  ctx.prefs.SetString("loc_language", "en");
  SeedArsenal();
  for (int i = 0; i < 40; ++i) {
    weapons::WeaponDamageAttribution::Begin(AttackKind::Basic);
    weapons::WeaponDamageAttribution::ReportDamage(1250.0 + 37.0 * i);
    if (i % 3 == 0) weapons::WeaponDamageAttribution::ReportCellDestroyed();
    weapons::WeaponDamageAttribution::End();
  }
  // The fleets' damage beside the laser's.
  for (auto [source, hp] : {std::pair{weapons::FleetSource::Drones, 18400.0}, std::pair{weapons::FleetSource::Satellites, 5200.0}}) {
    weapons::WeaponDamageAttribution::BeginFleet(source);
    weapons::WeaponDamageAttribution::ReportDamage(hp);
    weapons::WeaponDamageAttribution::End();
  }
  weapons::WeaponDamageAttribution::Flush();
  OpenScene("Scenario.WeaponInfo");
  weapons::OpenWeaponInfoPopup(*gameui::GamePopupController::Instance(), AttackKind::Basic, {}, false);
}

}  // namespace orv

// The supernova layer's scenarios: the Supernova sub-tab before and after a first supernova, its
// three popups, and each supernova weapon (and all five at once) firing on the largest planet.
#include <memory>
#include <span>
#include <vector>

#include "engine/core/scene.h"
#include "engine/ui/kit/kit.h"
#include "game/core/scenario.h"
#include "game/localization/localization.h"
#include "game/progression/prestige_catalogue.h"
#include "game/progression/prestige_system.h"
#include "game/progression/prestige_upgrades.h"
#include "game/progression/views/prestige_page.h"
#include "game/mining/sector_progress.h"
#include "game/run/views/planet_mining_setup.h"
#include "game/run/views/run_scenarios.h"
#include "game/state/metrics.h"
#include "game/state/player_data.h"
#include "game/supernova/supernova_effects.h"
#include "game/supernova/supernova_system.h"
#include "game/supernova/supernova_ui.h"
#include "game/supernova/views/supernova_info_popup.h"
#include "game/supernova/views/supernova_view.h"
#include "game/supernova/views/supernova_weapon_upgrade_popup.h"
#include "game/supernova/views/supernova_weapons_popup.h"
#include "game/ui/game_popup_controller.h"
#include "game/hud/hud_view.h"
#include "game/weapons/attack.h"
#include "game/weapons/attack_config.h"

namespace orv {

namespace {

using progression::PrestigePageHooks;

// The layer open (galaxy 15 reached), its answers installed as the feature installs them.
void OpenLayer() {
  // Both configurations are static because the systems hold plain pointers to them for as long as
  // the scenario runs. The shared pointer is what keeps the prestige one alive after this function
  // returns.
  static std::shared_ptr<const PrestigeConfig> config;
  config = ShippedPrestigeConfig(Loc::AssetDir());
  PrestigeSystem::Config = config.get();
  PrestigeUpgrades::Install();
  static SupernovaConfig shipped;
  shipped.DarkMatterSpriteIndex = kIconDarkMatter;
  SupernovaSystem::Config = &shipped;
  SupernovaSystem::Install();
  // Galaxies 2 to 15 are unlocked in ascending order before the journey to 15, and the planet is
  // picked last, within the galaxy just reached.
  for (std::int32_t g = 2; g <= 15; ++g) run::SectorProgress::UnlockGalaxy(g);
  run::SectorProgress::TravelTo(15);
  run::SectorProgress::SetCurrent(6);
  // The hooks are assigned directly, whereas the gameplay feature keeps handles that its teardown
  // clears. Nothing here takes them back. A hook added to the feature must be added here as well,
  // or the page scenarios would run without it.
  PrestigePageHooks::SupernovaEnabled = [] { return SupernovaSystem::Enabled(); };
  PrestigePageHooks::SupernovaUnlocked = [] { return SupernovaSystem::IsUnlocked(); };
  PrestigePageHooks::SupernovaHasUnseenUnlock = [] { return SupernovaSystem::HasUnseenUnlock(); };
  PrestigePageHooks::SupernovaMarkSeen = [] { SupernovaSystem::MarkSeen(); };
  PrestigePageHooks::SupernovaUnlockGalaxy = [] { return SupernovaSystem::UnlockGalaxy(); };
  PrestigePageHooks::BuildSupernovaView = [](GameObject* root, float top) { supernova::SupernovaView::Build(root, top); };
  supernova::InstallScreenReaders();
}

// Before the first supernova: a long prestige career, this run's credits and no dark matter.
void SeedBefore() {
  // The layer is opened first so that the awards below land on installed rules and a chosen
  // galaxy.
  OpenLayer();
  Metrics::Add("lifetime_prestige_points", 2.4e6);
  PlayerData::Award(BigDouble(4.0e9));
  PlayerData::AwardPrestige(5200, "scenario");
}

// After two supernovas: a balance, some upgrades and two weapons with part of their ladders.
void SeedAfter() {
  OpenLayer();
  Metrics::Add("lifetime_prestige_points", 9.0e7);
  // Each call stands for one finished supernova. Upgrade levels, unlocked weapons and bought rungs
  // are written after both, so nothing a reset clears can take them away again.
  PlayerData::ApplySupernovaReset(640, 640);
  PlayerData::ApplySupernovaReset(1450, 1450);
  PlayerData::SetSupernovaSeen();
  using E = SupernovaEffectId;
  // Upgrade levels are stored under the effect's number, hence the casts from the enum.
  PlayerData::SetSupernovaUpgradeLevel(static_cast<std::int32_t>(E::PrestigeGainMult), 2);
  PlayerData::SetSupernovaUpgradeLevel(static_cast<std::int32_t>(E::WeaponSlots), 1);
  PlayerData::SetSupernovaUpgradeLevel(static_cast<std::int32_t>(E::AllWeaponDamageMult), 3);
  PlayerData::UnlockSupernovaWeapon(AttackKind::BlackHole);
  PlayerData::UnlockSupernovaWeapon(AttackKind::Quasar);
  // These two rungs are the ones the supernova-ladder scenario shows as bought.
  PlayerData::SetWeaponBoughtCount(AttackKind::BlackHole, 2);
  PlayerData::SetWeaponBoughtCount(AttackKind::Quasar, 1);
}

// Builds a HUD without the gameplay scene, in a fixed order: camera, popup controller with its
// templates, tabs, HUD, and then the tab and sub-tab to show. The templates go in by hand under
// each kind's id, since the feature that normally installs them does not run here, and they must
// be there before a scenario opens a popup.
void OpenSupernovaTab() {
  ui::kit::MakeMainCamera();
  gameui::GamePopupController::Create();
  if (auto* popups = gameui::GamePopupController::Instance()) {
    *popups->Field(supernova::SupernovaInfoPopup::Kind.id()) = supernova::SupernovaInfoPopup::MakeTemplate();
    *popups->Field(supernova::SupernovaWeaponsPopup::Kind.id()) = supernova::SupernovaWeaponsPopup::MakeTemplate();
    *popups->Field(supernova::SupernovaWeaponUpgradePopup::Kind.id()) =
        supernova::SupernovaWeaponUpgradePopup::MakeTemplate();
  }
  std::vector<gameui::TabData> tabs = gameui::DefaultTabs();
  // The prestige screens have to join the list before it is moved into the options, after which
  // `tabs` no longer holds it.
  progression::InstallPrestigeScreens(tabs);
  gameui::HudViewOptions options;
  options.tabs = std::move(tabs);
  gameui::GameplayUI* hud = gameui::BuildHud(std::move(options));
  hud->Init(nullptr);
  hud->TabBar->OpenTabByTabId(gameui::TabIds::Prestige);
  // The page is looked up once its tab has been opened. If it or its selector is absent, the HUD
  // simply stays on the Prestige tab.
  if (auto* page = FindObjectOfType<progression::PrestigePage>(true))
    if (page->SubTabSelector) page->SubTabSelector->Select(progression::PrestigePageTab::Supernova, true);
}

// Seeds the player state at once, then registers and loads a scene whose body builds the HUD over
// it. `seed` and `then` are plain function pointers, so lambdas passed for them cannot capture
// anything. A null `then` leaves the page without a popup.
void PageScene(void (*seed)(), const char* scene, void (*then)()) {
  seed();
  SceneManager::Register(scene, [then](Scene&) {
    OpenSupernovaTab();
    // Runs last because the popups it opens need the controller that OpenSupernovaTab creates.
    if (then) then();
  });
  SceneManager::LoadScene(scene);
}

// Looks the controller up at the moment of the call, so it is only useful from a `then` step,
// after OpenSupernovaTab.
gameui::GamePopupController* Popups() { return gameui::GamePopupController::Instance(); }

// The largest planet (planet 9) of galaxy 15, where the layer opens, with the laser and the given
// supernova weapons on the ship.
void WeaponsOnLargestPlanet(std::vector<AttackKind> kinds) {
  // Only progress is set here, with no configuration or hooks, because the gameplay scene's own
  // supernova feature installs them and falls back to the shipped configuration when none is set.
  for (std::int32_t g = 2; g <= 15; ++g) run::SectorProgress::UnlockGalaxy(g);
  run::SectorProgress::TravelTo(15);
  run::SectorProgress::SetCurrent(9);
  // Must be set before the scene loads, as it is the hook through which the new ship gets its
  // weapons. It copies `kinds`, because the parameter is gone by the time the ship is built.
  run::PlanetMiningSetup::TuneShip = [kinds](run::ShipView& view) {
    run::PlayerShip& ship = view.Logic();
    weapons::AttackLoadoutConfig loadout;
    for (AttackKind kind : kinds) {
      // A kind the ship already carries is skipped, so it does not get a second weapon of that
      // kind. The cast passes over attacks that are not weapons::Attack and have no Kind to
      // compare.
      bool owned = false;
      for (const auto& w : ship.Attacks())
        if (auto* a = dynamic_cast<weapons::Attack*>(w.get()); a && a->Kind == kind) owned = true;
      if (owned) continue;
      // Just strong enough to cut the surface, not to clear the planet before the shot.
      auto weapon = weapons::BuildAndAddAttack(loadout, ship, AttackState{kind, true, 2, 1});
      // The quasar's firing is shared, burn by burn, by every cell its rays cross.
      if (weapon) run::StrengthenToBreakSurface(*weapon, kind == AttackKind::Quasar ? 5000 : 1);
      // The logic ship received the weapon when it was built; this hands the same one to the view,
      // after its strength has been raised.
      view.AddWeapon(weapon);
    }
    ship.RepelStrength = 0.02f;
    // Takes the full list, including kinds skipped above because the ship already had them.
    run::ReportBrokenCells(kinds);
  };
  SceneManager::LoadScene("GameplayScene");
}

}  // namespace

// The language is set before the scene is registered and loaded, so it is in place when the page
// creates its texts.
ORV_SCENARIO(SupernovaPageBefore, "supernova-page",
             "the Supernova sub-tab before the first supernova: no dark matter, a supernova possible") {
  ctx.prefs.SetString("loc_language", "en");
  PageScene(&SeedBefore, "Scenario.SupernovaPage", nullptr);
}

ORV_SCENARIO(SupernovaPageAfter, "supernova-page-after",
             "the Supernova sub-tab after two supernovas: a balance, three upgrades bought") {
  ctx.prefs.SetString("loc_language", "en");
  PageScene(&SeedAfter, "Scenario.SupernovaPageAfter", nullptr);
}

ORV_SCENARIO(SupernovaPopup, "supernova-popup", "the supernova popup: the reward breakdown of a first supernova") {
  ctx.prefs.SetString("loc_language", "en");
  PageScene(&SeedBefore, "Scenario.SupernovaPopup", [] { Popups()->Open(supernova::SupernovaInfoPopup::Kind, nullptr, true); });
}

// SeedAfter unlocks the black hole and the quasar, which leaves the nebula, starfall and void
// seekers for sale.
ORV_SCENARIO(SupernovaWeapons, "supernova-weapons", "the supernova weapons popup: two weapons unlocked, three to buy") {
  ctx.prefs.SetString("loc_language", "en");
  PageScene(&SeedAfter, "Scenario.SupernovaWeapons", [] { Popups()->Open(supernova::SupernovaWeaponsPopup::Kind, nullptr, true); });
}

// The ladder popup serves any weapon, so the kind is handed over on opening; the black hole is the
// one SeedAfter gave two rungs.
ORV_SCENARIO(SupernovaLadder, "supernova-ladder", "the black hole's upgrade ladder with two rungs bought") {
  ctx.prefs.SetString("loc_language", "en");
  PageScene(&SeedAfter, "Scenario.SupernovaLadder",
            [] { Popups()->Open(supernova::SupernovaWeaponUpgradePopup::Kind, nullptr, true, gameui::HandOver(AttackKind::BlackHole)); });
}

ORV_SCENARIO(SupernovaBlackHole, "supernova-black-hole", "the black hole eating the largest planet") {
  WeaponsOnLargestPlanet({AttackKind::BlackHole});
}
ORV_SCENARIO(SupernovaNebula, "supernova-nebula", "the nebula drifting through the largest planet") {
  WeaponsOnLargestPlanet({AttackKind::Nebula});
}
ORV_SCENARIO(SupernovaQuasar, "supernova-quasar", "the quasar's rays turning inside the largest planet") {
  WeaponsOnLargestPlanet({AttackKind::Quasar});
}
ORV_SCENARIO(SupernovaStarfall, "supernova-starfall", "a starfall volley raining on the largest planet") {
  WeaponsOnLargestPlanet({AttackKind::Starfall});
}
ORV_SCENARIO(SupernovaVoidSeekers, "supernova-void-seekers", "void seekers hunting on the largest planet") {
  WeaponsOnLargestPlanet({AttackKind::VoidSeekers});
}
// All five go through the same loop in list order, and only the quasar is strengthened by 5000
// instead of 1.
ORV_SCENARIO(SupernovaAllWeapons, "supernova-all-weapons", "all five supernova weapons firing on the largest planet") {
  WeaponsOnLargestPlanet(
      {AttackKind::BlackHole, AttackKind::Nebula, AttackKind::Quasar, AttackKind::Starfall, AttackKind::VoidSeekers});
}

}  // namespace orv

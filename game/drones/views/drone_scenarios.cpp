// The drones' scenarios: the Drones tab's page with three drones equipped, its craft and info
// popups, and the run with three drones flying and mining beside the ship.
#include <memory>

#include "engine/core/scene.h"
#include "engine/ui/kit/kit.h"
#include "game/core/scenario.h"
#include "game/drones/drone_mining_save.h"
#include "game/drones/drone_omnium.h"
#include "game/drones/drone_system.h"
#include "game/drones/views/drone_popups.h"
#include "game/drones/views/drones_page.h"
#include "game/localization/localization.h"
#include "game/mining/sector_progress.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"
#include "game/hud/hud_view.h"

namespace orv {

namespace {

using drones::SpaceOreType;

// A collection a few days into drone mining: five drones crafted, three of them equipped in the
// three unlocked slots, ores for more, some omnium.
void SeedCollection(bool three_slots = true) {
  // Both configs are in place before a scene loads. The popup scenarios look drones up through
  // DroneSystem::Config() without testing it, and the gameplay scene's feature loads a config only
  // when none is set, so it keeps these.
  drones::DroneSystem::SetConfig(std::make_shared<const drones::DroneConfig>(drones::LoadDroneConfig(Loc::AssetDir())));
  drones::DroneOmnium::SetConfig(
      std::make_shared<const drones::DroneMiningConfig>(drones::LoadDroneMiningConfig(Loc::AssetDir())));
  // The cached record is dropped first, so Get does not hand back one from before the scenario.
  // The reference is then filled in place and ForceSave writes the result.
  drones::DroneMiningSave::DropCache();
  drones::DroneMiningData& d = drones::DroneMiningSave::Get();
  d.OwnedDrones = {{"drone_common_1", 12}, {"drone_rare_2", 7}, {"drone_epic_1", 4}, {"drone_legendary_3", 2},
                   {"drone_common_2", 3}};
  d.UnlockedDroneSlots = three_slots ? 3 : 2;
  // The list holds one entry for each open slot, three or two, so it has to change together with
  // UnlockedDroneSlots. The ids named here are also keys of OwnedDrones.
  d.EquippedDroneIds = three_slots ? std::vector<std::string>{"drone_legendary_3", "drone_epic_1", "drone_rare_2"}
                                   : std::vector<std::string>{"drone_legendary_3", ""};
  d.OreCounts = {0, 140, 75, 40, 12, 8, 0, 0, 35};
  d.DronesPageOpened = true;
  drones::DroneMiningSave::ForceSave();
  PlayerData::AwardGems(1250, "scenario");
  run::SectorProgress::SetCurrent(12);
}

// Builds what the page needs around it. InstallDroneScreens has to run before the tabs are moved
// into the options, because the HUD is built from that list, and the tab is opened last, on a HUD
// that has been through Init.
gameui::GameplayUI* DronesHud() {
  ui::kit::MakeMainCamera();
  gameui::GamePopupController::Create();
  std::vector<gameui::TabData> tabs = gameui::DefaultTabs();
  drones::InstallDroneScreens(tabs);
  gameui::HudViewOptions options;
  options.tabs = std::move(tabs);
  gameui::GameplayUI* hud = gameui::BuildHud(std::move(options));
  hud->Init(nullptr);
  hud->TabBar->OpenTabByTabId(gameui::TabIds::Drones);
  return hud;
}

}  // namespace

ORV_SCENARIO(DronesPage, "drones-page", "the Drones tab's page: three drones equipped, five crafted, ores and omnium") {
  ctx.prefs.SetString("loc_language", "en");
  SeedCollection();
  // The lambda builds the scene when it is loaded, so the language and the seeded record are
  // already there when the page first reads them.
  SceneManager::Register("Scenario.DronesPage", [](Scene&) { DronesHud(); });
  SceneManager::LoadScene("Scenario.DronesPage");
}

ORV_SCENARIO(DronesPageBuySlot, "drones-page-buy-slot",
             "the Drones tab's page with two slots open, the third on sale for gems") {
  ctx.prefs.SetString("loc_language", "en");
  // With two slots open, the slot at index 2 is the next locked one and shows its price. The 1250
  // gems of the seed decide whether that price is affordable.
  SeedCollection(false);
  SceneManager::Register("Scenario.DronesPageBuySlot", [](Scene&) { DronesHud(); });
  SceneManager::LoadScene("Scenario.DronesPageBuySlot");
}

ORV_SCENARIO(DroneCraftPopup, "drone-craft-popup",
             "the craft popup of an ultimate drone: five ores, two of them short and covered with omnium") {
  ctx.prefs.SetString("loc_language", "en");
  SeedCollection();
  drones::DroneMiningData& d = drones::DroneMiningSave::Get();
  // Runs after SeedCollection, which would otherwise put its own nine counts back.
  d.OreCounts = {0, 0, 0, 400, 150, 150, 120, 480, 2000};
  drones::DroneMiningSave::ForceSave();
  SceneManager::Register("Scenario.DroneCraftPopup", [](Scene&) {
    DronesHud();
    drones::DronePopups::ShowCraft(drones::DroneSystem::Config()->Get("drone_ultimate_1"));
  });
  SceneManager::LoadScene("Scenario.DroneCraftPopup");
}

ORV_SCENARIO(DroneInfoPopup, "drone-info-popup", "the info popup of an equipped legendary drone at level 2") {
  ctx.prefs.SetString("loc_language", "en");
  SeedCollection();
  SceneManager::Register("Scenario.DroneInfoPopup", [](Scene&) {
    DronesHud();
    // The second argument is the callback through which the page enters its replace mode. It is
    // left empty here.
    drones::DronePopups::ShowInfo(drones::DroneSystem::Config()->Get("drone_legendary_3"), {});
  });
  SceneManager::LoadScene("Scenario.DroneInfoPopup");
}

ORV_SCENARIO(DroneUpgradePopup, "drone-upgrade-popup", "the upgrade popup of a rare drone at level 7 with three ores") {
  ctx.prefs.SetString("loc_language", "en");
  SeedCollection();
  SceneManager::Register("Scenario.DroneUpgradePopup", [](Scene&) {
    DronesHud();
    drones::DronePopups::ShowUpgrade(drones::DroneSystem::Config()->Get("drone_rare_2"));
  });
  SceneManager::LoadScene("Scenario.DroneUpgradePopup");
}

ORV_SCENARIO(DronesRun, "drones-run", "the run with three drones flying beside the ship and mining the planet") {
  ctx.prefs.SetString("loc_language", "en");
  SeedCollection();
  // Overrides the sector 12 that SeedCollection sets, so it must follow that call.
  run::SectorProgress::SetCurrent(1);
  // A laser a few dozen levels up, so the drones' share of its DPS breaks cells in a few strikes.
  PlayerData::Award(BigDouble(1e6));
  // Sixty tries, not a promise of sixty levels: the result is dropped, so a refused upgrade passes
  // silently.
  for (int i = 0; i < 60; ++i) PlayerData::TryUpgrade(AttackKind::Basic);
  SceneManager::LoadScene("GameplayScene");
}

}  // namespace orv

// The prestige screens' scenarios: the Prestige tab's page and the confirmation popup over the
// HUD, with points, revealed upgrades and enough credits this prestige for a prestige.
#include <memory>

#include "engine/core/scene.h"
#include "engine/ui/kit/kit.h"
#include "game/core/scenario.h"
#include "game/localization/localization.h"
#include "game/progression/prestige_catalogue.h"
#include "game/progression/prestige_system.h"
#include "game/progression/prestige_upgrades.h"
#include "game/progression/views/prestige_info_popup.h"
#include "game/progression/views/prestige_page.h"
#include "game/mining/sector_progress.h"
#include "game/seams/store_hooks.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"
#include "game/hud/hud_view.h"

namespace orv {

namespace {

// Puts the player in the state both scenarios show. It has to run before the scene loads, because
// the HUD and the page read this state while they are built.
void SeedPrestigeState() {
  // PrestigeSystem::Config takes a bare pointer, so this static keeps the config alive after the
  // function returns.
  static std::shared_ptr<const PrestigeConfig> config;
  config = ShippedPrestigeConfig(Loc::AssetDir());
  PrestigeSystem::Config = config.get();
  PrestigeUpgrades::Install();
  PlayerData::Award(BigDouble(2.5e6));
  PlayerData::AwardPrestige(1250, "scenario");
  for (int i = 0; i < 5; ++i) PlayerData::IncrementPrestigeUpgradeUnlockCount();
  // Together with the five unlocks above, upgrades 0 to 2 stand at levels 3, 2 and 1, while 3 and
  // 4 are revealed but not bought, so the list shows both sorts of row.
  const int levels[] = {3, 2, 1, 0, 0};
  for (int i = 0; i < 5; ++i) PlayerData::SetPrestigeUpgradeLevel(i, levels[i]);
  run::SectorProgress::SetCurrent(4);
}

// The prestige screens must join the tab list before BuildHud, since the list is moved into the
// options there and a later addition would not reach the HUD.
gameui::GameplayUI* PrestigeHud() {
  ui::kit::MakeMainCamera();
  gameui::GamePopupController::Create();
  std::vector<gameui::TabData> tabs = gameui::DefaultTabs();
  progression::InstallPrestigeScreens(tabs);
  gameui::HudViewOptions options;
  options.tabs = std::move(tabs);
  gameui::GameplayUI* hud = gameui::BuildHud(std::move(options));
  hud->Init(nullptr);
  return hud;
}

}  // namespace

ORV_SCENARIO(PrestigePageScenario, "prestige-page",
             "the Prestige tab's page: 1,250 points, five revealed upgrades, a prestige possible") {
  // Fixes the language, so the texts do not depend on a stored preference.
  ctx.prefs.SetString("loc_language", "en");
  SeedPrestigeState();
  SceneManager::Register("Scenario.PrestigePage", [](Scene&) {
    PrestigeHud()->TabBar->OpenTabByTabId(gameui::TabIds::Prestige);
  });
  // The name must match the registered one, as the scene is found by it.
  SceneManager::LoadScene("Scenario.PrestigePage");
}

ORV_SCENARIO(PrestigePopupScenario, "prestige-popup",
             "the prestige confirmation popup with the x2 pack owned and the x3 pack on offer") {
  ctx.prefs.SetString("loc_language", "en");
  SeedPrestigeState();
  PlayerData::GrantPrestigeBoost2();
  // A stand-in store: the price on the card, and a purchase that grants the pack at once.
  StoreFront::PriceOf = [](const std::string&) { return std::optional<StorePrice>(StorePrice{"$9.99", "USD"}); };
  // Any product other than the epic pack grants the x2 boost.
  StoreFront::Purchase = [](const std::string& product) {
    if (product == progression::PrestigeInfoPopup::kEpicPack) PlayerData::GrantPrestigeBoost3();
    else PlayerData::GrantPrestigeBoost2();
  };
  SceneManager::Register("Scenario.PrestigePopup", [](Scene&) {
    PrestigeHud()->TabBar->OpenTabByTabId(gameui::TabIds::Prestige);
    // Opened after the tab, so the popup lies over the Prestige page. PrestigeHud has created the
    // controller by then.
    gameui::GamePopupController::Instance()->Open(progression::PrestigeInfoPopup::Kind, {}, false,
                                                  gameui::HandOver(std::int32_t{0}));
  });
  SceneManager::LoadScene("Scenario.PrestigePopup");
}

}  // namespace orv

// The shop's scenarios: the Shop tab's page over the HUD with the store's prices, gems for one
// booster and the x2 booster running.
#include <memory>
#include <optional>

#include "engine/core/scene.h"
#include "engine/render/icon_sheet.h"
#include "engine/ui/kit/kit.h"
#include "game/core/scenario.h"
#include "game/drones/drone_omnium.h"
#include "game/drones/drone_system.h"
#include "game/localization/localization.h"
#include "game/monetisation/offer_kinds.h"
#include "game/monetisation/store_shop.h"
#include "game/monetisation/views/store_tab_page.h"
#include "game/satellites/satellite_config.h"
#include "game/satellites/satellite_system.h"
#include "game/seams/store_hooks.h"
#include "game/state/player_data.h"
#include "game/supernova/supernova_system.h"
#include "game/ui/game_popup_controller.h"
#include "game/hud/hud_view.h"

namespace orv {
namespace {

std::optional<StorePrice> ScenarioPrice(const std::string& product) {
  static const std::pair<const char*, const char*> prices[] = {
      {"brasko.lifetimeboost", "$9.99"}, {"brasko.noads", "$4.99"},          {"brasko.starterpack", "$2.99"},
      {"brasko.epicpack", "$14.99"},     {"brasko.smallchestoffer", "$4.99"}, {"brasko.largechestoffer", "$19.99"},
      {"brasko.gem1", "$0.99"},          {"brasko.gem2", "$1.99"},           {"brasko.gem3", "$4.99"},
      {"brasko.gem4", "$9.99"},          {"brasko.gem5", "$19.99"},          {"brasko.gem6", "$49.99"},
      {"brasko.darkmatterpack", "$9.99"}, {"brasko.epicdarkmatterpack", "$29.99"}, {"brasko.tournamentoffer", "$19.99"},
      {"brasko.tournamentoffer2", "$49.99"}, {"brasko.tournamentoffer3", "$99.99"}, {"brasko.satellitepacksmall", "$1.99"},
      {"brasko.satellitepackmedium", "$4.99"}, {"brasko.satellitepacklarge", "$9.99"}};
  for (const auto& [id, price] : prices)
    if (product == id) return StorePrice{price, "USD"};
  return std::nullopt;
}

void OpenStore(float scroll) {
  StoreFront::PriceOf = &ScenarioPrice;
  PlayerData::AwardGems(180, "scenario");
  PlayerData::GrantTimedCreditBoost(monetisation::StoreShop::Boost2.multiplier, 754, monetisation::StoreShop::Boost2.source);
  SceneManager::Register("Scenario.StorePage", [scroll](Scene&) {
    ui::kit::MakeMainCamera();
    gameui::GamePopupController::Create();
    std::vector<gameui::TabData> tabs = gameui::DefaultTabs();
    monetisation::InstallStoreScreens(tabs);
    gameui::HudViewOptions options;
    options.tabs = std::move(tabs);
    gameui::GameplayUI* hud = gameui::BuildHud(std::move(options));
    hud->Init(nullptr);
    hud->TabBar->OpenTabByTabId(gameui::TabIds::Shop);
    if (scroll < 1)
      if (auto* page = dynamic_cast<monetisation::StoreTabPage*>(hud->TabBar->CachedPage(gameui::TabIds::Shop)))
        page->ScrollTo(scroll);
  });
  SceneManager::LoadScene("Scenario.StorePage");
}

}  // namespace

ORV_SCENARIO(StorePageScenario, "store-page",
             "the Shop tab's page: store prices, 180 gems, the x2 booster running, no pack owned") {
  ctx.prefs.SetString("loc_language", "en");
  OpenStore(1);
}

ORV_SCENARIO(StorePageEndScenario, "store-page-end",
             "the Shop tab's page scrolled to its end: the boosters (x2 running, x5 too dear) and the gem packs") {
  ctx.prefs.SetString("loc_language", "en");
  OpenStore(0);
}

ORV_SCENARIO(StorePagePackScenario, "store-page-pack",
             "the Shop tab's page after two supernovas: the dark-matter pack's card with its dark matter paid at once") {
  ctx.prefs.SetString("loc_language", "en");
  static SupernovaConfig shipped;
  shipped.DarkMatterSpriteIndex = kIconDarkMatter;
  SupernovaSystem::Config = &shipped;
  SupernovaSystem::ShowEverything = [] { return true; };
  PlayerData::ApplySupernovaReset(640, 640);
  PlayerData::ApplySupernovaReset(1450, 1450);
  PlayerData::GrantLifetimeCreditBoost();
  OpenStore(1);
}

ORV_SCENARIO(StorePageToolsScenario, "store-page-tools",
             "the Shop tab's page near its end with the drones revealed: the two mining tools, 2 drill missiles owned") {
  ctx.prefs.SetString("loc_language", "en");
  drones::DroneOmnium::SetConfig(
      std::make_shared<const drones::DroneMiningConfig>(drones::LoadDroneMiningConfig(Loc::AssetDir())));
  PlayerData::SetOnboardingDronesRevealed();
  drones::DroneSystem::GrantToolBundle(0, 2, 0);
  OpenStore(0.25f);
}

ORV_SCENARIO(StorePageChestsScenario, "store-page-chests",
             "the Shop tab's page at its chests while the tournament runs: the tournament offer and its second tier, "
             "the day's free Small chest and the gem-priced chests with 180 gems") {
  ctx.prefs.SetString("loc_language", "en");
  static HookHandles held;
  held.Clear();
  held += monetisation::OfferHooks::TournamentOfferActive.Install([] { return true; });
  PlayerData::RaiseTournamentOfferClimb(1);
  OpenStore(0.5f);
}

ORV_SCENARIO(StorePageSatellitesScenario, "store-page-satellites",
             "the Shop tab's page at its end with the satellites unlocked: the gem packs and the three satellite currency packs") {
  ctx.prefs.SetString("loc_language", "en");
  satellites::SatelliteSystem::SetConfig(
      std::make_shared<const satellites::SatelliteConfig>(satellites::LoadSatelliteConfig(Loc::AssetDir())));
  satellites::SatelliteSystem::Installed.show_everything = [] { return true; };
  OpenStore(0);
}

}  // namespace orv

/*
 * Opens the Shop page in a scene of its own over known player state. The price lookup, the gems
 * and the running booster are set first, so they are in place when the page refreshes for the
 * first time. The registered scene then builds the camera, the popup controller, the tabs and the
 * HUD, and switches to the Shop tab.
 */
#include "game/monetisation/views/store_scenario_page.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/scene.h"
#include "engine/ui/kit/kit.h"
#include "game/monetisation/store_shop.h"
#include "game/monetisation/views/store_tab_page.h"
#include "game/seams/store_hooks.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"
#include "game/hud/hud_view.h"

namespace orv::monetisation {

namespace {

// Searches the table from the start; an id that is not listed gives no price rather than a zero
// one.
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

}  // namespace

void OpenStore(float scroll) {
  StoreFront::PriceOf = &ScenarioPrice;
  PlayerData::AwardGems(180, "scenario");
  PlayerData::GrantTimedCreditBoost(StoreShop::Boost2.multiplier, 754, StoreShop::Boost2.source);
  SceneManager::Register("Scenario.StorePage", [scroll](Scene&) {
    ui::kit::MakeMainCamera();
    gameui::GamePopupController::Create();
    std::vector<gameui::TabData> tabs = gameui::DefaultTabs();
    // The page has to be in the list before the list is moved into the HUD's options; `tabs` is
    // spent after that.
    InstallStoreScreens(tabs);
    gameui::HudViewOptions options;
    options.tabs = std::move(tabs);
    gameui::GameplayUI* hud = gameui::BuildHud(std::move(options));
    hud->Init(nullptr);
    hud->TabBar->OpenTabByTabId(gameui::TabIds::Shop);
    // At 1 the page is left where it opens, at the top. Any lower value is only stored by
    // ScrollTo, and the page's Update applies it once the list has been laid out.
    if (scroll < 1)
      if (auto* page = dynamic_cast<StoreTabPage*>(hud->TabBar->CachedPage(gameui::TabIds::Shop)))
        page->ScrollTo(scroll);
  });
  SceneManager::LoadScene("Scenario.StorePage");
}

}  // namespace orv::monetisation

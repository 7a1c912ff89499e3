// The boost ads' scenarios over the HUD: the boost button with 12 minutes of x2 left, and the ad
// break's countdown before an interstitial.
#include "engine/core/scene.h"
#include "engine/ui/kit/kit.h"
#include "game/core/scenario.h"
#include "game/localization/localization.h"
#include "game/monetisation/views/ad_break_popup.h"
#include "game/monetisation/views/ad_info_popup.h"
#include "game/monetisation/views/boost_ad_button_ui.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"
#include "game/hud/hud_view.h"

namespace orv {
namespace {

// The stage the scenarios share. The popup controller is created before the HUD and before any
// scenario shows a popup, and the boost button goes on last because it is placed from the HUD's
// own rect.
gameui::GameplayUI* BoostHud() {
  ui::kit::MakeMainCamera();
  gameui::GamePopupController::Create();
  gameui::HudViewOptions options;
  options.tabs = gameui::DefaultTabs();
  gameui::GameplayUI* hud = gameui::BuildHud(std::move(options));
  hud->Init(nullptr);
  monetisation::BoostAdButtonUI::BuildOnHud(hud->gameObject());
  return hud;
}

}  // namespace

ORV_SCENARIO(BoostButtonScenario, "boost-button", "the HUD's boost button mid-boost: x2 speed with 12 min 30 s left") {
  ctx.prefs.SetString("loc_language", "en");
  // 750 s is the 12 min 30 s of the description, and it stays below the 1500 s passed as the
  // limit. It is granted before the scene loads, so the button's first draw finds the boost
  // running.
  PlayerData::GrantTimedCreditBoostStacking(2.0f, 750, 1500, "ad", 0);
  SceneManager::Register("Scenario.BoostButton", [](Scene&) { BoostHud(); });
  SceneManager::LoadScene("Scenario.BoostButton");
}

ORV_SCENARIO(AdBreakScenario, "ad-break", "the ad break's countdown before an interstitial, 2 s") {
  ctx.prefs.SetString("loc_language", "en");
  SceneManager::Register("Scenario.AdBreak", [](Scene&) {
    BoostHud();
    // The callback is empty, so no interstitial follows the countdown here.
    monetisation::AdBreakPopup::Show(2.0f, [] {});
  });
  SceneManager::LoadScene("Scenario.AdBreak");
}

ORV_SCENARIO(AdInfoScenario, "ad-info", "the ad ladder's confirmation in the ad-ROAS mode after 11 watches: x3.1, then x3.2") {
  ctx.prefs.SetString("loc_language", "en");
  // The ladder is a static object, so these watches add to the count it already holds; the rungs
  // in the description hold for a count of 11 and must change with the loop.
  for (int i = 0; i < 11; ++i) monetisation::AdMultiplierLadder::CreditBoost.RegisterWatch();
  SceneManager::Register("Scenario.AdInfo", [](Scene&) {
    BoostHud();
    monetisation::AdInfoPopup::Show(AdLadderKind::CreditBoost, [](float) {}, 2.0f, 5);
  });
  SceneManager::LoadScene("Scenario.AdInfo");
}

}  // namespace orv

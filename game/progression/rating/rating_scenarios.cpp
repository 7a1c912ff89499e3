// The rating prompt's scenario: the five-star popup as the queue opens it over a plain HUD.
#include "engine/core/scene.h"
#include "engine/ui/kit/kit.h"
#include "game/core/scenario.h"
#include "game/progression/rating/rate_us_popup.h"
#include "game/progression/rating/rate_us_prompt.h"
#include "game/ui/game_popup_controller.h"

namespace orv {

ORV_SCENARIO(RateUs, "rate-us", "the store-rating popup with all five stars lit, opened by the popup queue") {
  ctx.prefs.SetString("loc_language", "en");
  SceneManager::Register("Scenario.RateUs", [](Scene&) {
    ui::kit::MakeMainCamera();
    ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud);
  });
  SceneManager::LoadScene("Scenario.RateUs");
  auto* popups = gameui::GamePopupController::Create();
  progression::RateUsPrompt::Install(popups);
  // Queued as the triggers queue it: it opens after its 2 s delay.
  popups->ShowRateUsPopup({}, {});
}

}  // namespace orv

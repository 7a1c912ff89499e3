// The popup subsystem's scenarios: a yes/no dialog over the HUD layer, and a warning toast.
#include "engine/core/scene.h"
#include "engine/platform/log.h"
#include "engine/ui/kit/kit.h"
#include "game/core/scenario.h"
#include "game/localization/localization.h"
#include "game/ui/game_popup_controller.h"

namespace orv {

namespace {
// Something for the dialog to cover: a HUD strip with a credits readout.
void BuildBackdropHud() {
  namespace kit = ui::kit;
  ui::Canvas* hud = kit::MakeCanvas(kit::CanvasPreset::Hud);
  // Anchored across the full top edge, so the -40 comes off the parent's width: 20 units stay free
  // on each side and 20 above, with a height of 120.
  auto bar = kit::Panel(hud, "TopBar").Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-40, 120).Pos(0, -20);
  // A fixed text, so the readout needs no player data.
  kit::Label(bar, kit::SpriteTag(kIconCredits) + " 12,480", kit::TextStyle::Number)
      .Fill(ui::Padding{32, 32, 0, 0})
      .Align(ui::HAlign::Left)
      .Color(kit::Theme::Current().palette.credits);
}
}  // namespace

ORV_SCENARIO(ConfirmDialog, "confirm-dialog", "a yes/no dialog opened through the popup factory over the HUD") {
  // The name given here must match the one passed to LoadScene below, and the registration has to
  // come first.
  SceneManager::Register("Scenario.ConfirmDialog", [](Scene&) {
    ui::kit::MakeMainCamera();
    BuildBackdropHud();
  });
  SceneManager::LoadScene("Scenario.ConfirmDialog");
  gameui::GamePopupController* popups = gameui::GamePopupController::Create();
  popups->ShowConfirmPopup(Loc::Get("Popups.Confirm.Title"), Loc::Get("Popups.Confirm.LeaveEventBody"),
                           Loc::Get("Common.OK"), Loc::Get("Common.Cancel"), [](bool yes) {
                             // The answer is only logged, as "dialog answered yes" or "dialog
                             // answered no"; nothing else in the scenario depends on it.
                             log::Info("Scenario", std::string("dialog answered ") + (yes ? "yes" : "no"));
                           });
}

ORV_SCENARIO(WarningToast, "warning-toast", "the warning toast sliding in over the HUD") {
  SceneManager::Register("Scenario.WarningToast", [](Scene&) {
    ui::kit::MakeMainCamera();
    BuildBackdropHud();
  });
  SceneManager::LoadScene("Scenario.WarningToast");
  // The toast is given just its text and no callback, so the scenario ends with this call.
  gameui::GamePopupController::Create()->ShowWarning(Loc::Get("Messages.NotEnoughCredits"));
}

}  // namespace orv

// The online screens' scenarios: the conflict question and the nickname form over a HUD strip.
#include "engine/core/scene.h"
#include "engine/ui/kit/kit.h"
#include "game/core/scenario.h"
#include "game/localization/localization.h"
#include "game/online/views/cloud_save_conflict_popup.h"
#include "game/online/views/country_flag_controller.h"
#include "game/online/views/nickname_popup.h"
#include "game/online/views/online_popups.h"
#include "game/ui/game_popup_controller.h"

namespace orv {

namespace {
// The anchors stretch the panel across the canvas, so the width of -40 leaves 20 units free on
// either side; it hangs 20 below the top edge.
void BuildStrip() {
  namespace kit = ui::kit;
  ui::Canvas* hud = kit::MakeCanvas(kit::CanvasPreset::Hud);
  kit::Panel(hud, "TopBar").Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-40, 120).Pos(0, -20);
}

// The controller is created after the scene is loaded and gets its templates before it is
// returned, so callers can open a popup straight away.
gameui::GamePopupController* OpenScene(const char* name) {
  SceneManager::Register(name, [](Scene&) {
    ui::kit::MakeMainCamera();
    BuildStrip();
  });
  SceneManager::LoadScene(name);
  auto* popups = gameui::GamePopupController::Create();
  online::InstallOnlinePopups();
  return popups;
}
}  // namespace

ORV_SCENARIO(CloudConflict, "cloud-conflict", "the cloud-save conflict question with both saves described") {
  auto* popups = OpenScene("Scenario.CloudConflict");
  online::ConflictSides sides;
  // The nickname holds markup on purpose of display: the popup has to show the tags as plain text.
  sides.local = {12, 7, 12, 140, 150, 2, 36000, 1250, false, "<b>Star</b> Miner"};
  sides.local_saved_ms = 0;
  sides.cloud = {14, 3, 14, 171, 190, 3, 52000, 980, true, "Star Miner"};
  sides.cloud_saved_ms = 1;
  popups->Open(online::kCloudSaveConflictPopup, {}, false,
                   [sides](gameui::Popup& p) {
                     // The reference cast throws if another popup type sits under this id. The age
                     // stub ignores its argument, so both sides show the same age whatever their
                     // saved times are.
                     dynamic_cast<online::CloudSaveConflictPopup&>(p).SetData(
                         sides, [](std::int64_t) { return Loc::Get("Popups.Account.Ago", Loc::Duration(3 * 3600.0, 1)); },
                         [](online::ConflictChoice) {}, [] {});
                   });
}

ORV_SCENARIO(AccountSignUp, "account", "the account form in sign-up mode") {
  OpenScene("Scenario.Account");
  // The form gets a null account, so this shows its layout without any account flow behind it.
  online::ShowAccountPopup(nullptr, false, "", {});
}

ORV_SCENARIO(AccountSignIn, "account-sign-in", "the account form in sign-in mode, e-mail filled in") {
  OpenScene("Scenario.AccountSignIn");
  online::ShowAccountPopup(nullptr, true, "pilot@example.com", {});
}

ORV_SCENARIO(NicknameForm, "nickname", "the nickname form") {
  auto* popups = OpenScene("Scenario.Nickname");
  // No Submit hook is set here; without one, an accepted name goes to the local user record and
  // the form closes.
  popups->Open(online::kNicknamePopup, {}, false);
}

ORV_SCENARIO(CountryFlags, "flags", "every drawn country flag with its code, and the unknown flag") {
  // Needs no popup controller, so it registers its own scene instead of using OpenScene.
  SceneManager::Register("Scenario.Flags", [](Scene&) {
    namespace kit = ui::kit;
    ui::kit::MakeMainCamera();
    ui::Canvas* canvas = kit::MakeCanvas(kit::CanvasPreset::Hud);
    auto grid = kit::Grid(canvas, {150, 130}).Fill(24);
    auto flags = online::CountryFlagController::DrawnFlags();
    // Added last, so it ends the grid under its own name, "Unknown".
    flags.push_back(online::CountryFlagController::DrawnUnknownFlag());
    for (const auto& f : flags) {
      auto cell = kit::Column(grid, 4);
      // In a cell 130 high, the 80 of the flag and the gap of 4 leave 46 for the code below it.
      kit::Image(cell, f).Preferred(120, 80).PreserveAspect();
      kit::Label(cell, f->name, kit::TextStyle::Small);
    }
  });
  SceneManager::LoadScene("Scenario.Flags");
}

}  // namespace orv

// The tournament's screens over a scripted server inside a running window: the HUD button with its
// timer and badge, the join popup, the board of 100 members (the player 37th, pinned below the top
// ten; a name written as markup shown as it is), the claim popup of a finished window and the
// reward table of the player's league.
#include <memory>

#include "engine/core/scene.h"
#include "engine/ui/kit/kit.h"
#include "game/core/scenario.h"
#include "game/events/framework/views/event_button_ui.h"
#include "game/events/framework/views/event_popups.h"
#include "game/events/tournament/screens/tournament_demo.h"
#include "game/events/tournament/screens/tournament_screens.h"
#include "game/localization/localization.h"
#include "game/ui/game_popup_controller.h"

namespace orv::events {
namespace {

namespace kit = ui::kit;

// Kept past the process's static destruction on purpose: the demo's system unregisters from the
// registry of modes and its records from the save scheduler, both gone by then.
std::unique_ptr<TournamentDemo>& Demo() {
  static auto* demo = new std::unique_ptr<TournamentDemo>();
  return *demo;
}

// A starfield-dark scene with the HUD's icon column holding the tournament button.
void OpenScene(const char* name, TournamentDemo::Options options, std::function<void()> then) {
  Demo().reset();
  Demo() = std::make_unique<TournamentDemo>(options);
  SceneManager::Register(name, [](Scene&) {
    kit::MakeMainCamera();
    ui::Canvas* hud = kit::MakeCanvas(kit::CanvasPreset::Hud);
    auto column = kit::Column(hud, 16).Anchor({1, 1}).Size(88, 400).Pos(-24, -180);
    column.ControlSize(false, false).Expand(false, false);
    BuildEventButton(column, EventModeId::Tournament);
  });
  SceneManager::LoadScene(name);
  TournamentScreens::Install(Demo()->tournament(), gameui::GamePopupController::Create());
  if (then) then();
}

}  // namespace

ORV_SCENARIO(TournamentButton, "tournament-button", "the tournament's HUD button: the running window's timer and the badge of a window not seen yet") {
  ctx.prefs.SetString("loc_language", "en");
  OpenScene("Scenario.TournamentButton", {.own_rank = 0}, nullptr);
}

ORV_SCENARIO(TournamentJoin, "tournament-join", "the tournament's join popup in the Silver league while a window runs") {
  ctx.prefs.SetString("loc_language", "en");
  OpenScene("Scenario.TournamentJoin", {.own_rank = 0},
            [] { EventPopups::Open(EventModeId::Tournament, EventPopupRole::Join, {}); });
}

ORV_SCENARIO(TournamentBoard, "tournament-board", "the tournament board: 100 members, the promotion and relegation lines, the player 37th pinned, a markup name shown plainly") {
  ctx.prefs.SetString("loc_language", "en");
  OpenScene("Scenario.TournamentBoard", {.own_rank = 37},
            [] { EventPopups::Open(EventModeId::Tournament, EventPopupRole::Board, {}); });
}

ORV_SCENARIO(TournamentBoardTop, "tournament-board-top", "the tournament board with the player 4th, inside the top ten") {
  ctx.prefs.SetString("loc_language", "en");
  OpenScene("Scenario.TournamentBoardTop", {.own_rank = 4},
            [] { EventPopups::Open(EventModeId::Tournament, EventPopupRole::Board, {}); });
}

ORV_SCENARIO(TournamentBoardUnscored, "tournament-board-unscored", "the tournament board of a high league (12) near the window's start: 20 members, the last 8 without a score shown \"-\" below the relegation line") {
  ctx.prefs.SetString("loc_language", "en");
  OpenScene("Scenario.TournamentBoardUnscored", {.members = 20, .own_rank = 5, .league = 12, .unscored = 8},
            [] { EventPopups::Open(EventModeId::Tournament, EventPopupRole::Board, {}); });
}

ORV_SCENARIO(TournamentClaim, "tournament-claim", "the claim popup of a finished tournament: 3rd, promoted to Gold, 400 gems and a tournament chest") {
  ctx.prefs.SetString("loc_language", "en");
  OpenScene("Scenario.TournamentClaim", {.own_rank = 0, .result_owed = true},
            [] { EventPopups::OpenClaim(EventModeId::Tournament, Demo()->Result(), false, {}); });
}

ORV_SCENARIO(TournamentRewards, "tournament-rewards", "the tournament's reward table of the Silver league, with the league steps") {
  ctx.prefs.SetString("loc_language", "en");
  OpenScene("Scenario.TournamentRewards", {.own_rank = 0},
            [] { EventPopups::Open(EventModeId::Tournament, EventPopupRole::Rewards, {}, false, 2); });
}

}  // namespace orv::events

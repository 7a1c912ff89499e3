// The board of a full bucket (100 members) fetched and drawn: the answer's text read through the
// functions client and the wire reader, applied to the event system, the board popup's rows bound
// and the canvas rebuilt. Two boards alternate so every round changes every score shown.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/anim/tween.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/platform/prefs.h"
#include "engine/ui/canvas.h"
#include "game/events/framework/views/event_board_popup.h"
#include "game/events/tournament/screens/tournament_demo.h"
#include "game/events/tournament/screens/tournament_screens.h"
#include "game/ui/game_popup_controller.h"

namespace orv::events {
namespace {

void BM_BoardOf100FetchedAndDrawn(benchmark::State& state) {
  SetPrefs(std::make_unique<MemoryPreferenceStore>());
  Engine::Reset();
  Input::SetScreenSize(720, 1280);
  gameui::GamePopupController* popups = gameui::GamePopupController::Create();
  FixedStepDriver driver(1.0 / 60.0);
  auto demo = std::make_unique<TournamentDemo>(TournamentDemo::Options{.members = 100, .own_rank = 37});
  TournamentScreens::Install(demo->tournament(), popups);
  EventPopups::Open(EventModeId::Tournament, EventPopupRole::Board, {});
  driver.RunFrames(2);
  EventBoardPopup* board = nullptr;
  for (gameui::Popup* p : popups->OpenPopups())
    if (auto* b = dynamic_cast<EventBoardPopup*>(p)) board = b;
  if (!board) {
    state.SkipWithError("the board did not open");
    return;
  }
  ui::Canvas::ForceUpdateCanvases();
  bool up = true;
  for (auto _ : state) {
    state.PauseTiming();
    demo->ScaleScores(up ? 1.5 : 1 / 1.5);
    up = !up;
    state.ResumeTiming();
    board->Pull();  // answered at once by the scripted server: read, applied, rows bound
    ui::Canvas::ForceUpdateCanvases();
    benchmark::DoNotOptimize(board->Shown().rows.size());
  }
  state.counters["requests"] = demo->Requests();
  popups->CloseAllPopups({});
  driver.RunFrames(1);
  demo.reset();
  anim::Tweens::Clear();
  Engine::Reset();
}
BENCHMARK(BM_BoardOf100FetchedAndDrawn)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orv::events

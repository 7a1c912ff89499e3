// The popup stack's costs: the per-frame pump with an empty queue (what every frame pays), the
// pump with many entries waiting behind an open popup, and a confirm dialog opened through the
// factory and closed again (build, hand-over, push, layout, close).
#include <benchmark/benchmark.h>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "game/ui/game_popup_controller.h"

namespace orv::gameui {
namespace {

GamePopupController* Fresh() {
  Engine::Reset();
  Input::SetScreenSize(720, 1280);
  return GamePopupController::Create();
}

void BM_PumpEmptyQueue(benchmark::State& state) {
  GamePopupController* popups = Fresh();
  for (auto _ : state) popups->Update();
  Engine::Reset();
}
BENCHMARK(BM_PumpEmptyQueue);

void BM_PumpWaitingEntries(benchmark::State& state) {
  GamePopupController* popups = Fresh();
  popups->ShowConfirmPopup("Leave?", "", "Leave", "Stay", {});  // the screen is taken
  for (int i = 0; i < state.range(0); ++i) popups->EnqueuePopup([] {}, static_cast<float>(i % 7), i % 3);
  for (auto _ : state) popups->Update();
  Engine::Reset();
}
BENCHMARK(BM_PumpWaitingEntries)->Arg(16)->Arg(256);

void BM_ConfirmOpenAndClose(benchmark::State& state) {
  GamePopupController* popups = Fresh();
  FixedStepDriver driver(1.0 / 60.0);
  popups->ShowConfirmPopup("Leave the event?", "Your progress is saved.", "Leave", "Stay", {});  // warm glyphs
  ui::Canvas::ForceUpdateCanvases();
  popups->CloseAllPopups({});
  driver.RunFrames(1);
  for (auto _ : state) {
    popups->ShowConfirmPopup("Leave the event?", "Your progress is saved.", "Leave", "Stay", {});
    ui::Canvas::ForceUpdateCanvases();
    popups->CloseActivePopup(true, {});
    state.PauseTiming();
    driver.RunFrames(1);  // the end of frame deletes the closed dialog
    state.ResumeTiming();
  }
  Engine::Reset();
}
BENCHMARK(BM_ConfirmOpenAndClose);

}  // namespace
}  // namespace orv::gameui

// The gameplay HUD of a running game with every readout changing each frame: credits, energy and
// gems move, a cell breaks, a gem hold comes and goes and a credit count-up runs. Measured is the
// engine's own CPU per frame: the frame's updates plus the HUD canvas recorded into a
// DrawRecorder (layout, text, meshes, batching; no GL).
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/platform/prefs.h"
#include "engine/platform/random.h"
#include "engine/render/draw_recorder.h"
#include "engine/ui/canvas_draw.h"
#include "engine/ui/font.h"
#include "game/mining/mining_grid.h"
#include "game/mining/planet_generator.h"
#include "game/state/player_data.h"
#include "game/hud/hud_view.h"

namespace orv::gameui {
namespace {

std::unique_ptr<run::MiningGrid> Planet(int size) {
  auto g = std::make_unique<run::MiningGrid>(size);
  std::vector<double> hp(static_cast<std::size_t>(size * size), 1e9);
  SubtractiveRandom rng(5);
  g->Generate(&hp, run::BlockKindRoller(0, 0, 0), rng);
  return g;
}

void BM_HudAllReadoutsChanging(benchmark::State& state) {
  SetPrefs(std::make_unique<MemoryPreferenceStore>());
  PlayerData::DropCache();
  Engine::Reset();
  Input::SetScreenSize(720, 1280);
  ui::fonts::EnsureSystemFonts();
  GameplayUI* hud = BuildHud();
  hud->Init(nullptr);
  auto grid = Planet(128);
  hud->OnPlanetBuilt(grid.get());
  PlayerData::GrantStartingCredits(BigDouble(1e6));
  FixedStepDriver driver(1.0 / 60.0);
  DrawRecorder rec;
  Camera* overlay = ui::detail::OverlayCamera(true);
  driver.RunFrames(2);
  rec.RecordCamera(*overlay);
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    PlayerData::Award(BigDouble(1234.5 * frame));
    if (frame % 2) PlayerData::AwardEnergy(1);
    else PlayerData::TrySpendEnergy(1);
    PlayerData::AwardGems(1, "bench");
    if (frame % 30 == 0) hud->HoldGems(5);
    if (frame % 30 == 15) hud->ReleaseGems(5);
    if (frame % 90 == 0) {
      hud->HoldCredits(BigDouble(5e5));
      hud->ReleaseCreditsAnimated();
    }
    grid->ForceDestroy(frame % 128, (frame / 128) % 128);
    driver.RunFrames(1);
    rec.RecordCamera(*overlay);
    benchmark::DoNotOptimize(rec.Vertices().data());
  }
  state.counters["draw_calls"] = rec.DrawCalls();
  state.counters["vertices"] = rec.VertexCount();
  Engine::Reset();
  PlayerData::DropCache();
}
BENCHMARK(BM_HudAllReadoutsChanging)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orv::gameui

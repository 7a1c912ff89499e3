// One simulation frame of the asteroid field with the full fleet (three ships, nine slots) firing
// all ten weapon kinds: the fleet's orbit, the ships' steering and targeting, every weapon's
// cooldown, shots and damage over time into the grid, the cells paid through the run's economy and
// the weapon statistics flushed. Budget: 0.3 ms p50 per frame (release).
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "engine/platform/random.h"
#include "game/events/asteroid/asteroid_field.h"
#include "game/events/asteroid/asteroid_fleet.h"
#include "game/events/asteroid/asteroid_run.h"
#include "game/events/asteroid/asteroid_ship.h"
#include "game/state/balance.h"
#include "game/state/save_scheduler.h"

namespace orv::events {
namespace {

struct Scene {
  explicit Scene(double field_hp) {
    log::SetEnabled(false);
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    EngineRandom::InitState(7);
    Balance::ResetToDefaults();
    AsteroidEventConfigData d;
    d.Fields[5].TotalHp = field_hp;  // Psyche: 3419 cells, metal veins
    config = AsteroidEventConfig(d);
    state = std::make_unique<AsteroidState>();
    AsteroidWindowInfo w{.active_key = [] { return std::string("bench"); },
                         .joined = [] { return true; },
                         .now_ms = [this] { return static_cast<std::int64_t>(now * 1000); }};
    run = std::make_unique<AsteroidRun>(&config, *state, w, AsteroidGrants{});
    state->EnsureRunFor("bench", &config, false);
    state->Run().Field = 6;
    for (std::int32_t s = 0; s < 3; ++s) state->SetShipSlots(s, 3);
    // Every weapon owned, the slotted ones spread over the three ships.
    for (std::int32_t w = 1; w < 10; ++w) state->OwnWeapon(w, w + 1, (w - 1) % 3);
    for (std::int32_t w = 0; w < 10; ++w) state->SetWeaponLevel(w, 25, 0);
    run->upgrades.Invalidate();
    Build();
  }
  void Build() {
    fleet.reset();
    field = std::make_unique<AsteroidField>(*run, state->Field());
    field->ViewCells = {static_cast<float>(field->Rect().x), static_cast<float>(field->Rect().y),
                        static_cast<float>(field->Rect().width), static_cast<float>(field->Rect().height)};
    fleet = std::make_unique<AsteroidFleet>(*run, run::PlayerShip{});
    fleet->SetField(field.get());
  }
  void Frame() {
    now += kDt;
    fleet->Update(kDt);
    run->stats.Flush();
    SaveScheduler::Tick();
  }
  static constexpr float kDt = 1.0f / 60;
  AsteroidEventConfig config;
  std::unique_ptr<AsteroidState> state;
  std::unique_ptr<AsteroidRun> run;
  std::unique_ptr<AsteroidField> field;
  std::unique_ptr<AsteroidFleet> fleet;
  double now = 0;
};

void Frame(benchmark::State& st, double field_hp) {
  Scene s(field_hp);
  for (int i = 0; i < 900; ++i) s.Frame();  // the fleet at work on the rocks
  const std::int32_t solid0 = s.field->SolidCount();
  std::int64_t frames = 0;
  for (auto _ : st) {
    if (s.field->SolidCount() < 200) {
      st.PauseTiming();
      s.Build();
      for (int i = 0; i < 900; ++i) s.Frame();
      st.ResumeTiming();
    }
    s.Frame();
    ++frames;
  }
  st.counters["cells_broken_per_frame"] =
      static_cast<double>(std::max(0, solid0 - s.field->SolidCount())) / static_cast<double>(std::max<std::int64_t>(1, frames));
}

// Cells that take many shots: every weapon's shot and damage over time, few breaks.
void BM_AsteroidFrame_Hard(benchmark::State& st) { Frame(st, 1e15); }
// Cells that break under most hits: payouts, rock counts and retargeting every frame.
void BM_AsteroidFrame_Breaking(benchmark::State& st) { Frame(st, 2e5); }

BENCHMARK(BM_AsteroidFrame_Hard)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_AsteroidFrame_Breaking)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace orv::events

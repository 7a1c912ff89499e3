// The quests popup open over a mining run: every frame a metric moves, so the popup re-binds its
// shown rows, the bonus row and the tab badges, and the HUD button tests its badge. Measured is
// the frame's updates plus the popup canvas recorded into a DrawRecorder (no GL).
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/platform/prefs.h"
#include "engine/render/draw_recorder.h"
#include "engine/ui/canvas_draw.h"
#include "engine/ui/font.h"
#include "engine/ui/kit/kit.h"
#include "game/localization/localization.h"
#include "game/progression/quests/daily_quest_popup.h"
#include "game/progression/quests/quest_system.h"
#include "game/state/metrics.h"
#include "game/state/player_data.h"

namespace orv::progression {
namespace {

void BM_OpenPopupWhileMining(benchmark::State& state) {
  SetPrefs(std::make_unique<MemoryPreferenceStore>());
  PlayerData::DropCache();
  Metrics::DropCache();
  QuestSystem::ResetForTests();
  Engine::Reset();
  Input::SetScreenSize(720, 1280);
  ui::fonts::EnsureSystemFonts();
  QuestSystem::Configure(LoadQuestConfig(Loc::AssetDir()));
  QuestSystem::AchievementsEnabled = true;
  QuestSystem::NotePlayed();
  ui::Canvas* hud = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud);
  BuildDailyQuestButton(hud->transform());
  ui::Canvas* layer = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Popup);
  GameObject* go = DailyQuestPopup::MakeTemplate()();
  go->transform()->SetParent(layer->transform(), false);
  go->GetComponent<DailyQuestPopup>()->Init({});
  FixedStepDriver driver(1.0 / 60.0);
  DrawRecorder rec;
  Camera* overlay = ui::detail::OverlayCamera(true);
  // Warm up: the glyphs of every number the rows show get rasterised once.
  for (int i = 0; i < 120; ++i) {
    Metrics::Add("today_blocks_destroyed", 1);
    Metrics::Tick();
    driver.RunFrames(1);
    rec.RecordCamera(*overlay);
  }
  for (auto _ : state) {
    Metrics::Add("today_blocks_destroyed", 1);
    Metrics::Add("lifetime_blocks_destroyed", 1);
    Metrics::Add("today_damage_dealt", 37);
    Metrics::Tick();
    driver.RunFrames(1);
    rec.RecordCamera(*overlay);
    benchmark::DoNotOptimize(rec.Vertices().data());
  }
  state.counters["draw_calls"] = rec.DrawCalls();
  Engine::Reset();
  QuestSystem::ResetForTests();
  Metrics::DropCache();
  PlayerData::DropCache();
}
BENCHMARK(BM_OpenPopupWhileMining)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orv::progression

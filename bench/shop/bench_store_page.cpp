// The Shop tab's page over the HUD while the player scrolls it: the list moves every frame, the
// x2 booster's countdown runs. Measured is the engine's own CPU per frame: the frame's updates
// plus the HUD canvas recorded into a DrawRecorder (layout, text, meshes, batching; no GL).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/platform/prefs.h"
#include "engine/render/draw_recorder.h"
#include "engine/ui/canvas_draw.h"
#include "engine/ui/font.h"
#include "game/monetisation/views/store_tab_page.h"
#include "game/seams/store_hooks.h"
#include "game/state/player_data.h"
#include "game/hud/hud_view.h"

namespace orv::monetisation {
namespace {

void BM_StorePageScrolling(benchmark::State& state) {
  SetPrefs(std::make_unique<MemoryPreferenceStore>());
  PlayerData::DropCache();
  Engine::Reset();
  Input::SetScreenSize(720, 1280);
  ui::fonts::EnsureSystemFonts();
  StoreFront::PriceOf = [](const std::string&) { return std::optional<StorePrice>(StorePrice{"$4.99", "USD"}); };
  PlayerData::AwardGems(180, "bench");
  PlayerData::GrantTimedCreditBoost(2.0f, 3600, "gem_boost_2");
  std::vector<gameui::TabData> tabs = gameui::DefaultTabs();
  InstallStoreScreens(tabs);
  gameui::HudViewOptions options;
  options.tabs = std::move(tabs);
  gameui::GameplayUI* hud = gameui::BuildHud(std::move(options));
  hud->Init(nullptr);
  hud->TabBar->OpenTabByTabId(gameui::TabIds::Shop);
  auto* page = dynamic_cast<StoreTabPage*>(hud->TabBar->CachedPage(gameui::TabIds::Shop));
  FixedStepDriver driver(1.0 / 60.0);
  DrawRecorder rec;
  Camera* overlay = ui::detail::OverlayCamera(true);
  driver.RunFrames(3);
  rec.RecordCamera(*overlay);
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    if (page && page->List) page->List->setVerticalNormalizedPosition(0.5f + 0.5f * std::sin(frame * 0.05f));
    driver.RunFrames(1);
    rec.RecordCamera(*overlay);
    benchmark::DoNotOptimize(rec.Vertices().data());
  }
  state.counters["draw_calls"] = rec.DrawCalls();
  state.counters["vertices"] = rec.VertexCount();
  StoreFront::PriceOf = {};
  Engine::Reset();
  PlayerData::DropCache();
}
BENCHMARK(BM_StorePageScrolling)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orv::monetisation

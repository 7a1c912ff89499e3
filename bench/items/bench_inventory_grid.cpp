// The Inventory tab's grid with 500 owned items, scrolled a little every frame as a finger would:
// the frame's updates (recycled rows re-placed and re-bound as they leave the view) plus the
// page's canvas recorded into a DrawRecorder (layout, text, meshes, batching; no GL).
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/platform/prefs.h"
#include "engine/platform/random.h"
#include "engine/render/draw_recorder.h"
#include "engine/ui/canvas_draw.h"
#include "engine/ui/font.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/scroll_view.h"
#include "game/items/item_catalog.h"
#include "game/items/views/inventory_page.h"
#include "game/items/views/virtual_inventory_grid.h"
#include "game/state/player_data.h"

namespace orv::items {
namespace {

void BM_InventoryGridScrolling500(benchmark::State& state) {
  SetPrefs(std::make_unique<MemoryPreferenceStore>());
  PlayerData::DropCache();
  Engine::Reset();
  Input::SetScreenSize(720, 1280);
  ui::fonts::EnsureSystemFonts();
  ItemCatalog catalog;
  const char* shapes[] = {"hull", "reactor", "thruster"};
  for (int r = 0; r < 5; ++r)
    for (int k = 0; k < 4; ++k)
      catalog.Add("hull_" + std::to_string(r) + "_" + std::to_string(k), InventoryItemType::Hull, static_cast<ItemRarity>(r))
          .Icon = shapes[k % 3];
  ItemCatalog::SetActive(&catalog);
  PlayerData::Batch([&] {
    for (int i = 0; i < 500; ++i)
      PlayerData::AddInventoryItem(InventoryItemModel{NewGuid(), catalog.AllItems[static_cast<std::size_t>(i % 20)]->Id, 1 + i % 50, 0});
  });
  ui::Canvas* canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud);
  GameObject* go = InventoryPage::Build();
  go->transform()->SetParent(canvas->transform(), false);
  auto* page = go->GetComponent<InventoryPage>();
  page->Init(nullptr);
  page->OnPageShown();
  ui::ScrollView* sv = page->Grid->gameObject()->GetComponent<ui::ScrollView>();
  FixedStepDriver driver(1.0 / 60.0);
  DrawRecorder rec;
  Camera* overlay = ui::detail::OverlayCamera(true);
  driver.RunFrames(2);
  rec.RecordCamera(*overlay);
  float y = 0, step = 37;  // about two rows a second up and down the whole list
  const float bottom = 125 * 156.0f;
  for (auto _ : state) {
    y += step;
    if (y > bottom || y < 0) step = -step;
    sv->content()->setAnchoredPosition({0, y});
    sv->onValueChanged.Emit({0, 1 - y / bottom});
    driver.RunFrames(1);
    rec.RecordCamera(*overlay);
    benchmark::DoNotOptimize(rec.Vertices().data());
  }
  state.counters["cards"] = page->Grid->CardsMade();
  state.counters["draw_calls"] = rec.DrawCalls();
  Engine::Reset();
  ItemCatalog::SetActive(nullptr);
  PlayerData::DropCache();
}
BENCHMARK(BM_InventoryGridScrolling500)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orv::items

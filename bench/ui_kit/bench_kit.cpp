// The screen kit's costs: building a popup with its first layout, copying a built tree (what a
// pool pays per new object) and packing images into the sprite atlas.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/render/sprite_atlas.h"
#include "engine/ui/kit/clone.h"
#include "tests/engine/ui_kit/sample_popup.h"

namespace orv::ui::kit {
namespace {

// Run at both ends of the popup benchmarks, so neither starts with objects another one left in the
// engine. The screen size is set again after each reset.
void Fresh() {
  Engine::Reset();
  Input::SetScreenSize(720, 1280);
}

void BM_BuildPopup(benchmark::State& state) {
  Fresh();
  testing::SamplePopup warm;
  testing::BuildSamplePopup(warm);  // sprites, icons and glyphs made once
  Canvas::ForceUpdateCanvases();
  for (auto _ : state) {
    auto popup = Popup(warm.layer, "Drill Upgrade", {600, 460});
    Label(popup.body(), "Drills dig " + SpriteTag(kIconEnergy) + " twice as fast for the next hour.").Wrap();
    Label(popup.body(), "Cost: " + SpriteTag(kIconCredits) + " 1,200", TextStyle::Number);
    Button(popup.buttons(), "Later", Accent::Action, ButtonKind::Secondary);
    Button(popup.buttons(), "Upgrade", Accent::Action);
    popup.Show();
    // Runs the layout inside the timed part, so the figure covers building and laying out
    // together.
    warm.layer->UpdateNow();
    // Destroying the popup is kept off the clock, and doing it each time stops the layer from
    // filling up with old popups.
    state.PauseTiming();
    DestroyImmediate(popup.object());
    state.ResumeTiming();
  }
  Fresh();
}
BENCHMARK(BM_BuildPopup)->Unit(benchmark::kMicrosecond);

void BM_ClonePopup(benchmark::State& state) {
  Fresh();
  testing::SamplePopup s;
  testing::BuildSamplePopup(s);
  // The source tree is laid out before the loop, so its first layout isn't charged to the first
  // copy.
  Canvas::ForceUpdateCanvases();
  for (auto _ : state) {
    GameObject* copy = CloneTree(s.popup.object(), s.layer->transform());
    benchmark::DoNotOptimize(copy);
    state.PauseTiming();
    DestroyImmediate(copy);
    state.ResumeTiming();
  }
  Fresh();
}
BENCHMARK(BM_ClonePopup)->Unit(benchmark::kMicrosecond);

void BM_AtlasPack64(benchmark::State& state) {
  std::vector<PixelImage> images;
  for (int i = 0; i < 64; ++i) {
    // Sides run from 16 to 63 pixels in a fixed, uneven order: image 7 is 17 by 45.
    const int w = 16 + (i * 7) % 48, h = 16 + (i * 11) % 48;
    images.push_back({w, h, std::vector<Color32>(static_cast<std::size_t>(w) * h, Color32(255, 255, 255, 255))});
  }
  for (auto _ : state) {
    // A new atlas per iteration means each pass packs into empty space; its construction is timed
    // too.
    SpriteAtlas atlas(1024, 2);
    for (int i = 0; i < 64; ++i) benchmark::DoNotOptimize(atlas.Add(std::to_string(i), images[i]));
  }
}
BENCHMARK(BM_AtlasPack64)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orv::ui::kit

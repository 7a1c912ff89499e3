// The widgets' hot paths: the recycled list scrolling (an engine frame plus the overlay recorded
// into a DrawRecorder, no GL) and the minimap's repaint as cells break, with its full repaint.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/platform/random.h"
#include "engine/render/draw_recorder.h"
#include "engine/ui/canvas_draw.h"
#include "engine/ui/font.h"
#include "engine/ui/kit/kit.h"
#include "game/mining/mining_grid.h"
#include "game/mining/planet_generator.h"
#include "game/hud/minimap_ui.h"
#include "game/ui/widgets/widget_showcase.h"

namespace orv::widgets {
namespace {

// The leaderboard screen with its list cut to 20 rows, scrolled back and forth a little each frame.
void BM_RecycledListScroll(benchmark::State& state) {
  Engine::Reset();
  Input::SetScreenSize(720, 1280);
  ui::fonts::EnsureSystemFonts();
  Showcase s = BuildToastShowcase(1e9f);
  VirtualScrollList* list = s.list.get();
  list->SetCount(20);
  auto* scroll = list->GetComponent<ui::ScrollView>();
  FixedStepDriver driver(1.0 / 60.0);
  driver.RunFrames(3);
  DrawRecorder rec;
  Camera* overlay = ui::detail::OverlayCamera(true);
  rec.RecordCamera(*overlay);
  float y = 0, step = 37;
  const float max_y = list->GetComponent<ui::ScrollView>()->content()->sizeDelta().y - 560;
  const int layouts0 = list->relayouts();
  std::int64_t frames = 0;
  for (auto _ : state) {
    y += step;
    if (y > max_y || y < 0) {
      step = -step;
      y += 2 * step;
    }
    scroll->content()->setAnchoredPosition({0, y});
    scroll->onValueChanged.Emit({0, 0});
    driver.RunFrames(1);
    rec.RecordCamera(*overlay);
    benchmark::DoNotOptimize(rec.Vertices().data());
    ++frames;
  }
  state.counters["rows"] = list->poolSize();
  state.counters["relayouts_per_frame"] = static_cast<double>(list->relayouts() - layouts0) / static_cast<double>(frames);
  state.counters["draw_calls"] = rec.DrawCalls();
  Engine::Reset();
}
BENCHMARK(BM_RecycledListScroll)->Unit(benchmark::kMicrosecond);

std::unique_ptr<run::MiningGrid> Disc(int size) {
  auto grid = std::make_unique<run::MiningGrid>(size);
  grid->Detached = true;
  std::vector<double> hp(static_cast<std::size_t>(size * size), 0.0);
  const float c = (size - 1) * 0.5f, r = size * 0.45f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      if ((x - c) * (x - c) + (y - c) * (y - c) <= r * r) hp[static_cast<std::size_t>(x + y * size)] = 10;
  SubtractiveRandom rng(3);
  grid->Generate(&hp, run::BlockKindRoller(0, 0, 0), rng);
  return grid;
}

// A 128 grid on the HUD's minimap; each frame a weapon's stamp breaks up to about `cells` cells and
// the map uploads their rectangle late in the frame.
void BM_MinimapBreakCells(benchmark::State& state) {
  Engine::Reset();
  Input::SetScreenSize(720, 1280);
  const int cells = static_cast<int>(state.range(0));
  ui::Canvas* canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud);
  auto frame = ui::kit::Rect(canvas).Size(220, 220);
  GameObject* img_go = ui::CreateUiObject("Map", frame.transform());
  auto* raw = img_go->AddComponent<ui::RawImage>();
  ui::RectTransform::On(img_go)->Stretch();
  auto* map = frame.object()->AddComponent<MinimapUI>();
  map->image = raw;
  map->shipMarker = ui::kit::Image(frame, ui::kit::Theme::Current().KnobSprite()).Size(16, 16).image();
  auto grid = Disc(128);
  map->SetPlanet(grid.get(), {});
  FixedStepDriver driver(1.0 / 60.0);
  driver.RunFrames(2);
  const int uploads0 = map->uploads();
  std::int64_t frames = 0;
  // Stamps of about `cells` cells at solid cells taken in a shuffled order, as weapons hit.
  const int radius = cells <= 1 ? 0 : (cells <= 16 ? 2 : 4);
  std::vector<int> order;
  std::size_t next = 0;
  auto reshuffle = [&] {
    order.clear();
    for (int i = 0; i < 128 * 128; ++i)
      if (grid->Hp(i) > 0) order.push_back(i);
    SubtractiveRandom rng(7);
    for (std::size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[static_cast<std::size_t>(rng.Next(static_cast<int>(i)))]);
    next = 0;
  };
  reshuffle();
  for (auto _ : state) {
    int broken = 0;
    while (broken == 0) {
      if (next >= order.size() || grid->SolidCount() < 200) {
        state.PauseTiming();
        grid = Disc(128);
        map->SetPlanet(grid.get(), {});
        reshuffle();
        state.ResumeTiming();
      }
      const int i = order[next++];
      broken = grid->StampCircle(i % 128, i / 128, radius, 1e9);
    }
    driver.RunFrames(1);
    ++frames;
  }
  state.counters["uploads_per_frame"] = static_cast<double>(map->uploads() - uploads0) / static_cast<double>(frames);
  state.counters["full_repaints"] = map->fullRepaints();
  Engine::Reset();
}
BENCHMARK(BM_MinimapBreakCells)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

// A new planet (or a grid changed behind the map's back): every pixel painted and sent.
void BM_MinimapFullRepaint(benchmark::State& state) {
  auto grid = Disc(static_cast<int>(state.range(0)));
  MinimapPainter p;
  p.Bind(*grid, {10, 20, 30, 255}, {0, 0, 0, 0});
  for (auto _ : state) {
    p.FullRepaint();
    benchmark::DoNotOptimize(p.pixels().data());
  }
}
BENCHMARK(BM_MinimapFullRepaint)->Arg(128)->Arg(256)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orv::widgets

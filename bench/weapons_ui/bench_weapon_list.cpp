// The main page's weapon list at scale: 20 weapon rows in the scroll list, scrolling every frame
// while two rows level up (their rows redraw through the level-up signal) and every row's cooldown
// fill moves. The engine's CPU per frame with the overlay recorded into a DrawRecorder (no GL).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/platform/prefs.h"
#include "engine/render/draw_recorder.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_draw.h"
#include "engine/ui/font.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/scroll_view.h"
#include "game/seams/progression_hooks.h"
#include "game/seams/run_hooks.h"
#include "game/state/player_data.h"
#include "game/weapons/ui/weapon_row_view.h"

namespace orv {
namespace {

namespace kit = ui::kit;

// The loops below index this with % 10, so its length and that number must change together.
constexpr AttackKind kMainKinds[] = {AttackKind::Basic,        AttackKind::RotatingStar, AttackKind::DrillLance,
                                     AttackKind::Mortar,       AttackKind::OrbitingSaw,  AttackKind::ChainArc,
                                     AttackKind::ScatterBurst, AttackKind::ShockwaveNova, AttackKind::TreeLightning,
                                     AttackKind::Shuriken};

void BM_WeaponListScrollWhileLevelling(benchmark::State& state) {
  Engine::Reset();
  Input::SetScreenSize(720, 1280);
  ui::fonts::EnsureSystemFonts();
  // The store is swapped before the cache is dropped, so player data loaded afterwards comes from
  // the in-memory store.
  SetPrefs(std::make_unique<MemoryPreferenceStore>());
  PlayerData::DropCache();
  SectorProgressHooks::CurrentPlanetHandler = [] { return 1; };
  PrestigeEffects::Installed.weapon_slot_bonus = [] { return 12; };
  // The balance has to outlast two upgrades per iteration, however many iterations the benchmark
  // library decides to run.
  PlayerData::GrantStartingCredits(BigDouble::FromParts(1, 200));
  for (AttackKind k : kMainKinds) PlayerData::TryUnlock(k);

  ui::Canvas* canvas = kit::MakeCanvas(kit::CanvasPreset::Hud);
  kit::ScrollListElement list = kit::ScrollList(canvas);
  list.Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Size(-24, 880).Pos(0, 12);
  kit::GroupElement content = list.content();
  content.Padding(ui::Padding{16, 16, 8, 8}).Spacing(12).ControlSize(true, true);
  std::vector<weapons::WeaponRowView*> rows;
  for (int i = 0; i < 20; ++i) {
    weapons::WeaponRowView* row = weapons::WeaponRowView::Build(content.transform());
    // Twenty rows share ten kinds, so rows 3 and 13 both show Mortar.
    row->Bind(kMainKinds[i % 10], nullptr);
    rows.push_back(row);
  }
  // The content's height is read just below, so the layout has to be done first.
  canvas->UpdateNow();
  ui::RectTransform* rect = content.rect();
  // The scroll distance is the content height less the list's own 880: content 3000 high gives
  // 2120.
  const float range = rect ? rect->rect().height - 880 : 0;

  DrawRecorder rec;
  Camera* overlay = ui::detail::OverlayCamera(true);
  // One recording before the loop keeps first-use work out of the timings.
  rec.RecordCamera(*overlay);
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    // Scroll back and forth over the whole list.
    const float t = static_cast<float>(frame % 240) / 240.f;
    // A triangle wave over 240 frames: frame 60 is halfway down, frame 120 at the far end and
    // frame 180 halfway back.
    if (rect) rect->setAnchoredPosition({0, range * (t < 0.5f ? 2 * t : 2 - 2 * t)});
    PlayerData::TryUpgrade(kMainKinds[frame % 10]);
    // The offset of 5 makes this a different kind from the one above in every frame.
    PlayerData::TryUpgrade(kMainKinds[(frame + 5) % 10]);
    for (auto* r : rows) r->Update();
    rec.RecordCamera(*overlay);
    benchmark::DoNotOptimize(rec.Vertices().data());
  }
  state.counters["draw_calls"] = rec.DrawCalls();
  state.counters["vertices"] = rec.VertexCount();
  // The hooks are global, so they are cleared here or later benchmarks in the same program would
  // still run with them.
  PrestigeEffects::Installed = {};
  SectorProgressHooks::CurrentPlanetHandler = nullptr;
  Engine::Reset();
  PlayerData::DropCache();
}
BENCHMARK(BM_WeaponListScrollWhileLevelling)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orv

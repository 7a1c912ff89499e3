// The flying pickup's simulation for one frame while it trails a ship circling the planet, with
// the income window taking a credit award every frame (target: at most 0.05 ms a frame). A pickup
// that leaves is spawned again at once, so every phase is measured in turn.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <optional>

#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "game/monetisation/rewarded_ad_pickup.h"

namespace {

using namespace orv;
using monetisation::RewardedAdPickup;

void BM_PickupFrame(benchmark::State& state) {
  log::SetEnabled(false);
  SetPrefs(std::make_unique<MemoryPreferenceStore>());
  double now = 0;
  float angle = 0;
  Vec3 ship{0, 0, 0};
  RewardedAdPickup::Services s;
  s.playable = [] { return true; };
  s.main_screen_covered = [] { return false; };
  s.popups_busy = [] { return false; };
  s.daily_remaining = [] { return 50; };
  s.random01 = [] { return 0.3; };
  s.cell_layout = [](int x, int y) { return std::optional<Vec2>(Vec2{float(x), float(y)}); };
  s.ship_world = [&ship] { return std::optional<Vec3>(ship); };
  // A camera looking down the z axis: 100 layout units to the world unit.
  s.world_layout = [](Vec3 w) { return std::optional<Vec2>(Vec2{w.x * 100, w.y * 100}); };
  s.cell_size = [] { return 0.1f; };
  monetisation::RewardedAdOfferConfig cfg;
  cfg.InitialDelay = 0;
  cfg.Cooldown = 1;
  RewardedAdPickup pickup(s, cfg, monetisation::OfferChannel::Main);
  pickup.Init(now);
  constexpr float dt = 1.0f / 60;
  for (auto _ : state) {
    now += dt;
    angle += 0.6f * dt;
    ship = {3 * std::cos(angle), 3 * std::sin(angle), 0};
    pickup.Income().Record(now, BigDouble(1234.5));
    pickup.Frame(now, dt);
    if (!pickup.active()) pickup.OnCellDestroyed(20, 30, {360, 640, 10}, {720, 1280}, Vec2{20, 30});
    benchmark::DoNotOptimize(pickup.position());
  }
}
BENCHMARK(BM_PickupFrame);

}  // namespace

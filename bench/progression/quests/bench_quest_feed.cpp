// The quest feed's per-event and per-frame work: a destroyed cell through the grid's signal into
// the metrics, the frame tick, and the badge test the HUD button runs on every metrics change.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/platform/prefs.h"
#include "game/progression/quests/quest_system.h"
#include "game/progression/quests/quest_tracker.h"
#include "game/mining/mining_grid.h"
#include "game/state/metrics.h"
#include "game/state/player_data.h"
#include "game/state/save_scheduler.h"

namespace {

using namespace orv;
using progression::QuestSystem;
using progression::QuestTracker;

// Run at both ends of each benchmark, because the metrics, player data and quest classes keep
// static state that would otherwise carry into the next one. The empty store goes in before the
// caches are dropped, so later loads read from it.
void Fresh() {
  SetPrefs(std::make_unique<MemoryPreferenceStore>());
  PlayerData::DropCache();
  Metrics::DropCache();
  QuestTracker::ResetForTests();
  QuestSystem::ResetForTests();
}

std::shared_ptr<progression::QuestConfig> Catalogue() {
  auto c = std::make_shared<progression::QuestConfig>();
  const char* keys[] = {"today_login", "today_ads_watched", "today_blocks_destroyed", "today_damage_dealt",
                        "today_credits_earned", "today_weapon_upgrades", "today_planets_completed",
                        "today_playtime_sec", "today_skills_activated", "today_chests_opened"};
  const char* ids[] = {"login", "ads_watched", "a", "b", "c", "d", "e", "f", "g", "h"};
  for (int i = 0; i < 10; ++i) c->DailyQuests.push_back({ids[i], "", {}, "", keys[i], {}, 1e9, 5, i});
  for (int i = 0; i < 12; ++i) {
    progression::AchievementDef a;
    a.GroupId = "g" + std::to_string(i);
    // Twelve groups share ten keys, so the index wraps: g10 and g11 watch the same metrics as g0
    // and g1.
    a.MetricKey = keys[i % 10];
    // Tier numbers start at 1 and the amounts climb with them, from 1e9 for t = 0 to 5e9 for t =
    // 4.
    for (int t = 0; t < 5; ++t) a.Tiers.push_back({t + 1, "", "", 1e9 * (t + 1), 5});
    c->Achievements.push_back(a);
  }
  return c;
}

void BM_CellDestroyed(benchmark::State& state) {
  Fresh();
  QuestTracker::Init(nullptr);
  run::MiningGrid grid(16);
  QuestTracker::OnPlanetBuilt(&grid);
  int i = 0;
  for (auto _ : state) {
    // The masks keep both coordinates in 0..15 for the grid of 16: i = 37 emits (5, 2) with kind
    // 2. Only the signal is raised here.
    grid.CellDestroyed.Emit(i & 15, (i >> 4) & 15, 12.5, static_cast<BlockKind>(i % 5));
    ++i;
  }
  // The grid is still in scope here, so the tracker is reset before the grid it was given is
  // destroyed.
  Fresh();
}
BENCHMARK(BM_CellDestroyed);

void BM_FrameTick(benchmark::State& state) {
  Fresh();
  // In play the metrics save is deferred to the scheduler, not written on every change.
  SaveScheduler::EnsureRunner = [] {};
  // A constant 0.0 keeps the scheduler's time from advancing during the loop.
  SaveScheduler::Attach([] { return 0.0; });
  QuestTracker::Init(nullptr);
  for (auto _ : state) {
    Metrics::Add("today_blocks_destroyed", 1);
    QuestTracker::Tick(1.0f / 60);
  }
  // Pending work is dropped before Fresh swaps the store, so none of it reaches the next
  // benchmark.
  SaveScheduler::Detach();
  SaveScheduler::Discard();
  SaveScheduler::EnsureRunner = nullptr;
  Fresh();
}
BENCHMARK(BM_FrameTick);

void BM_BadgeTest(benchmark::State& state) {
  Fresh();
  QuestSystem::Configure(Catalogue());
  QuestSystem::AchievementsEnabled = true;
  // The achievement test runs only when the daily one returns false.
  for (auto _ : state) benchmark::DoNotOptimize(QuestSystem::AnyDailyClaimable() || QuestSystem::AnyAchievementClaimable());
  Fresh();
}
BENCHMARK(BM_BadgeTest);

}  // namespace

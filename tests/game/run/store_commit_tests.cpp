// The run's big moments through the frame loop on the real file store: prestige, travel, a planet
// change and the deferred save flush. No commit may run on the main thread, each frame hands the
// writer at most one commit, and prestige and travel rebuild the planet on the frame after the
// reset.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <cstdio>
#include <functional>
#include <ostream>
#include <thread>

#include "driver_fixture.h"
#include "engine/core/game_object.h"
#include "engine/platform/json_record.h"
#include "engine/platform/main_thread.h"
#include "engine/platform/prefs.h"
#include "game/progression/prestige_system.h"
#include "game/mining/run_state.h"
#include "game/run/screens/galaxy_popup.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;

// Runs a function once, from inside a frame's Update, as a tap on a button would.
class RunInFrame : public Component {
 public:
  std::function<void()> fn;
  void Update() override {
    if (auto f = std::move(fn)) {
      fn = nullptr;
      f();
    }
  }
};

struct StoreEvent {
  const char* name;
  std::function<void(run::PlanetMiningSetup*)> prepare;  // between frames, before the event
  std::function<void(run::PlanetMiningSetup*)> act;      // inside a frame
  int max_frames;                                        // the event is over within this many
  bool rebuilds;                                         // the planet is built anew
  friend void PrintTo(const StoreEvent& e, std::ostream* os) { *os << e.name; }
};

class FileStoreTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    std::string pattern = (fs::temp_directory_path() / "orv-commits-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    auto store = SqlitePreferenceStore::Open(dir_ + "/prefs.db");
    ASSERT_TRUE(store);
    store->HoldSavesWhile([] { return Engine::inFrame(); });
    store_ = store.get();
    SetPrefs(std::move(store));
    // The real runner: the scheduler flushes in the frame's late phase.
    SaveScheduler::EnsureRunner = nullptr;
    run::GalaxyTravel::Reset();
  }
  void TearDown() override {
    run::GalaxyTravel::Reset();
    DriverTest::TearDown();
    SetPrefs(nullptr);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // One frame, then what it handed to the writer is committed before the next, so each frame's
  // commits are counted apart.
  std::int64_t Frame() {
    const std::int64_t before = store_->CommitCount();
    clock += 1.0 / 60;
    Engine::Tick(1.0 / 60);
    EXPECT_TRUE(store_->WaitForCommits());
    return store_->CommitCount() - before;
  }

  std::string dir_;
  SqlitePreferenceStore* store_ = nullptr;
};

class StoreCommitTest : public FileStoreTest, public ::testing::WithParamInterface<StoreEvent> {};

void BreakFirstSolidCell(run::MiningGrid* g) {
  for (int i = 0; i < g->Size() * g->Size(); ++i) {
    if (g->IsSolid(i % g->Size(), i / g->Size())) {
      g->ForceDestroy(i % g->Size(), i / g->Size());
      return;
    }
  }
}

// The run save is serialised on the store's writer from a copy taken at the flush: what the game
// changes afterwards, before the writer gets to it, reaches the next save, not the queued one,
// which lands in one commit.
TEST_F(FileStoreTest, AQueuedSaveHoldsTheStateOfItsFlush) {
  run::PlanetMiningSetup* d = StartDriver();
  ASSERT_TRUE(d->Planet());
  for (int i = 0; i < 5; ++i) Frame();
  ASSERT_TRUE(store_->WaitForCommits());
  bool held = true;
  store_->HoldSavesWhile([&] { return held; });
  run::MiningGrid* g = d->Planet()->Grid();
  BreakFirstSolidCell(g);
  SaveScheduler::Flush();
  const std::string run_at_flush = ToJsonText(run::RunState::Record());
  const std::int64_t commits = store_->CommitCount();

  // The next frame's changes, written to the store but not yet saved.
  BreakFirstSolidCell(g);
  run::RunState::Capture(run::SectorProgress::Galaxy(), run::SectorProgress::Current(), g, &d->Ship()->Logic(), 0,
                         BigDouble::Zero(), /*flush=*/false);
  ASSERT_NE(ToJsonText(run::RunState::Record()), run_at_flush);

  held = false;
  PumpMainThread();
  ASSERT_TRUE(store_->WaitForCommits());
  EXPECT_EQ(store_->CommitCount(), commits + 1);
  {
    auto disk = SqlitePreferenceStore::Open(dir_ + "/prefs.db");
    ASSERT_TRUE(disk);
    EXPECT_EQ(disk->GetString(run::RunState::kKey), run_at_flush);
  }

  // The game reads its own latest values, and the next save takes them.
  EXPECT_EQ(store_->GetString(run::RunState::kKey), ToJsonText(run::RunState::Record()));
  ASSERT_TRUE(store_->Save());
  ASSERT_TRUE(store_->WaitForCommits());
  auto disk = SqlitePreferenceStore::Open(dir_ + "/prefs.db");
  EXPECT_EQ(disk->GetString(run::RunState::kKey), ToJsonText(run::RunState::Record()));
}

TEST_P(StoreCommitTest, CommitsStayOffTheMainThreadOnePerFrame) {
  const StoreEvent& event = GetParam();
  run::PlanetMiningSetup* d = StartDriver();
  ASSERT_TRUE(d->Planet());
  for (int i = 0; i < 5; ++i) Frame();
  if (event.prepare) event.prepare(d);
  SaveScheduler::Flush();
  ASSERT_TRUE(store_->WaitForCommits());
  int builds = 0;
  ScopedConnection built_link = run::PlanetMiningSetup::PlanetBuilt.Connect([&](run::PlanetRenderer*) { ++builds; });
  const std::int64_t start = store_->CommitCount();

  auto* trigger = GameObject::Create("Trigger")->AddComponent<RunInFrame>();
  trigger->fn = [&] { event.act(d); };
  std::int64_t commits = 0;
  int frames = 0;
  int built_at = -1;
  // Over once the planet is built again (when the event rebuilds) and nothing waits to be saved.
  for (; frames < event.max_frames; ++frames) {
    const std::int64_t in_frame = Frame();
    EXPECT_LE(in_frame, 1) << event.name << ": frame " << frames;
    commits += in_frame;
    if (builds > 0 && built_at < 0) built_at = frames;
    if ((!event.rebuilds || builds > 0) && !SaveScheduler::IsDirty() && commits > 0) break;
  }
  ASSERT_LT(frames, event.max_frames) << event.name << " did not finish";
  EXPECT_GE(commits, 1) << event.name << ": nothing reached the store";
  EXPECT_EQ(store_->CommitsOnThread(std::this_thread::get_id()), 0) << event.name;
  EXPECT_EQ(store_->CommitCount() - start, commits);
  if (event.rebuilds) {
    EXPECT_EQ(builds, 1) << event.name;
    EXPECT_GE(built_at, 1) << event.name << ": the planet was built in the frame of the reset";
    EXPECT_TRUE(d->Planet());
  }
  std::printf("%s: %lld commits over %d frames, planet built in frame %d\n", event.name,
              static_cast<long long>(commits), frames + 1, built_at);
  // What is on disk is what the game holds.
  const std::int32_t galaxy = run::SectorProgress::Galaxy(), sector = run::SectorProgress::Current();
  auto disk = SqlitePreferenceStore::Open(dir_ + "/prefs.db");
  ASSERT_TRUE(disk);
  EXPECT_EQ(disk->GetInt(run::SectorProgress::kGalaxyKey, 1), galaxy) << event.name;
  EXPECT_EQ(disk->GetInt(run::SectorProgress::kSectorKey, 1), sector) << event.name;
}

const StoreEvent kEvents[] = {
    {"prestige", nullptr,
     [](run::PlanetMiningSetup*) { PrestigeSystem::PerformPrestigeInto(run::SectorProgress::Galaxy(), 1.0f, true, false); },
     400, true},
    {"travel", [](run::PlanetMiningSetup*) { run::SectorProgress::UnlockGalaxy(2); },
     [](run::PlanetMiningSetup*) { ASSERT_TRUE(run::GalaxyTravel::TravelToGalaxy(2, 1.0)); }, 400, true},
    {"planet change", nullptr,
     [](run::PlanetMiningSetup* d) {
       run::MiningGrid* g = d->Planet()->Grid();
       for (int i = 0; i < g->Size() * g->Size(); ++i)
         if (g->IsSolid(i % g->Size(), i / g->Size())) g->ForceDestroy(i % g->Size(), i / g->Size());
     },
     1200, true},
    {"save flush", nullptr, [](run::PlanetMiningSetup*) { PlayerData::AwardEnergy(25); },
     400, false},
};

INSTANTIATE_TEST_SUITE_P(Events, StoreCommitTest, ::testing::ValuesIn(kEvents), [](const auto& info) {
  std::string n = info.param.name;
  for (char& c : n)
    if (c == ' ') c = '_';
  return n;
});

}  // namespace
}  // namespace orv::test

// A full save of the player records, and the cloud payload of a whole snapshot.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <thread>

#include "engine/platform/clock.h"
#include "engine/platform/main_thread.h"
#include "engine/platform/json_record.h"
#include "engine/platform/prefs.h"
#include "game/mining/mining_grid.h"
#include "game/mining/planet_generator.h"
#include "game/mining/player_ship.h"
#include "game/mining/run_state.h"
#include "game/state/local_save.h"
#include "wire/save/save_payload.h"
#include "game/state/player_data.h"
#include "tests/support/temp_dir.h"

namespace {

using orv::test::TempDir;

// A late-game player: every weapon levelled, skills, boosts, a full inventory and chest queue.
void FillPlayer(std::unique_ptr<orv::PreferenceStore> store = std::make_unique<orv::MemoryPreferenceStore>()) {
  orv::SetPrefs(std::move(store));
  orv::PlayerData::DropCache();
  orv::PlayerDataDto d;
  d.SaveVersion = 3;
  d.Credits = orv::BigDouble::FromParts(4.2, 123);
  d.CreditsThisPrestige = orv::BigDouble::FromParts(1.1, 120);
  for (auto k : orv::kAllAttackKinds) d.AttackStates.push_back({k, true, static_cast<int>(k) + 1, 4000});
  for (int k = 0; k < 9; ++k) d.SkillStates.push_back({static_cast<orv::SkillKind>(k), true, orv::Rarity::Epic, 7});
  for (int i = 0; i < 40; ++i) d.PrestigeUpgradeLevels.push_back(i);
  for (int i = 0; i < 30; ++i) {
    d.PendingChests.push_back(i % 3);
    d.PendingChestSources.push_back("battlepass");
    d.PendingChestLoot.push_back("hull_legendary_03,reactor_epic_11,thruster_rare_02");
  }
  for (int i = 0; i < 120; ++i) d.EverOwnedItemIds.push_back("item_catalogue_entry_" + std::to_string(i));
  d.TimedCreditBoosts.push_back({2.0f, 1710072000000LL, "gem_boost_2", 0.0f});
  orv::Prefs().SetString(orv::PlayerData::kKey, orv::ToJsonText(d));
  orv::InventoryDto inv;
  for (int i = 0; i < 200; ++i)
    inv.OwnedInventoryItems.push_back({"0b7a4c6e-9d2f-4e8a-b1c3-" + std::to_string(100000000000 + i),
                                       "item_catalogue_entry_" + std::to_string(i % 120), 12, 340});
  orv::Prefs().SetString(orv::PlayerData::kInventoryKey, orv::ToJsonText(inv));
  orv::PlayerData::EnsureLoaded();
}

void BM_SavePlayerRecords(benchmark::State& state) {
  FillPlayer();
  for (auto _ : state) {
    orv::PlayerData::SaveInventory();
    orv::PlayerData::Save();
  }
}
BENCHMARK(BM_SavePlayerRecords);

void BM_LoadPlayerRecords(benchmark::State& state) {
  FillPlayer();
  for (auto _ : state) orv::PlayerData::Load();
}
BENCHMARK(BM_LoadPlayerRecords);

void BM_EncodeDecodePayload(benchmark::State& state) {
  FillPlayer();
  orv::PlayerData::SaveInventory();
  orv::PlayerData::Save();
  const orv::LocalSaveSnapshot snapshot = orv::LocalSave::Capture(false);
  for (auto _ : state) {
    const std::string payload = orv::SavePayload::Encode(snapshot);
    benchmark::DoNotOptimize(orv::SavePayload::Decode(payload));
  }
}
BENCHMARK(BM_EncodeDecodePayload);

void BM_SnapshotHash(benchmark::State& state) {
  FillPlayer();
  orv::PlayerData::SaveInventory();
  orv::PlayerData::Save();
  const orv::LocalSaveSnapshot snapshot = orv::LocalSave::Capture(false);
  for (auto _ : state) benchmark::DoNotOptimize(orv::LocalSave::Hash(snapshot));
}
BENCHMARK(BM_SnapshotHash);

// The largest save the game makes: the late-game player above, the run save of the largest
// planet (radius 60) part mined, and a record for every galaxy up to the cap.
// The largest planet (galaxy 7, planet 9) with a fifth of its cells broken: the run save at its largest.
void BuildMinedPlanet(orv::run::MiningGrid& grid) {
  orv::run::BuildMainPlanet(grid, orv::run::PlanetConfig{}, 7, 9, false);
  const int n = grid.Size();
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      if ((x * 7 + y * 13) % 5 == 0) grid.ForceDestroy(x, y);
}

void LargestSave(std::unique_ptr<orv::PreferenceStore> store) {
  FillPlayer(std::move(store));
  orv::PlayerData::SaveInventory();
  orv::PlayerData::Save();
  orv::run::MiningGrid grid(orv::run::PlanetConfig{}.GridSize);
  BuildMinedPlanet(grid);
  orv::run::PlayerShip ship;
  orv::run::RunState::Capture(7, 9, &grid, &ship);
  orv::Prefs().SetInt("orvantis.galaxy.highest", orv::SaveKeyRegistry::kMaxGalaxyNumber);
  for (const auto& k : orv::SaveKeyRegistry::GalaxyRecordKeys(orv::SaveKeyRegistry::kMaxGalaxyNumber))
    orv::Prefs().SetInt(k, 2147483000);
}

orv::LocalSaveSnapshot LargestSnapshot() {
  LargestSave(std::make_unique<orv::MemoryPreferenceStore>());
  return orv::LocalSave::Capture(false);
}

void BM_LargestSaveEncode(benchmark::State& state) {
  const orv::LocalSaveSnapshot snapshot = LargestSnapshot();
  std::size_t size = 0;
  for (auto _ : state) size = orv::SavePayload::Encode(snapshot).size();
  state.counters["payload_kb"] = static_cast<double>(size) / 1024.0;
  state.counters["entries"] = static_cast<double>(snapshot.Entries.size());
}
BENCHMARK(BM_LargestSaveEncode)->Unit(benchmark::kMillisecond);

void BM_LargestSaveDecode(benchmark::State& state) {
  const std::string payload = orv::SavePayload::Encode(LargestSnapshot());
  for (auto _ : state) benchmark::DoNotOptimize(orv::SavePayload::Decode(payload));
}
BENCHMARK(BM_LargestSaveDecode)->Unit(benchmark::kMillisecond);

void BM_LargestSaveCaptureAndHash(benchmark::State& state) {
  LargestSnapshot();
  for (auto _ : state) benchmark::DoNotOptimize(orv::LocalSave::Hash(orv::LocalSave::Capture(false)));
}
BENCHMARK(BM_LargestSaveCaptureAndHash)->Unit(benchmark::kMillisecond);

// What an upload of the largest save costs the main thread (thread CPU, file store): the freeze,
// and the frame after it, whose first writes copy the buckets they land in (a save flush's
// records, the sector and a galaxy record). Reading the keys out of the frozen store, their
// order, hash and encoding are the worker's (BM_LargestSaveWorkerPart). `freeze_us` is the freeze
// alone, `next_frame_us` the frame after it.
void BM_LargestSaveUploadMainThreadPart(benchmark::State& state) {
  TempDir dir;
  LargestSave(orv::SqlitePreferenceStore::Open(dir.File("prefs.db")));
  const std::string galaxy_key = orv::SaveKeyRegistry::GalaxyRecordKey(9000);
  const std::string player = orv::Prefs().GetString(orv::PlayerData::kKey);
  double freeze = 0, next_frame = 0;
  for (auto _ : state) {
    const double start = orv::clock::ThreadCpuSeconds();
    orv::LocalSave::Frozen frozen = orv::LocalSave::Freeze(false);
    const double frozen_at = orv::clock::ThreadCpuSeconds();
    orv::Prefs().SetString(orv::PlayerData::kKey, player);
    orv::Prefs().SetInt("orvantis.sector", 5);
    orv::Prefs().SetInt(galaxy_key, 2147483000);
    const double end = orv::clock::ThreadCpuSeconds();
    state.SetIterationTime(end - start);
    freeze += frozen_at - start;
    next_frame += end - frozen_at;
    benchmark::DoNotOptimize(frozen);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["freeze_us"] = freeze / n * 1e6;
  state.counters["next_frame_us"] = next_frame / n * 1e6;
  orv::SetPrefs(nullptr);
}
BENCHMARK(BM_LargestSaveUploadMainThreadPart)->UseManualTime()->Unit(benchmark::kMicrosecond);

// What a hash check of the largest save (at boot, on leaving, after a cloud save was applied)
// costs the main thread (thread CPU, file store): arg 0 captures and hashes there, as the checks
// did; arg 1 freezes, hands the frozen save to a worker (LocalSave::HashAsync) and takes the hash
// when it arrives (the pump that delivers it is counted, the wait for the worker is not).
void BM_LargestSaveHashCheckMainThreadPart(benchmark::State& state) {
  TempDir dir;
  LargestSave(orv::SqlitePreferenceStore::Open(dir.File("prefs.db")));
  const bool on_worker = state.range(0) == 1;
  const std::string synced = orv::LocalSave::Hash(orv::LocalSave::Capture(false));
  bool clean = true;
  for (auto _ : state) {
    double cpu = 0;
    if (!on_worker) {
      const double start = orv::clock::ThreadCpuSeconds();
      clean = orv::LocalSave::Hash(orv::LocalSave::Capture(false)) == synced;
      cpu = orv::clock::ThreadCpuSeconds() - start;
    } else {
      bool arrived = false;
      const double start = orv::clock::ThreadCpuSeconds();
      orv::LocalSave::HashAsync(orv::LocalSave::Freeze(false), [&](std::string hash) {
        clean = hash == synced;
        arrived = true;
      });
      cpu = orv::clock::ThreadCpuSeconds() - start;
      while (!arrived) {
        while (orv::PendingMainThreadWork() == 0) std::this_thread::yield();
        const double pump = orv::clock::ThreadCpuSeconds();
        orv::PumpMainThread();
        cpu += orv::clock::ThreadCpuSeconds() - pump;
      }
    }
    state.SetIterationTime(cpu);
  }
  if (!clean) state.SkipWithError("the save was judged changed");
  orv::SetPrefs(nullptr);
}
BENCHMARK(BM_LargestSaveHashCheckMainThreadPart)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200);  // each check waits for its worker (about 10 ms) outside the timing

// The same frame's writes without a freeze before them: what the copies add.
void BM_LargestSaveFrameWritesAlone(benchmark::State& state) {
  TempDir dir;
  LargestSave(orv::SqlitePreferenceStore::Open(dir.File("prefs.db")));
  const std::string galaxy_key = orv::SaveKeyRegistry::GalaxyRecordKey(9000);
  const std::string player = orv::Prefs().GetString(orv::PlayerData::kKey);
  for (auto _ : state) {
    orv::Prefs().SetString(orv::PlayerData::kKey, player);
    orv::Prefs().SetInt("orvantis.sector", 5);
    orv::Prefs().SetInt(galaxy_key, 2147483000);
  }
  orv::SetPrefs(nullptr);
}
BENCHMARK(BM_LargestSaveFrameWritesAlone)->Unit(benchmark::kMicrosecond);

// The worker's part of that upload: the keys read out of the frozen store, ordered, hashed and
// encoded.
void BM_LargestSaveWorkerPart(benchmark::State& state) {
  LargestSave(std::make_unique<orv::MemoryPreferenceStore>());
  const orv::LocalSave::Frozen frozen = orv::LocalSave::Freeze(false);
  for (auto _ : state) {
    const orv::LocalSaveSnapshot snapshot = orv::LocalSave::Read(frozen);
    benchmark::DoNotOptimize(orv::LocalSave::Hash(snapshot));
    benchmark::DoNotOptimize(orv::SavePayload::Encode(snapshot));
  }
}
BENCHMARK(BM_LargestSaveWorkerPart)->Unit(benchmark::kMillisecond);

// What a save flush of the largest planet's run save and the late-game player costs the main
// thread on the file store (thread CPU): arg 0 serialises both there, as the flush did before
// (plus the copy the capture now takes), arg 1 hands copies to the store's writer, which
// serialises them in the commit. The commits are waited for outside the timing.
void BM_FlushMainThreadCpu(benchmark::State& state) {
  const TempDir dir;
  FillPlayer();
  orv::SetPrefs(orv::SqlitePreferenceStore::Open(dir.File("prefs.db")));
  orv::run::MiningGrid grid(orv::run::PlanetConfig{}.GridSize);
  BuildMinedPlanet(grid);
  orv::run::PlayerShip ship;
  const bool on_main = state.range(0) == 0;
  for (auto _ : state) {
    const double start = orv::clock::ThreadCpuSeconds();
    orv::run::RunState::Capture(7, 9, &grid, &ship, 0, orv::BigDouble::Zero(), /*flush=*/false);
    if (on_main) {
      orv::Prefs().SetString(orv::run::RunState::kKey, orv::ToJsonText(orv::run::RunState::Record()));
      orv::Prefs().SetString(orv::PlayerData::kKey, orv::ToJsonText(orv::PlayerData::Record()));
      orv::Prefs().Save();
    } else {
      orv::PlayerData::SaveDeferred();  // no frame loop: the scheduler flushes at once
    }
    state.SetIterationTime(orv::clock::ThreadCpuSeconds() - start);
    orv::Prefs().WaitForCommits();
  }
  orv::SetPrefs(nullptr);
}
BENCHMARK(BM_FlushMainThreadCpu)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(60);

}  // namespace

#pragma once
// The gates event's saved record under "orvantis.gatesevent": the framework layer (`Event`:
// joined keys, the best level the server confirmed, owed and granted results, the unsent level,
// the cached server configuration), the owed-result check stamp, the bucket's shape, store grants
// carried to the next run, and the run of one window: the highest level cleared, tokens, runs and
// losses, the level of a run in flight, gate gems, ship upgrades and bundles. A new window key
// starts a new run. Every change is written and flushed at once except the bucket's shape. An
// unreadable record is kept aside by the stored-record loader (and logged) and the defaults hold.
#include <cstdint>
#include <string>

#include "game/events/framework/carried_grants.h"
#include "game/events/framework/economy/token_pool.h"
#include "game/events/framework/event_state.h"
#include "game/events/gates/gates_config_io.h"
#include "game/events/gates/gates_saved_keys.h"

namespace orv::events {

struct GatesRunRecord {
  std::string RunKey;
  std::int32_t Cleared = 0;  // highest level won in the window
  // The highest level the server confirmed for the window (lowered only to the best it holds,
  // when it refuses a level as too high after losing one).
  std::int32_t Reported = 0;
  TokenStore Tokens;
  std::int32_t Runs = 0, Losses = 0;
  std::int32_t RunInFlightLevel = 0;  // a run started and not ended; 0 when none
  std::int32_t GateGems = 0;
  ::orv::gates::GatesUpgradeLevels Upgrades;
  bool HasCheapBundle = false, HasDeluxeBundle = false;
};
ORV_RECORD(GatesRunRecord, RunKey, Cleared, Reported, Tokens, Runs, Losses, RunInFlightLevel, GateGems, Upgrades,
           HasCheapBundle, HasDeluxeBundle)

struct GatesRecord {
  EventRecord Event;
  std::string ResultCheckedFor;
  std::int32_t MemberCount = 0;
  std::int32_t LastRank = 0;
  CarriedGrantCounts CarriedCounts;
  GatesRunRecord Run;

  ModeLayerFields ModeFields() {
    return {.result_checked = &ResultCheckedFor,
            .member_count = &MemberCount,
            .last_rank = &LastRank,
            .carried = &CarriedCounts};
  }
};
ORV_RECORD(GatesRecord, Event, ResultCheckedFor, MemberCount, LastRank, CarriedCounts, Run)

// Bounds of stored values: levels, counts and gems never negative nor past their ranges.
void NormaliseGatesRecord(GatesRecord& r);

class GatesEventState : public StoredEventState<GatesRecord> {
 public:
  // Far above any level a player clears; the server's level model allows no more.
  static constexpr std::int32_t kMaxLevel = 100'000;

  explicit GatesEventState(std::string key = GatesSavedKeys::kRecord);

  GatesRunRecord& Run() { return Record().Run; }
  const std::string& RunKey() { return Run().RunKey; }
  bool LastReadUnreadable();

  // The best level the server acknowledged for the joined window.
  std::int32_t BestLevel();
  // A fresh run for a new key: `start_tokens` tokens anchored at `now`, nothing cleared, no gems,
  // upgrades or bundles, the bucket's shape forgotten; carried grants and the join stay. False
  // (and nothing changes) for an empty key or the run's own key.
  bool EnsureRunFor(const std::string& key, std::int32_t start_tokens, std::int64_t now);
  void BeginRun(std::int32_t level);
  // A win raises the cleared level; a loss counts one more loss. The run is no longer in flight.
  void EndRun(std::int32_t level, bool won);
  // The server confirmed `level` for the run's window (kept past the window's end, when the
  // framework's best is cleared); never lowered by it.
  void MarkReported(std::int32_t level);
  // The server refused a report as too high and holds `level`: it lost a best it confirmed (a
  // commit not yet on disk at a power loss), so the confirmed level goes back to its own.
  void TakeHeldLevel(std::int32_t level);
  void SetTokens(const TokenStore& tokens);
  void SetGateGems(std::int64_t amount);
  void SetUpgradeLevel(::orv::gates::GatesUpgradeTrack track, std::int32_t level);
  bool HasBundle(bool deluxe) { return deluxe ? Run().HasDeluxeBundle : Run().HasCheapBundle; }
  void SetBundleOwned(bool deluxe);
};

}  // namespace orv::events

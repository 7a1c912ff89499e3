#pragma once
// The exoplanet event's saved record under "orvantis.exoplanetevent": the framework layer
// (`Event`: joined keys, owed result, granted result, cached server configuration), the
// owed-result check stamp, store grants carried to the next entry, and the run: the player's seat
// and what the server last confirmed (points, open orbits, built planets), and the whole economy
// of one window (credits, points, prestige, planets, upgrades, away storage, boosts, bundles,
// entries). A new window key starts a new run. Membership, results, purchases and level changes
// are written and flushed at once; per-frame changes (earnings, the cycle clock, boost countdowns,
// the bucket's shape) only mark the record dirty. An unreadable record is kept aside by the
// stored-record loader and the defaults hold.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/bignum.h"
#include "game/events/exoplanet/exoplanet_saved_keys.h"
#include "game/events/framework/carried_grants.h"
#include "game/events/framework/event_state.h"
#include "game/events/framework/idle_run_state.h"

namespace orv::events {

struct ExoplanetRunRecord : IdleRunRecord {
  std::int32_t ReportedOrbits = 0, ReportedPlanets = 0;
  BigDouble Ecr, EcrThisRun, EcrTotal;
  BigDouble PrestigeEpClaimed, PrestigeEpPaid;
  BigDouble Ep;
  bool FirstEntryDone = false;

  IdleRunFields IdleFields() { return FieldsWith(&Ecr, &EcrThisRun, &EcrTotal, &PrestigeEpClaimed, &PrestigeEpPaid, &Ep); }
};
ORV_RECORD(ExoplanetRunRecord, RunKey, Seat, JoinedAt, ReportedOrbits, ReportedPlanets, ReportedPoints, MemberCount,
           LastRank, Ecr, EcrThisRun, EcrTotal, PrestigeEpClaimed, PrestigeEpPaid, Ep, PrestigeCount,
           PrestigeBadgeSeen, GeneratorLevels, GeneratorClock, GeneratorEarned, GeneratorCycles, UpgradeLevels,
           StorageStarted, Away, StorageStored, StorageAnchor, StorageRate, BoostX2Seconds, BoostX5Seconds,
           FreeBoostX2, FreeBoostX5, PurchaseCount, BundleA, BundleB, Entries, FirstEntryDone)

struct ExoplanetRecord {
  EventRecord Event;
  std::string ResultCheckedFor;
  ExoplanetRunRecord Run;
  // Store products bought while no run could take them, a count per product.
  CarriedGrantCounts CarriedCounts;

  ModeLayerFields ModeFields() {
    return {.result_checked = &ResultCheckedFor,
            .member_count = &Run.MemberCount,
            .last_rank = &Run.LastRank,
            .carried = &CarriedCounts};
  }
};
ORV_RECORD(ExoplanetRecord, Event, ResultCheckedFor, Run, CarriedCounts)

// The player's row of a board answer, as the system reads it.
struct ExoplanetPlayerRow {
  bool joined = false;
  std::int32_t seat = -1;
  std::int64_t joined_at = 0;
  std::int32_t orbits = 0, planets = 0;
  double points = 0;
};

// Bounds of stored values: list lengths, negatives, non-finite numbers.
void NormaliseExoplanetRecord(ExoplanetRecord& r);

class ExoplanetEventState : public StoredIdleRunState<ExoplanetRecord> {
 public:
  explicit ExoplanetEventState(std::string key = ExoplanetSavedKeys::kRecord);

  // Membership and results (beside the framework layer's).
  using EventState::ApplyServerState;
  // Merges the player's row of a board answer (none: not joined): the joined key follows it, and
  // the record is written only when something differs.
  void ApplyServerState(const std::string& key, const ExoplanetPlayerRow* row);

  // The bucket's shape lives in the run: a new run (EnsureRunFor) starts without one.
  void MarkFirstEntryDone();
};

}  // namespace orv::events

#pragma once
// The Dyson event's saved record under "orvantis.dysonevent": the framework layer (`Event`:
// joined keys, owed result, granted result, cached server configuration), the owed-result check
// stamp, store grants carried to the next entry, and the run: the player's seat and claims, what
// the server holds, and the whole economy of one window (credits, points, prestige, generators,
// upgrades, drain anchor, away storage, boosts, bundles). A new window key starts a new run.
// Membership, results, purchases and level changes are written and flushed at once; per-frame
// changes (earnings, the clock, boost countdowns, the bucket's shape) only mark the record dirty.
// An unreadable record is kept aside by the stored-record loader and the defaults hold.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/bignum.h"
#include "game/events/dyson/dyson_saved_keys.h"
#include "game/events/framework/carried_grants.h"
#include "game/events/framework/event_state.h"
#include "game/events/framework/idle_run_state.h"

namespace orv::events {

struct DysonRunRecord : IdleRunRecord {
  std::int64_t ClaimL = 0, ClaimR = 0;
  double ReportedRate = 0;
  std::int32_t ReportedCells = 0;
  BigDouble Dcr, DcrThisRun, DcrTotal;
  BigDouble PrestigeDpClaimed, PrestigeDpPaid;
  BigDouble Dp;
  bool DrainStarted = false;
  double DrainedAnchor = 0;
  std::int64_t DrainAnchorAt = 0;
  std::int32_t PlanetSeen = 1;
  bool PlanetKnown = false;

  IdleRunFields IdleFields() { return FieldsWith(&Dcr, &DcrThisRun, &DcrTotal, &PrestigeDpClaimed, &PrestigeDpPaid, &Dp); }
};
ORV_RECORD(DysonRunRecord, RunKey, Seat, JoinedAt, ClaimL, ClaimR, ReportedRate, ReportedCells, ReportedPoints,
           MemberCount, LastRank, Dcr, DcrThisRun, DcrTotal, PrestigeDpClaimed, PrestigeDpPaid, Dp, PrestigeCount,
           PrestigeBadgeSeen, GeneratorLevels, GeneratorClock, GeneratorEarned, GeneratorCycles, UpgradeLevels,
           DrainStarted, DrainedAnchor, DrainAnchorAt, PlanetSeen, PlanetKnown, StorageStarted, Away, StorageStored,
           StorageAnchor, StorageRate, BoostX2Seconds, BoostX5Seconds, FreeBoostX2, FreeBoostX5, PurchaseCount,
           BundleA, BundleB, Entries)

struct DysonRecord {
  EventRecord Event;
  std::string ResultCheckedFor;
  // Store products bought outside a run, a count per product. `CarriedGrants` is the older form
  // (one id per purchase): still read, folded into the counts and written empty.
  std::vector<std::string> CarriedGrants;
  DysonRunRecord Run;
  CarriedGrantCounts CarriedCounts;

  ModeLayerFields ModeFields() {
    return {.result_checked = &ResultCheckedFor,
            .member_count = &Run.MemberCount,
            .last_rank = &Run.LastRank,
            .carried = &CarriedCounts,
            .carried_list = &CarriedGrants};
  }
};
ORV_RECORD(DysonRecord, Event, ResultCheckedFor, CarriedGrants, Run, CarriedCounts)

// The player's row of a board answer, as the server client reads it.
struct DysonPlayerRow {
  bool joined = false;
  std::int32_t seat = -1;
  std::int64_t joined_at = 0;
  std::int64_t claim_l = 0, claim_r = 0;
  double rate = 0;
  std::int32_t cells = 0;
  double points = 0;
};

// Bounds of stored values: list lengths, negatives, non-finite numbers.
void NormaliseDysonRecord(DysonRecord& r);

class DysonEventState : public StoredIdleRunState<DysonRecord> {
 public:
  explicit DysonEventState(std::string key = DysonSavedKeys::kRecord);

  // Membership and results (beside the framework layer's).
  using EventState::ApplyServerState;
  // Merges the player's row of a board answer (none: not joined): the joined key follows it,
  // claims only rise, and the record is written only when something differs.
  void ApplyServerState(const std::string& key, const DysonPlayerRow* row);

  // The bucket's shape lives in the run: a new run (EnsureRunFor) starts without one.
  std::int32_t PlanetSeen() { return Run().PlanetSeen < 2 ? 1 : Run().PlanetSeen; }
  void AdoptPlanet(std::int32_t star);
  void SetPlanetSeen(std::int32_t star);

  // Drain.
  void SetDrainAnchor(double drained, std::int64_t at);
};

}  // namespace orv::events

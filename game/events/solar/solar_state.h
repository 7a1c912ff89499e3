#pragma once
// The solar event's saved record under "orvantis.solarevent": the framework layer (`Event`:
// joined keys, best, owed and granted results, the unsent score, the cached server
// configuration), the owed-result check stamp, the bucket's shape, store grants carried to the
// next entry, and the run of one window: its stop, its event wallet and weapons, the planet
// snapshot, the solar gems, ship upgrades, boosts, bundles, collector and weapon statistics. A new
// window key starts a new run. Membership, results, purchases, stops and level changes are
// written and flushed at once; per-frame changes (cells eaten, weapon statistics, boost
// countdowns, the bucket's shape) only mark the record dirty. An unreadable record is kept aside
// by the stored-record loader (and logged) and the defaults hold.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/bignum.h"
#include "game/events/framework/carried_grants.h"
#include "game/events/framework/economy/idle_collector.h"
#include "game/events/framework/economy/timed_boosts.h"
#include "game/events/framework/event_state.h"
#include "game/events/solar/solar_saved_keys.h"
#include "game/state/records.h"

namespace orv::events {

struct SolarRunRecord {
  std::string RunKey;
  std::int32_t Stop = 1;
  WeaponEconomy Economy;
  BigDouble StopStartScore;
  BigDouble Eaten;
  std::int32_t MilestonesPaidThrough = 0;
  std::vector<BigDouble> WeaponDamage;
  std::vector<BigDouble> WeaponBestHit;
  std::vector<std::int64_t> WeaponBlocks;
  bool HasPlanet = false;
  std::int32_t PlanetStop = 0;
  std::vector<std::int32_t> CellIdx;
  std::vector<double> CellHp;
  std::vector<std::uint8_t> CellKind;
  bool HasShip = false;
  float ShipX = 0, ShipY = 0, HeadingX = 0, HeadingY = 0;
  float BoostX2Seconds = 0, BoostX5Seconds = 0;
  std::int32_t PurchaseCount = 0;
  std::int32_t AdBoostWatches = 0;
  std::int64_t SolarGems = 0;
  double SolarGemFraction = 0;
  std::vector<std::int32_t> UpgradeLevels;  // by the upgrade kind's value
  bool BundleA = false, BundleB = false;
  bool CollectorStarted = false;
  double CollectorStored = 0;
  std::int64_t CollectorAnchor = 0;
  std::int32_t CollectCount = 0;
  std::int32_t Entries = 0;
};
ORV_RECORD(SolarRunRecord, RunKey, Stop, Economy, StopStartScore, Eaten, MilestonesPaidThrough, WeaponDamage,
           WeaponBestHit, WeaponBlocks, HasPlanet, PlanetStop, CellIdx, CellHp, CellKind, HasShip, ShipX, ShipY,
           HeadingX, HeadingY, BoostX2Seconds, BoostX5Seconds, PurchaseCount, AdBoostWatches, SolarGems,
           SolarGemFraction, UpgradeLevels, BundleA, BundleB, CollectorStarted, CollectorStored, CollectorAnchor,
           CollectCount, Entries)

struct SolarRecord {
  EventRecord Event;
  std::string ResultCheckedFor;
  std::int32_t MemberCount = 0;
  std::int32_t LastRank = 0;
  CarriedGrantCounts CarriedCounts;
  SolarRunRecord Run;

  ModeLayerFields ModeFields() {
    return {.result_checked = &ResultCheckedFor,
            .member_count = &MemberCount,
            .last_rank = &LastRank,
            .carried = &CarriedCounts};
  }
};
ORV_RECORD(SolarRecord, Event, ResultCheckedFor, MemberCount, LastRank, CarriedCounts, Run)

// The planet of one stop as the run left it: the cells that differ from a fresh planet and the
// ship's pose.
struct SolarPlanetSnapshot {
  std::int32_t stop = 0;
  std::vector<std::int32_t> cell_index;  // x + y * grid size
  std::vector<double> cell_hp;
  std::vector<std::uint8_t> cell_kind;
  bool has_ship = false;
  float ship_x = 0, ship_y = 0, heading_x = 0, heading_y = 0;
};

// Bounds of stored values: list lengths, negatives, non-finite numbers, a snapshot whose lists
// disagree.
void NormaliseSolarRecord(SolarRecord& r);

class SolarEventState : public StoredEventState<SolarRecord> {
 public:
  // The longest planet snapshot kept (a stop of radius 60 has about 11 300 cells).
  static constexpr std::size_t kMaxSnapshotCells = 1 << 16;

  explicit SolarEventState(std::string key = SolarSavedKeys::kRecord);

  // Reads the store again at once: the shared economy never sees the record's storage empty.
  void DropCache() override {
    StoredEventState<SolarRecord>::DropCache();
    Record();
  }

  SolarRunRecord& Run() { return Record().Run; }
  const std::string& RunKey() { return Run().RunKey; }
  // The last read found text it could not read (kept aside under the unreadable key).
  bool LastReadUnreadable();

  // The bucket's shape is kept beside the run: a new run (EnsureRunFor) keeps it.

  std::int32_t CountEntry();

  // The run's wallet and weapons, shared with the player record's overlay while inside. The
  // pointer stays valid for the life of this state (a reload refills the same object).
  std::shared_ptr<WeaponEconomy> Economy();
  // The run's score: the credits earned in it.
  BigDouble ScrEarned() { return Run().Economy.Earned; }
  // The economy's save callback: immediate writes now (the caller flushes), else deferred.
  void OnEconomyChanged(bool immediate);

  std::int32_t Stop() { return Run().Stop < 2 ? 1 : Run().Stop; }
  std::int32_t StopsCompleted() { return Stop() - 1; }
  // The next stop begins with the credits earned so far as its start score; the snapshot goes.
  void AdvanceStop();
  void SetMilestonesPaidThrough(std::int32_t stop);
  void AddEaten(double hp);  // deferred
  void AddWeaponStats(std::int32_t kind, const BigDouble& damage, const BigDouble& best_hit, std::int64_t blocks);

  // The planet snapshot of the current stop; a snapshot of another stop is not returned.
  void CapturePlanet(const SolarPlanetSnapshot& s);
  std::optional<SolarPlanetSnapshot> PlanetFor(std::int32_t stop);
  void ClearPlanet();

  // Solar gems (Part of the run): stored never negative, the fraction in [0, 1).
  void SetSolarGems(std::int64_t balance, double fraction);
  std::int32_t UpgradeLevel(std::int32_t kind);
  void SetUpgradeLevel(std::int32_t kind, std::int32_t level);
  bool HasBundle(bool second) { return second ? Run().BundleB : Run().BundleA; }
  void SetBundleOwned(bool second);
  CollectorStore Collector();
  void SetCollector(const CollectorStore& c);
  void CountCollect();

  BoostTimers Boosts() { return {Run().BoostX2Seconds, Run().BoostX5Seconds}; }
  // A bought boost: its seconds added and the run's purchase counter raised; saved at once.
  void AddBoostPurchase(bool x5, float seconds);
  // Running timers lose dt; true (saved at once) when one ran out, else marked dirty while one runs.
  bool TickBoosts(float dt);
  void CountAdBoostWatch();

 private:
  std::shared_ptr<int> anchor_ = std::make_shared<int>(0);
};

}  // namespace orv::events

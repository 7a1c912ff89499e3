#pragma once
// The terraform event's saved record under "orvantis.terraformevent": the framework layer
// (`Event`: joined keys, owed result, granted result, the unsent score, cached server
// configuration), the owed-result check stamp, store grants carried to the next entry, and the run
// of one window: the planet, the POP wallet and the POP earned (the score), the stations' levels,
// upgrades, boosts, the ad boost, Terra Gems with their carried fraction, bundles, the collector
// and counters. A new window key starts a new run on planet 1 with the opening price in the wallet.
// Purchases, level caps and planet starts are written and flushed at once; per-frame changes
// (earnings, levels below the cap, boost countdowns, the bucket's shape) only mark the record
// dirty. An unreadable record is kept aside by the stored-record loader and the defaults hold.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/bignum.h"
#include "game/events/framework/carried_grants.h"
#include "game/events/framework/economy/idle_collector.h"
#include "game/events/framework/economy/timed_boosts.h"
#include "game/events/framework/event_state.h"
#include "game/events/terraform/terraform_config.h"
#include "game/events/terraform/terraform_saved_keys.h"
#include "wire/events/mode_descriptor.h"

namespace orv::events {

struct TerraformRunRecord {
  std::string RunKey;  // the window this run belongs to
  std::int32_t MemberCount = 0;
  std::int32_t LastRank = 0;
  std::int32_t Planet = 1;
  BigDouble Wallet;
  BigDouble Earned;  // POP earned in the run: the score
  BigDouble PlanetStartScore;
  std::int32_t PlanetsRewarded = 0;  // the highest planet whose completion gems were paid
  float PlanetSeconds = 0;
  std::vector<std::int32_t> Levels;         // by station of the current planet; 0: not open
  std::vector<std::int32_t> UpgradeLevels;  // by the upgrade kind's value
  float BoostX2Seconds = 0, BoostX5Seconds = 0;
  std::int32_t PurchaseCount = 0;
  std::int32_t AdBoostWatches = 0;
  std::int64_t AdBoostExpiryMs = 0;  // server clock
  float AdBoostPopMult = 0;
  std::int64_t TerraGems = 0;
  double TerraGemFraction = 0;
  bool BundleA = false, BundleB = false;
  bool CollectorStarted = false;
  double CollectorStored = 0;
  std::int64_t CollectorAnchor = 0;  // server clock, Unix seconds
  std::int32_t CollectCount = 0;
  std::int32_t Entries = 0;
};
ORV_RECORD(TerraformRunRecord, RunKey, MemberCount, LastRank, Planet, Wallet, Earned, PlanetStartScore,
           PlanetsRewarded, PlanetSeconds, Levels, UpgradeLevels, BoostX2Seconds, BoostX5Seconds, PurchaseCount,
           AdBoostWatches, AdBoostExpiryMs, AdBoostPopMult, TerraGems, TerraGemFraction, BundleA, BundleB,
           CollectorStarted, CollectorStored, CollectorAnchor, CollectCount, Entries)

struct TerraformRecord {
  EventRecord Event;
  std::string ResultCheckedFor;
  TerraformRunRecord Run;
  // Store products bought while no run could take them, a count per product.
  CarriedGrantCounts CarriedCounts;

  ModeLayerFields ModeFields() {
    return {.result_checked = &ResultCheckedFor,
            .member_count = &Run.MemberCount,
            .last_rank = &Run.LastRank,
            .carried = &CarriedCounts};
  }
};
ORV_RECORD(TerraformRecord, Event, ResultCheckedFor, Run, CarriedCounts)

// Lists, levels and planets larger than any configuration reaches are damaged saves.
inline constexpr std::size_t kTerraformMaxList = 64;
inline constexpr std::int32_t kTerraformMaxLevel = 1'000'000;
inline constexpr std::int32_t kTerraformMaxPlanet = kMaxRunStage;  // the server takes no further planet

// Bounds of stored values: list lengths, negatives and non-finite numbers.
void NormaliseTerraformRecord(TerraformRecord& r);

class TerraformEventState : public StoredEventState<TerraformRecord> {
 public:
  explicit TerraformEventState(std::string key = TerraformSavedKeys::kRecord);

  TerraformRunRecord& Run() { return Record().Run; }
  const std::string& RunKey() { return Run().RunKey; }
  // A new run for a new key: planet 1, its opening price in the wallet, its stations closed and
  // the configuration's starting Terra Gems; all beside the run stays. False when the key is empty
  // or the run is already its.
  bool StartRunFor(const std::string& key, const TerraformEventConfig& config);

  std::int32_t Planet() { return std::max(1, Run().Planet); }
  // Deferred: POP earned goes to the wallet and the score.
  void AddPop(const BigDouble& amount);
  // Deferred: false (nothing changes) for a negative cost or one above the wallet.
  bool TrySpendPop(const BigDouble& cost);
  std::int32_t Level(std::int32_t station);
  // Saved at once when `save_now`, else deferred.
  void SetLevel(std::int32_t station, std::int32_t level, bool save_now);
  // The levels resized to the stations and each held to 0..its cap (a cap below 1 counts as 1);
  // saved only when something changed.
  void FitLevels(const std::vector<std::int32_t>& caps);
  // The planet with all its stations closed and `wallet` in the wallet (what was left is lost);
  // the score so far becomes the planet's start score.
  void StartPlanet(std::int32_t planet, std::int32_t stations, const BigDouble& wallet);
  void SetPlanetsRewarded(std::int32_t planet);  // only raises
  void AddPlanetSeconds(float dt);                // deferred
  std::int32_t CountEntry();

  std::int32_t UpgradeLevel(TerraformUpgradeKind kind);
  void SetUpgradeLevel(TerraformUpgradeKind kind, std::int32_t level);
  // Terra Gems held at 0 or more, a negative or not-a-number fraction stored as 0.
  void SetTerraGems(std::int64_t amount, double fraction);

  bool HasBundle(bool second) { return second ? Run().BundleB : Run().BundleA; }
  void SetBundleOwned(bool second);

  BoostTimers Boosts();
  // The boost's time left plus `seconds`, one more purchase; saved at once.
  void AddBoostSeconds(bool x5, float seconds);
  // True (saved at once) when a boost ran out, else marked dirty while one runs.
  bool TickBoosts(float dt);
  void SetAdBoost(std::int64_t expiry_ms, float pop_multiplier);
  void AddAdBoostWatch();

  CollectorStore Collector();
  void SetCollector(const CollectorStore& c);
  void CountCollect();
};

}  // namespace orv::events

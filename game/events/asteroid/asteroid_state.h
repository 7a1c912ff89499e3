#pragma once
// The asteroid event's saved record: the framework layer (`Event`), the store grants carried to
// the next entry and the run layer, the player's game inside one window (reset for each new
// window). A second record holds the damaged cells of the field in play. Values that change every
// frame (ACR, field time, weapon statistics, running boosts) are written by the save scheduler;
// purchases are written at once.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/bignum.h"
#include "game/events/asteroid/asteroid_config.h"
#include "game/events/framework/carried_grants.h"
#include "game/events/framework/event_state.h"
#include "game/events/asteroid/asteroid_saved_keys.h"

namespace orv::events {

struct AsteroidRunRecord {
  std::string RunKey;  // the window this run belongs to
  bool Solo = false;
  std::int32_t Field = 1;
  BigDouble Wallet;
  BigDouble Earned;  // the score
  BigDouble FieldStartScore;
  std::int32_t FieldsRewarded = 0;
  float FieldSeconds = 0;
  std::vector<std::int32_t> WeaponLevels, WeaponStep, WeaponShip, WeaponStarsPaid;
  std::vector<std::int32_t> ShipSlots;
  std::vector<std::int32_t> UpgradeLevels;
  std::vector<std::int32_t> PendingPicks;
  bool PendingRerolled = false;
  std::vector<BigDouble> WeaponDamage, WeaponBestHit;
  std::vector<std::int64_t> WeaponBlocks;
  float BoostX2Seconds = 0, BoostX5Seconds = 0;
  std::int32_t PurchaseCount = 0;
  std::int32_t AdBoostWatches = 0;
  std::int64_t AdBoostExpiryMs = 0;
  float AdBoostAcrMult = 0;
  std::int64_t AsteroidGems = 0;
  double AsteroidGemFraction = 0;
  bool BundleA = false, BundleB = false;
  bool CollectorStarted = false;
  double CollectorStored = 0;
  std::int64_t CollectorAnchor = 0;
  std::int32_t CollectCount = 0;
  std::int32_t Entries = 0;
};
ORV_RECORD(AsteroidRunRecord, RunKey, Solo, Field, Wallet, Earned, FieldStartScore, FieldsRewarded, FieldSeconds,
           WeaponLevels, WeaponStep, WeaponShip, WeaponStarsPaid, ShipSlots, UpgradeLevels, PendingPicks,
           PendingRerolled, WeaponDamage, WeaponBestHit, WeaponBlocks, BoostX2Seconds, BoostX5Seconds, PurchaseCount,
           AdBoostWatches, AdBoostExpiryMs, AdBoostAcrMult, AsteroidGems, AsteroidGemFraction, BundleA, BundleB,
           CollectorStarted, CollectorStored, CollectorAnchor, CollectCount, Entries)

struct AsteroidRecord {
  EventRecord Event;
  // Store products bought outside a run, a count per product. `CarriedGrants` is the older form,
  // one id per purchase: read, folded into the counts and written empty.
  std::vector<std::string> CarriedGrants;
  CarriedGrantCounts CarriedCounts;
  AsteroidRunRecord Run;

  ModeLayerFields ModeFields() { return {.carried = &CarriedCounts, .carried_list = &CarriedGrants}; }
};
ORV_RECORD(AsteroidRecord, Event, CarriedGrants, CarriedCounts, Run)

// The damaged cells of the field in play: parallel lists of cell index, remaining HP and kind.
struct AsteroidFieldSnapshot {
  std::string RunKey;
  std::int32_t Field = 0;
  std::vector<std::int32_t> CellIdx;
  std::vector<double> CellHp;
  std::vector<std::uint8_t> CellKind;
};
ORV_RECORD(AsteroidFieldSnapshot, RunKey, Field, CellIdx, CellHp, CellKind)

// Bounds of stored values: lists longer than any configuration, negatives, non-finite numbers.
void NormaliseAsteroidRecord(AsteroidRecord& r);

class AsteroidState : public StoredEventState<AsteroidRecord> {
 public:
  AsteroidState(std::string key = AsteroidSavedKeys::kRecord, std::string field_key = AsteroidSavedKeys::kField);

  AsteroidRunRecord& Run() { return Record().Run; }
  const std::string& RunKey() { return Run().RunKey; }
  bool Solo() { return Run().Solo; }

  // A fresh run for a new window key (the framework layer and carried grants kept); false when the
  // key is empty or the run already belongs to it.
  bool EnsureRunFor(const std::string& key, const AsteroidEventConfig* config, bool solo);

  std::int32_t Field() { return Run().Field < 2 ? 1 : Run().Field; }
  std::int32_t FieldsCleared() { return Field() - 1; }
  void AddAcr(const BigDouble& amount);  // deferred
  bool TrySpendAcr(const BigDouble& cost, bool save);
  void AddFieldSeconds(float dt);  // deferred
  void AdvanceField();
  void SetFieldsRewarded(std::int32_t field);
  std::int32_t CountEntry();

  std::int32_t WeaponLevel(std::int32_t w) { return At(Run().WeaponLevels, w, 0); }
  std::int32_t WeaponStep(std::int32_t w) { return At(Run().WeaponStep, w, 0); }
  std::int32_t WeaponStarsPaid(std::int32_t w) { return At(Run().WeaponStarsPaid, w, 0); }
  std::int32_t WeaponShip(std::int32_t w) { return At(Run().WeaponShip, w, -1); }
  std::int32_t ShipSlots(std::int32_t s) { return At(Run().ShipSlots, s, 0); }
  std::int32_t UpgradeLevel(AsteroidUpgradeKind k) { return std::max(0, At(Run().UpgradeLevels, static_cast<std::int32_t>(k), 0)); }
  void OwnWeapon(std::int32_t w, std::int32_t step, std::int32_t ship);
  void SetWeaponLevel(std::int32_t w, std::int32_t level, std::int32_t stars_paid);
  void SetShipSlots(std::int32_t ship, std::int32_t slots);
  void SetUpgradeLevel(AsteroidUpgradeKind k, std::int32_t level);
  void SetPendingPicks(std::vector<std::int32_t> picks, bool rerolled);

  BigDouble WeaponDamage(std::int32_t w);
  BigDouble WeaponBestHit(std::int32_t w);
  std::int64_t WeaponBlocks(std::int32_t w);
  void AddWeaponStats(std::int32_t w, double damage, double best_hit, std::int32_t blocks);  // deferred

  std::int64_t AsteroidGems() { return Run().AsteroidGems; }
  double AsteroidGemFraction() { return Run().AsteroidGemFraction; }
  void SetAsteroidGems(std::int64_t amount, double fraction);
  bool HasBundle(bool second) { return second ? Run().BundleB : Run().BundleA; }
  void SetBundleOwned(bool second);

  void SetCollector(bool started, double stored, std::int64_t anchor);
  void CountCollect();
  void AddBoostSeconds(bool x5, float seconds);
  // Running timers lose dt; true (and saved at once) when one ran out.
  bool TickBoosts(float dt);
  void SetAdBoost(std::int64_t expiry_ms, float mult);

  // Store grants carried to the next entry: the framework's CarryGrant and TakeCarriedGrants.

  // The field snapshot.
  bool HasFieldFor(std::int32_t field);
  const AsteroidFieldSnapshot& FieldSnapshot() { return snapshot_.Get(); }
  void StoreField(std::int32_t field, std::vector<std::int32_t> idx, std::vector<double> hp,
                  std::vector<std::uint8_t> kind);
  void DropField();

  void DropCache() override;

 private:
  static std::int32_t At(const std::vector<std::int32_t>& v, std::int32_t i, std::int32_t fallback) {
    return i >= 0 && i < static_cast<std::int32_t>(v.size()) ? v[i] : fallback;
  }
  StoredRecord<AsteroidFieldSnapshot> snapshot_;
};

}  // namespace orv::events

#pragma once
// Every key the game saves under, spelled once. Readers and writers, the cloud-save registry
// (game/state/save_payload.cpp, whose order is part of the payload) and the scenarios that seed a
// store all name them from here. The auth session's keys belong to services/auth (below the game)
// and are spelled in auth_service.h. A record that cannot be read is kept under
// "<key>.unreadable" (engine/platform/stored_text.h).
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/platform/prefs.h"

namespace orv {

// What play can reach. Galaxy HP grows tenfold per galaxy and planet HP with every sector, so no
// save comes near these; the bounds keep per-galaxy loops short and +1 inside the integer range
// whatever a save (local or cloud, both outside input) claims.
struct SavedBounds {
  static constexpr std::int32_t kMaxGalaxy = 10000;
  static constexpr std::int32_t kMaxSector = 100000;
  static constexpr std::int32_t kMaxDailyCount = 10000;
};

// A plain integer under its own key, read and written through one typed accessor; a stored value
// outside [min, max] reads as the nearest bound.
struct StoredInt {
  std::string key;
  std::int32_t fallback = 0;
  std::int32_t min = std::numeric_limits<std::int32_t>::min();
  std::int32_t max = std::numeric_limits<std::int32_t>::max();

  bool Has() const { return Prefs().HasKey(key); }
  std::int32_t Get() const { return Get(Prefs()); }
  std::int32_t Get(const PreferenceReader& prefs) const { return Bounded(prefs.GetInt(key, fallback)); }
  std::int32_t Bounded(std::int32_t value) const { return std::clamp(value, min, max); }
  void Set(std::int32_t value) const { Prefs().SetInt(key, Bounded(value)); }
  void Set(PreferenceStore& prefs, std::int32_t value) const { prefs.SetInt(key, Bounded(value)); }
};

struct SavedKeys {
  // JSON records that travel in the cloud save, in registry order.
  static constexpr const char* kPlayerData = "orvantis.playerdata";
  static constexpr const char* kInventory = "orvantis.inventory";
  static constexpr const char* kRunState = "orvantis.runstate";
  static constexpr const char* kMetrics = "orvantis.metrics";
  static constexpr const char* kQuests = "orvantis.quests";
  static constexpr const char* kBattlePass = "orvantis.battlepass";
  static constexpr const char* kDroneMining = "orvantis.dronemining";
  static constexpr const char* kSatellites = "orvantis.satellites";
  static constexpr const char* kTournament = "orvantis.tournament";
  static constexpr const char* kSolarEvent = "orvantis.solarevent";
  static constexpr const char* kGatesEvent = "orvantis.gatesevent";
  static constexpr const char* kDysonEvent = "orvantis.dysonevent";
  static constexpr const char* kExoplanetEvent = "orvantis.exoplanetevent";
  static constexpr const char* kAsteroidEvent = "orvantis.asteroidevent";
  static constexpr const char* kAsteroidEventField = "orvantis.asteroidevent.field";
  static constexpr const char* kTerraformEvent = "orvantis.terraformevent";
  // Daily dates ("yyyyMMdd" texts) that travel in the cloud save.
  static constexpr const char* kFreeChestDate = "freechest.dailydate";
  static constexpr const char* kRewardedOfferDate = "rewardedoffer.dailydate";

  // Integers that travel in the cloud save, in registry order.
  static constexpr const char* kSector = "orvantis.sector";
  static constexpr const char* kGalaxy = "orvantis.galaxy";
  static constexpr const char* kHighestGalaxy = "orvantis.galaxy.highest";
  static constexpr const char* kSeenGalaxy = "orvantis.galaxy.seen";
  static constexpr const char* kBestSector = "orvantis.sector.best";
  static constexpr const char* kRewardedOfferCount = "rewardedoffer.dailycount";
  // The best sector of galaxy n >= 2 is under this prefix followed by n.
  static constexpr const char* kBestSectorOfGalaxyPrefix = "orvantis.sector.best.g";
  static std::string BestSectorKey(std::int32_t galaxy) {
    return galaxy > 1 ? kBestSectorOfGalaxyPrefix + std::to_string(galaxy) : std::string(kBestSector);
  }

  // Records kept on this device only.
  static constexpr const char* kOwedCompletion = "orvantis.run.completion.owed";
  static constexpr const char* kOfflinePending = "orvantis.offline.pending";
  static constexpr const char* kUser = "current_user";
  static constexpr const char* kUserHash = "current_user_hash";
  static constexpr const char* kSettings = "settings_v2";
  static constexpr const char* kStoreGranted = "orvantis.store.granted";
  static constexpr const char* kStandInStoreLedger = "standin_store.ledger";
  static constexpr const char* kAnalyticsQueue = "analytics.queue";
};

// The integers of the run's position, with the value a store without them reads as and the range
// play can reach.
struct SavedInts {
  using B = SavedBounds;
  static inline const StoredInt kSector{SavedKeys::kSector, 1, 1, B::kMaxSector};
  static inline const StoredInt kGalaxy{SavedKeys::kGalaxy, 1, 1, B::kMaxGalaxy};
  static inline const StoredInt kHighestGalaxy{SavedKeys::kHighestGalaxy, 1, 1, B::kMaxGalaxy};
  static inline const StoredInt kSeenGalaxy{SavedKeys::kSeenGalaxy, 1, 1, B::kMaxGalaxy};
  static inline const StoredInt kRewardedOfferCount{SavedKeys::kRewardedOfferCount, 0, 0, B::kMaxDailyCount};
  static StoredInt BestSector(std::int32_t galaxy) { return {SavedKeys::BestSectorKey(galaxy), 0, 0, B::kMaxSector}; }
};

}  // namespace orv

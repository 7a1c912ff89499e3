#pragma once
// Saved keys: how an owner describes the keys it saves under, and the keys game/state owns. Every
// other key is spelled and registered in its owner's folder (a `*_saved_keys.cpp` file linked whole
// into every program that reads the registry). The auth session's keys belong to services/auth
// (below the game) and are spelled in auth_service.h. A record that cannot be read is kept under
// "<key>.unreadable" (engine/platform/stored_text.h).
#include <algorithm>
#include <cstdint>
#include <functional>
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
  // The player record's wallet: credits above 10^kMaxCreditExponent are not reached (income
  // follows galaxy HP, which grows tenfold per galaxy up to the last galaxy a save can hold), and
  // gems come in shop-sized amounts, far below kMaxGems.
  static constexpr std::int64_t kMaxCreditExponent = 1000000;
  static constexpr std::int64_t kMaxGems = 1'000'000'000'000;
  // Energy refills to its cap: the configured base (100 shipped) plus the item stats' bonus, which
  // the stat calculator holds at 1e9, the drones' (450 at most) and the prestige battery's (50 at
  // its top); at load the client keeps up to 1e9 or the cap, whichever is higher. Twice 1e9 holds
  // every cap the configuration can give.
  static constexpr std::int64_t kMaxEnergy = 2'000'000'000;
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

// How restoring a cloud save treats a key that today's local play may already have claimed.
enum class DailyRule : std::uint8_t {
  kNone,
  // A "yyyyMMdd" text: the local one is kept when it is today's.
  kKeepTodaysDate,
  // An integer count of the day held under `day_key`: while that day is today locally, the larger
  // of the local count and the cloud's count of the same day.
  kTodaysCount,
};

// One saved key as its owner registers it (SaveKeyRegistry, wire/save/save_payload.h).
struct SavedKey {
  std::string key;
  // The cloud-save slot: fixes the key's place in the registry (texts, then integers, each by
  // slot), an order the upload carries; one key per slot. 0 keeps the key on this device only.
  int slot = 0;
  bool is_int = false;
  // Integers: what an absent key reads as and the range play can reach.
  std::int32_t fallback = 0;
  std::int32_t min = std::numeric_limits<std::int32_t>::min();
  std::int32_t max = std::numeric_limits<std::int32_t>::max();
  DailyRule daily = DailyRule::kNone;
  std::string day_key{};  // kTodaysCount: the date key of the count
  // Texts: what a restore stores from the incoming text (empty when the cloud save has none), the
  // local text and today ("yyyy-MM-dd"); without incoming text an empty result stores nothing.
  using Merge = std::function<std::string(const std::string& incoming, const std::string& local, const std::string& today)>;
  Merge merge{};

  bool travels() const { return slot > 0; }
  StoredInt Int() const { return {key, fallback, min, max}; }
};

// The keys game/state saves for itself: the player record, the metrics and the run's position
// (whose galaxy records the registry reads).
struct SavedKeys {
  static constexpr const char* kPlayerData = "orvantis.playerdata";
  static constexpr const char* kInventory = "orvantis.inventory";
  static constexpr const char* kMetrics = "orvantis.metrics";

  static constexpr const char* kSector = "orvantis.sector";
  static constexpr const char* kGalaxy = "orvantis.galaxy";
  static constexpr const char* kHighestGalaxy = "orvantis.galaxy.highest";
  static constexpr const char* kSeenGalaxy = "orvantis.galaxy.seen";
  static constexpr const char* kBestSector = "orvantis.sector.best";
  // The best sector of galaxy n >= 2 is under this prefix followed by n.
  static constexpr const char* kBestSectorOfGalaxyPrefix = "orvantis.sector.best.g";
  static std::string BestSectorKey(std::int32_t galaxy) {
    return galaxy > 1 ? kBestSectorOfGalaxyPrefix + std::to_string(galaxy) : std::string(kBestSector);
  }
};

// The integers of the run's position, with the value a store without them reads as and the range
// play can reach.
struct SavedInts {
  using B = SavedBounds;
  static inline const StoredInt kSector{SavedKeys::kSector, 1, 1, B::kMaxSector};
  static inline const StoredInt kGalaxy{SavedKeys::kGalaxy, 1, 1, B::kMaxGalaxy};
  static inline const StoredInt kHighestGalaxy{SavedKeys::kHighestGalaxy, 1, 1, B::kMaxGalaxy};
  static inline const StoredInt kSeenGalaxy{SavedKeys::kSeenGalaxy, 1, 1, B::kMaxGalaxy};
  static StoredInt BestSector(std::int32_t galaxy) { return {SavedKeys::BestSectorKey(galaxy), 0, 0, B::kMaxSector}; }
};

}  // namespace orv

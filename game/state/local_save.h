#pragma once
// The player's progress as a whole, over the saved-key registry: capture into a snapshot, hash,
// encode and decode the cloud payload, apply a downloaded snapshot over the local store (keeping
// today's local daily claims), wipe, make every stateful system forget its cache, and summarise the
// local progress for the cloud-save decisions. Main thread, except the work of PrepareAsync.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/signal.h"
#include "engine/platform/json_record.h"
#include "engine/platform/prefs.h"
#include "wire/save/save_payload.h"

namespace orv {

class LocalSave {
 public:
  static const std::vector<std::string>& StringKeys() { return SaveKeyRegistry::StringKeys(); }
  static const std::vector<std::string>& IntKeys() { return SaveKeyRegistry::IntKeys(); }
  static const std::vector<std::string>& KnownKeys() { return SaveKeyRegistry::KnownKeys(); }
  static const std::vector<std::string>& KnownKeyPrefixes() { return SaveKeyRegistry::KnownKeyPrefixes(); }

  // The entries in key order, as the hash and the payload expect them.
  static LocalSaveSnapshot Capture(bool capture_live_run);
  static void SortEntries(LocalSaveSnapshot& snapshot);
  static std::string Hash(const LocalSaveSnapshot& snapshot) { return SavePayload::Hash(snapshot); }

  // The main thread's share of an upload: the live run written, deferred writes flushed and the
  // store's values frozen as they stand (a few microseconds whatever the save's size). Reading the
  // keys out of it gives what Capture gives at that moment; changes after it do not reach it.
  struct Frozen {
    std::shared_ptr<const PreferenceReader> values;
    std::string nickname;
  };
  static Frozen Freeze(bool capture_live_run);
  // What Capture would have given when `frozen` was taken. Any thread.
  static LocalSaveSnapshot Read(const Frozen& frozen);

  // A frozen save made ready for upload on a worker: read, sorted, hashed and, unless its hash
  // equals `unchanged_if`, serialised, compressed and Base64-encoded.
  struct Prepared {
    std::string hash;
    bool unchanged = false;
    std::optional<std::string> payload;  // nullopt when unchanged or when encoding failed
  };
  // `done` runs on the main thread, also when the work failed (with no hash and no payload), so an
  // upload is never left waiting.
  static void PrepareAsync(Frozen frozen, std::string unchanged_if, std::function<void(Prepared)> done);
  // The hash of a frozen save, read and hashed on a worker; `done` runs on the main thread, with an
  // empty hash when the work failed.
  static void HashAsync(Frozen frozen, std::function<void(std::string hash)> done);
  // Throws InvalidDataError.
  static LocalSaveSnapshot Decode(std::string_view payload) { return SavePayload::Decode(payload); }
  static void Apply(const LocalSaveSnapshot& incoming);
  static void Wipe();
  static void DropCaches();
  static CloudSaveSummary CurrentSummary();
  static bool IsDefinitelyFresh();

  static std::int32_t LocalHighestGalaxy();
  static std::int32_t HighestGalaxyIn(const LocalSaveSnapshot& s) { return SaveKeyRegistry::HighestGalaxyIn(s); }
  static std::vector<std::string> GalaxyRecordKeys(std::int32_t highest) {
    return SaveKeyRegistry::GalaxyRecordKeys(highest);
  }
  static bool IsProgressKey(std::string_view key) { return SaveKeyRegistry::IsProgressKey(key); }
  static void DeleteEntries(std::int32_t highest);
  static void SetNickname(const std::string& nickname);

  // Raised after Apply replaced or Wipe emptied the local save.
  static inline Signal<> Replaced;

  // The systems whose caches DropCaches clears, in ascending position. The save scheduler, the
  // player state and the metrics (1, 2, 5) and the prestige, supernova and exotic effects (17-20)
  // are called directly; every other owner registers its drop at the position it spells in its
  // own folder. A registration at a built-in position never runs.
  using CacheSlot = int;
  static constexpr CacheSlot kSaveSchedulerCache = 1;
  static constexpr CacheSlot kPlayerDataCache = 2;
  static constexpr CacheSlot kMetricsCache = 5;
  static constexpr CacheSlot kPrestigeEffectsCache = 17;
  static constexpr CacheSlot kPrestigeWeaponEffectsCache = 18;
  static constexpr CacheSlot kSupernovaEffectsCache = 19;
  static constexpr CacheSlot kExoticWeaponCache = 20;
  static void RegisterCacheDropper(CacheSlot slot, std::function<void()> drop);
  static void UnregisterCacheDropper(CacheSlot slot);
};

}  // namespace orv

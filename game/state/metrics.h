#pragma once
// The store of named statistics: daily and lifetime counters, high-water marks, big-number totals,
// bit-set collections and live values computed on demand. Keys that begin "today_" reset when the
// server's UTC date changes. Saved under "orvantis.metrics" through the save scheduler.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/signal.h"
#include "engine/platform/bignum.h"
#include "engine/platform/json_record.h"
#include "game/state/records.h"
#include "wire/save/saved_keys.h"

namespace orv {

enum class MetricKind : std::int32_t {
  Accumulator = 0,
  AccumulatorBig = 1,
  HighWater = 2,
  HighWaterBig = 3,
  LiveState = 4,
  Collection = 5,
};

struct MetricRegistry {
  // The registered kind; Accumulator for an empty or unregistered key.
  static MetricKind KindOf(std::string_view key);
  static bool IsBig(std::string_view key);
  static bool IsHighWater(std::string_view key);
};

// Per-weapon keys, built once per family and indexed by the weapon kind value; kinds that the
// enumeration does not define have an empty key.
struct MetricKeys {
  static const std::string& WeaponLifetimeDamage(AttackKind kind);
  static const std::string& WeaponBestHit(AttackKind kind);
  static const std::string& WeaponBlocksDestroyed(AttackKind kind);
};

// A key resolved once, for keys paid on every destroyed cell: its registered kind, and where its
// value sits in the record, kept until the record is loaded again.
class MetricHandle {
 public:
  explicit MetricHandle(std::string key);
  const std::string& key() const { return key_; }
  MetricKind kind() const { return kind_; }

 private:
  friend class Metrics;
  std::string key_;
  MetricKind kind_;
  mutable std::uint64_t generation_ = 0;  // the record's load the slot belongs to; 0: none
  mutable std::size_t slot_ = 0;
};

struct MetricsDto {
  std::string DateUtc;
  std::vector<std::string> NumKeys;
  std::vector<double> NumValues;
  std::vector<std::string> BigKeys;
  std::vector<BigDouble> BigValues;
  std::vector<std::string> ColKeys;
  std::vector<std::int64_t> ColMasks;
};
ORV_RECORD(MetricsDto, DateUtc, NumKeys, NumValues, BigKeys, BigValues, ColKeys, ColMasks)

class Metrics {
 public:
  using Dto = MetricsDto;
  static constexpr const char* kKey = SavedKeys::kMetrics;

  static double Get(std::string_view key);
  static BigDouble GetBig(std::string_view key);
  static void Add(std::string_view key, double amount);
  static void AddBig(std::string_view key, const BigDouble& amount);
  static void Observe(std::string_view key, double value);
  static void ObserveBig(std::string_view key, const BigDouble& value);
  // The same as the forms by key, without looking the key up again.
  static double Get(const MetricHandle& key);
  static void Add(const MetricHandle& key, double amount);
  static void AddBig(const MetricHandle& key, const BigDouble& amount);
  static void ObserveBig(const MetricHandle& key, const BigDouble& value);
  static void MarkDistinct(const MetricHandle& key, std::int32_t index);
  static void SetValue(std::string_view key, double value);
  static void MarkDistinct(std::string_view key, std::int32_t index);
  static void RegisterLiveProvider(const std::string& key, std::function<double()> provider);

  // Daily rollover and change notification, once per frame.
  static void Tick();
  // The server clock's UTC date "yyyy-MM-dd".
  static std::string UtcDay();
  // The writer for the save scheduler.
  static bool WritePendingToPrefs();
  static void DropCache();

  static bool IsLoaded();
  static bool IsDirty();
  static bool HasPendingPersist();
  // The record in memory (loaded first).
  static const Dto& Record();

  static inline Signal<> Changed;
  static inline Signal<> DailyRolledOver;
};

}  // namespace orv

#pragma once
// The install's attribution: the record the attribution service reports, kept in the preference
// store, its acquisition segment, and the announcements of a new record and of a completed
// purchase. The attribution service calls back on threads of its own: every callback is queued
// under a lock and run on the main thread by Tick. Cached device and advertising ids are stored
// for the attribution service only and never written to a log.
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "game/analytics/acquisition_info.h"

namespace orv {

class PreferenceStore;

// The attribution service's record of an install.
struct AttributionRecord {
  std::optional<std::string> network, campaign, adgroup, creative, tracker_token, cost_type, cost_currency;
  std::optional<double> cost_amount;
};

class TrackingController {
 public:
  static constexpr const char* kRecordKey = "attribution_record";
  static constexpr const char* kAdidKey = "attribution_adid";
  static constexpr const char* kAdvertisingIdKey = "attribution_gps_adid";
  // The longest text of a record kept, as analytics keeps it.
  static constexpr std::size_t kMaxTextBytes = 256;

  // Raised after a new resolved record was stored.
  static inline Signal<> AttributionUpdated;
  // Raised once per newly completed purchase: product id, currency code, price, transaction id.
  static inline Signal<std::string, std::string, double, std::string> PurchaseCompleted;

  explicit TrackingController(PreferenceStore& prefs);

  const AcquisitionInfo& Acquisition() const { return acquisition_; }
  const std::string& AttributionAdid() const { return adid_; }

  // Any thread: the service's current or changed attribution (absent: ignored).
  void OnAttributionChanged(std::optional<AttributionRecord> record);
  // Any thread: a device id of the attribution service for `key` (kAdidKey, kAdvertisingIdKey).
  void CacheDeviceId(const std::string& key, std::optional<std::string> value);
  // Any thread: queues an action for the main thread.
  void ExecuteOnMainThread(std::function<void()> action);
  // Main thread, once per frame: runs the queued actions in arrival order, outside the lock.
  void Tick();

 private:
  void ApplyAttribution(const AttributionRecord& r);

  PreferenceStore& prefs_;
  AcquisitionInfo acquisition_;
  std::string adid_, advertising_id_;
  std::mutex mu_;
  std::vector<std::function<void()>> queue_;
};

}  // namespace orv

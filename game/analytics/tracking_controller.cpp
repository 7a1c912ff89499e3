/*
 * Carries attribution data from the service's threads to the main thread and into the preference
 * store. OnAttributionChanged and CacheDeviceId check their input and queue a closure under mu_;
 * after construction, acquisition_ and the two ids change only in those closures, which Tick runs.
 * The constructor restores the stored values, so they can be read before the service has answered.
 */
#include "game/analytics/tracking_controller.h"


#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "engine/platform/stored_text.h"

namespace orv {

TrackingController::TrackingController(PreferenceStore& prefs) : prefs_(prefs) {
  adid_ = prefs_.GetString(kAdidKey);
  advertising_id_ = prefs_.GetString(kAdvertisingIdKey);
  auto cached = LoadStored<AcquisitionInfo>(prefs_, "Tracking", kRecordKey,
                                            [](std::string_view text) { return FromJsonText<AcquisitionInfo>(text); });
  if (cached.value) acquisition_ = std::move(*cached.value);
}

void TrackingController::ExecuteOnMainThread(std::function<void()> action) {
  if (!action) return;
  std::lock_guard lock(mu_);
  queue_.push_back(std::move(action));
}

void TrackingController::Tick() {
  for (;;) {
    std::function<void()> next;
    {
      std::lock_guard lock(mu_);
      if (queue_.empty()) return;
      next = std::move(queue_.front());
      queue_.erase(queue_.begin());
    }
    // Run with the lock released, so an action may queue another without deadlocking on mu_; that
    // one still runs in this Tick.
    next();
  }
}

void TrackingController::OnAttributionChanged(std::optional<AttributionRecord> record) {
  if (!record) return;
  ExecuteOnMainThread([this, r = std::move(*record)] { ApplyAttribution(r); });
}

void TrackingController::CacheDeviceId(const std::string& key, std::optional<std::string> value) {
  // A longer id is refused whole, not cut like the attribution texts, because a shortened id would
  // be a different id.
  if (!value || value->empty() || value->size() > 256) return;
  ExecuteOnMainThread([this, key, v = std::move(*value)] {
    if (key == kAdidKey) adid_ = v;
    else if (key == kAdvertisingIdKey) advertising_id_ = v;
    else return;
    if (prefs_.GetString(key) != v) {
      prefs_.SetString(key, v);
      prefs_.Save();
    }
  });
}

void TrackingController::ApplyAttribution(const AttributionRecord& r) {
  // Texts from the service are cut to what analytics keeps.
  auto cut = [](const std::optional<std::string>& s) { return s ? s->substr(0, 256) : std::string(); };
  AcquisitionInfo info;
  info.Network = cut(r.network);
  info.Campaign = cut(r.campaign);
  info.Adgroup = cut(r.adgroup);
  info.Creative = cut(r.creative);
  info.TrackerToken = cut(r.tracker_token);
  info.CostType = cut(r.cost_type);
  info.HasCostAmount = r.cost_amount.has_value();
  info.CostAmount = r.cost_amount.value_or(0);
  info.CostCurrency = cut(r.cost_currency);
  if (!info.IsResolved()) return;  // an unresolved callback never replaces a stored record
  const std::string text = ToJsonText(info);
  // An identical record causes neither a write nor a signal.
  if (text == prefs_.GetString(kRecordKey)) return;
  prefs_.SetString(kRecordKey, text);
  prefs_.Save();
  // Assigned before the signal, so that a listener calling Acquisition reads the new record.
  acquisition_ = std::move(info);
  AttributionUpdated.Emit();
}

}  // namespace orv

#pragma once
// The game's one door to the analytics service: LogEvent adds the nine global parameters and
// turns values into the service's types; the currency events (with the weapon-milestone gems
// summed in the preference store and sent as one event), the install's attribution and the
// lifetime purchases are its own. Nothing is sent before the service is ready. Debug logging is
// off outside debug builds, and even then the values of id parameters are never written.
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/signal.h"
#include "services/analytics/analytics_service.h"

namespace orv {

class PreferenceStore;
struct AcquisitionInfo;

using AnalyticsValue = std::variant<std::monostate, std::int32_t, std::int64_t, float, double, bool, std::string>;
using AnalyticsParams = std::vector<std::pair<std::string, AnalyticsValue>>;

// Readers of the global parameters; an unset reader gives 0.
struct AnalyticsGlobals {
  std::function<std::int64_t()> session_number, lifetime_ads_watched, lifetime_purchase_count, playtime_sec,
      prestige_count, planet_index, galaxy_index, planet_global_index, game_session_id;
};

class AnalyticsController {
 public:
  static constexpr const char* kBatchPrefix = "analytics.batch.";
  static constexpr const char* kAttributionLoggedKey = "analytics.attribution_logged";
  static const std::set<std::string>& BatchedEarnSources();

  bool EnableAnalytics = true;
#ifdef NDEBUG
  bool EnableDebugLogs = false;
#else
  bool EnableDebugLogs = true;
#endif

  // Raised once when start-up settles: true when the service is ready.
  Signal<bool> SdkInitialized;

  AnalyticsController(analytics::AnalyticsService& service, PreferenceStore& prefs, AnalyticsGlobals globals,
                      std::function<std::int64_t()> now_ms);
  ~AnalyticsController();

  // The service's start-up settled. Ready: events flow, the user id is applied.
  void Init(bool service_ready);
  bool IsSdkReady() const { return ready_; }
  bool IsSdkInitSettled() const { return settled_; }
  void SubscribeSdkInit(std::function<void(bool)> handler);
  bool CanLog() const { return EnableAnalytics && ready_; }

  // Sends one event; the caller's map (when given) receives the global parameters.
  void LogEvent(const std::string& name, AnalyticsParams* params = nullptr);

  void OnEarnVirtualCurrency(const std::string& currency, std::int64_t amount, const std::string& source,
                             std::int64_t balance_after);
  void OnSpendVirtualCurrency(const std::string& currency, std::int64_t amount, const std::string& sink,
                              std::int64_t balance_after, const std::optional<std::string>& upgrade_id,
                              std::int32_t level_after, const std::optional<std::string>& resource_id);
  // Sends the summed earnings (pause, quit, before a prestige); they stay while not ready.
  void FlushBatchedEarnings();
  // The gem balance sent with a flushed batch.
  std::function<std::int64_t()> gem_balance;

  void ApplyUserId(const std::string& uid);
  // "acq_segment" and "acq_network" and, once per distinct record, "attribution_resolved".
  // registration_s below 0: unknown.
  void SyncAttribution(const AcquisitionInfo& info, const std::string& adid, std::int64_t registration_s,
                       std::int64_t now_s);

  // Takes the player state's currency reports (GameEvents) until destroyed.
  void Subscribe();

  // The service's value of an analytics parameter.
  static analytics::ParamValue Convert(const AnalyticsValue& v);

 private:
  analytics::AnalyticsService& service_;
  PreferenceStore& prefs_;
  AnalyticsGlobals globals_;
  std::function<std::int64_t()> now_ms_;
  bool ready_ = false;
  bool settled_ = false;
  bool subscribed_ = false;
};

}  // namespace orv

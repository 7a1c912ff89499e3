/*
 * Turns game reports into analytics events, all of which leave through LogEvent and are dropped
 * there unless analytics is enabled and the service is ready. Currency reports arrive through the
 * GameEvents hooks once Subscribe has run; earnings from batched sources are summed in the
 * preference store instead and wait for FlushBatchedEarnings. Init settles the start-up result
 * once and tells the waiting handlers. Attribution is compared with a stored fingerprint, so the
 * same record is not logged twice in a row.
 */
#include "game/analytics/analytics_controller.h"

#include <charconv>

#include "engine/platform/format.h"
#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "game/analytics/acquisition_info.h"
#include "game/seams/game_events.h"

namespace orv {
namespace {

constexpr const char* kOwner = "Analytics";
constexpr std::size_t kCut = 100;

std::string Cut(const std::string& s, std::size_t n = kCut) { return s.size() <= n ? s : s.substr(0, n); }

// Parameters whose values name a device, an install, an account or an ad (never in a log line).
bool IsIdName(const std::string& name) {
  // A plain, case-sensitive suffix test: "adid", "upgrade_id" and "game_session_id" all match. A
  // new parameter that carries an identifier needs a name ending this way to be masked in the
  // debug log.
  return name.size() >= 2 && name.compare(name.size() - 2, 2, "id") == 0;
}

std::int64_t Read(const std::function<std::int64_t()>& f) { return f ? f() : 0; }

std::int64_t ParseInt64(const std::string& s) {
  std::int64_t v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be a number in range; an empty text, "12x" or an overflow gives 0, so an
  // unreadable stored sum counts as no sum.
  return r.ec == std::errc() && r.ptr == s.data() + s.size() ? v : 0;
}

std::string DebugText(const analytics::ParamValue& v) {
  if (const auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&v)) return fmt::Format(*d, "0.######");
  return std::get<std::string>(v);
}

}  // namespace

// Both the earning handler and the flush go by this set. A source taken out of it while a sum is
// stored would leave that sum unsent, because the flush looks only at the names listed here.
const std::set<std::string>& AnalyticsController::BatchedEarnSources() {
  static const std::set<std::string> s{"attack_milestone"};
  return s;
}

AnalyticsController::AnalyticsController(analytics::AnalyticsService& service, PreferenceStore& prefs,
                                         AnalyticsGlobals globals, std::function<std::int64_t()> now_ms)
    : service_(service), prefs_(prefs), globals_(std::move(globals)), now_ms_(std::move(now_ms)) {}

AnalyticsController::~AnalyticsController() {
  // The hooks capture `this`, so they must be cleared before the object goes. The flag keeps a
  // controller that never subscribed from clearing the handlers of another one.
  if (subscribed_) {
    GameEvents::OnEarn = nullptr;
    GameEvents::OnSpend = nullptr;
  }
}

void AnalyticsController::Subscribe() {
  subscribed_ = true;
  GameEvents::OnEarn = [this](const std::string& c, std::int64_t a, const std::string& s, std::int64_t b) {
    OnEarnVirtualCurrency(c, a, s, b);
  };
  GameEvents::OnSpend = [this](const std::string& c, std::int64_t a, const std::string& s, std::int64_t b,
                               const std::optional<std::string>& up, std::int32_t lvl,
                               const std::optional<std::string>& res) { OnSpendVirtualCurrency(c, a, s, b, up, lvl, res); };
}

void AnalyticsController::Init(bool service_ready) {
  // The first result stands; later calls change nothing and raise no signal.
  if (settled_) return;
  ready_ = service_ready;
  // Both flags are set before the signal is raised, so a handler can already log events, and one
  // that subscribes another handler gets it called at once.
  settled_ = true;
  if (!ready_) log::Error(kOwner, "the analytics service did not start; no events this run");
  SdkInitialized.Emit(ready_);
}

// The handler runs once with the start-up result, which can be false: immediately if start-up has
// settled, otherwise when Init raises the signal.
void AnalyticsController::SubscribeSdkInit(std::function<void(bool)> handler) {
  if (!handler) return;
  if (settled_) return handler(ready_);
  // The flag is shared because a stored callable may be copied; every copy then sees that the
  // handler has run. It is set before the call, so a nested raise cannot run the handler again.
  auto once = std::make_shared<bool>(false);
  SdkInitialized.Connect([handler = std::move(handler), once](bool ok) {
    if (*once) return;
    *once = true;
    handler(ok);
  });
}

// Narrows the game's value types to the three the service takes: integers and booleans become
// 64-bit integers (true is 1), floats become doubles, and an unset value becomes an empty string.
analytics::ParamValue AnalyticsController::Convert(const AnalyticsValue& v) {
  struct Visitor {
    analytics::ParamValue operator()(std::monostate) const { return std::string(); }
    analytics::ParamValue operator()(std::int32_t i) const { return std::int64_t{i}; }
    analytics::ParamValue operator()(std::int64_t i) const { return i; }
    analytics::ParamValue operator()(float f) const { return static_cast<double>(f); }
    analytics::ParamValue operator()(double d) const { return d; }
    analytics::ParamValue operator()(bool b) const { return std::int64_t{b ? 1 : 0}; }
    analytics::ParamValue operator()(const std::string& s) const { return s; }
  };
  return std::visit(Visitor{}, v);
}

void AnalyticsController::LogEvent(const std::string& name, AnalyticsParams* params) {
  if (!CanLog()) return;
  AnalyticsParams local;
  // With a caller's list the globals are appended to that list itself. Sending the same list again
  // would therefore repeat the global values of the first send, since names already present are
  // kept. A dropped event leaves the list untouched.
  AnalyticsParams& p = params ? *params : local;
  const std::pair<const char*, std::int64_t> globals[] = {
      {"session_number", Read(globals_.session_number)},
      {"lifetime_ads_watched", Read(globals_.lifetime_ads_watched)},
      {"lifetime_purchase_count", Read(globals_.lifetime_purchase_count)},
      {"playtime_sec", Read(globals_.playtime_sec)},
      {"prestige_count", Read(globals_.prestige_count)},
      {"planet_index", Read(globals_.planet_index)},
      {"galaxy_index", Read(globals_.galaxy_index)},
      {"planet_global_index", Read(globals_.planet_global_index)},
      {"game_session_id", Read(globals_.game_session_id)},
  };
  // A parameter the caller set under a global's name wins, and the global is not added a second
  // time.
  for (const auto& [gname, value] : globals) {
    bool set = false;
    for (const auto& [k, _] : p)
      if (k == gname) {
        set = true;
        break;
      }
    if (!set) p.emplace_back(gname, value);
  }
  analytics::Event e;
  e.name = name;
  e.ts_ms = now_ms_ ? now_ms_() : 0;
  e.params.reserve(p.size());
  for (const auto& [k, v] : p) e.params.push_back({k, Convert(v)});
  // The log lines must come before the send, which moves the event away.
  if (EnableDebugLogs) {
    log::Info(kOwner, "LogEvent: " + name);
    for (const auto& param : e.params)
      log::Info(kOwner, param.name + ": " + (IsIdName(param.name) ? std::string("(id)") : DebugText(param.value)));
  }
  service_.LogEvent(std::move(e));
}

void AnalyticsController::OnEarnVirtualCurrency(const std::string& currency, std::int64_t amount,
                                                const std::string& source, std::int64_t balance_after) {
  // This path does not ask whether events can be sent, so earnings made before the service is
  // ready are still counted. Two earnings of 5 and 7 leave an amount of "12" and a count of 2. The
  // balance passed in is not stored; the flush reads its own.
  if (BatchedEarnSources().count(source)) {
    const std::string p = kBatchPrefix + source;
    // The amount is kept as text because it is 64 bits wide, while the count fits the store's
    // 32-bit integer.
    const std::int64_t sum = ParseInt64(prefs_.GetString(p + ".amount", "0"));
    // Saturating: a sum that would overflow stays at the largest amount.
    const std::int64_t next = amount > 0 && sum > INT64_MAX - amount ? INT64_MAX : sum + amount;
    prefs_.SetString(p + ".amount", std::to_string(next));
    const std::int32_t count = prefs_.GetInt(p + ".count", 0);
    prefs_.SetInt(p + ".count", count == INT32_MAX ? count : count + 1);
    // Each earning overwrites the currency, so a batched source must pay in one currency only.
    prefs_.SetString(p + ".currency", currency);
    return;
  }
  AnalyticsParams params{{"currency_type", currency},
                         {"currency_amount", amount},
                         {"source_name", source},
                         {"balance_after", balance_after}};
  LogEvent("earn_virtual_currency", &params);
}

void AnalyticsController::OnSpendVirtualCurrency(const std::string& currency, std::int64_t amount,
                                                 const std::string& sink, std::int64_t balance_after,
                                                 const std::optional<std::string>& upgrade_id, std::int32_t level_after,
                                                 const std::optional<std::string>& resource_id) {
  AnalyticsParams params{{"currency_type", currency},
                         {"currency_amount", amount},
                         {"sink_name", sink},
                         {"balance_after", balance_after}};
  // The level is sent only together with an upgrade id; without one, `level_after` is ignored.
  if (upgrade_id) {
    params.emplace_back("upgrade_id", *upgrade_id);
    params.emplace_back("level_after", level_after);
  }
  if (resource_id) params.emplace_back("resource_id", *resource_id);
  LogEvent("spend_virtual_currency", &params);
}

void AnalyticsController::FlushBatchedEarnings() {
  // Leaving here, before any key is read or deleted, is what preserves the sums until a later
  // flush.
  if (!CanLog()) return;
  for (const std::string& s : BatchedEarnSources()) {
    const std::string p = kBatchPrefix + s;
    const std::int32_t count = prefs_.GetInt(p + ".count", 0);
    // The count, not the amount, tells whether a batch exists: a missing key reads as 0 and no
    // event is sent.
    if (count < 1) continue;
    AnalyticsParams params{{"currency_type", prefs_.GetString(p + ".currency", "gem")},
                           {"currency_amount", ParseInt64(prefs_.GetString(p + ".amount", "0"))},
                           {"source_name", s},
                           {"balance_after", Read(gem_balance)},
                           {"batched_count", count}};
    LogEvent("earn_virtual_currency", &params);
    // The keys are removed only after the event was handed over, and the next earning then starts
    // from an amount and count of 0.
    prefs_.DeleteKey(p + ".amount");
    prefs_.DeleteKey(p + ".count");
    prefs_.DeleteKey(p + ".currency");
  }
}

void AnalyticsController::ApplyUserId(const std::string& uid) {
  // An id given before the service is ready is not remembered, so the caller has to apply it again
  // after start-up.
  if (ready_ && !uid.empty()) service_.SetUserId(uid);
}

void AnalyticsController::SyncAttribution(const AcquisitionInfo& info, const std::string& adid,
                                          std::int64_t registration_s, std::int64_t now_s) {
  if (!CanLog() || !info.IsResolved()) return;
  const std::string segment = info.Segment();
  // The user properties are set on every call with a resolved record; only the event below depends
  // on the fingerprint. An empty network passes no value rather than an empty text.
  service_.SetUserProperty("acq_segment", segment);
  service_.SetUserProperty("acq_network",
                           info.Network.empty() ? std::nullopt : std::optional<std::string>(Cut(info.Network, 36)));
  // The fingerprint uses the full texts, so records that differ only beyond the length cut still
  // count as different.
  const std::string fingerprint = info.Fingerprint();
  const std::string logged = prefs_.GetString(kAttributionLoggedKey);
  if (fingerprint == logged) return;
  AnalyticsParams params{{"acq_segment", segment}};
  // Empty fields are left out of the event, and the others are cut to 100 bytes.
  auto add = [&](const char* name, const std::string& v) {
    if (!v.empty()) params.emplace_back(name, Cut(v));
  };
  add("network", info.Network);
  add("campaign", info.Campaign);
  add("adgroup", info.Adgroup);
  add("creative", info.Creative);
  add("tracker_token", info.TrackerToken);
  add("cost_type", info.CostType);
  if (info.HasCostAmount) params.emplace_back("cost_amount", info.CostAmount);
  add("cost_currency", info.CostCurrency);
  add("adid", adid);
  // True when an earlier fingerprint was stored, meaning that this event replaces an attribution
  // already reported.
  params.emplace_back("is_update", !logged.empty());
  // Whole minutes, rounded down: registered at 1000 and now 1150 gives 150 / 60 = 2. A clock that
  // reads earlier than the registration gives 0, which keeps -1 for an unknown registration.
  params.emplace_back("minutes_since_install",
                      registration_s < 0 ? std::int64_t{-1} : std::max<std::int64_t>(0, (now_s - registration_s) / 60));
  LogEvent("attribution_resolved", &params);
  // Stored only once the event was logged. A call that returned early because events cannot be
  // sent leaves the old fingerprint, so the next call tries again.
  prefs_.SetString(kAttributionLoggedKey, fingerprint);
  prefs_.Save();
}

}  // namespace orv

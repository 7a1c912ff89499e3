#pragma once
// The game's analytics events: the handlers behind `GameTracking`, the first use of features, the
// offers' show and close reports, the shortfall taps, the tournament join, and every event mode's
// events (their life cycle heard from the event framework, their economy through ModeEvent).
// Counters and one-shot guards live in preference keys beginning "analytics.".
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/signal.h"
#include "game/analytics/analytics_controller.h"

namespace orv {

class PreferenceStore;

class GameAnalytics {
 public:
  static constexpr const char* kFirstUseKey = "analytics.first_use_features";
  static constexpr const char* kOfferShowCountPrefix = "analytics.offer_show_count.";
  static constexpr const char* kTournamentJoinCountKey = "analytics.tournament_join_count";
  static constexpr const char* kSkillRollCountKey = "analytics.skill_roll_count";

  // The store's price of a product: the localized price as a number and its ISO 4217 code.
  struct Price {
    double price = 0;
    std::string currency;
  };
  using PriceLookup = std::function<std::optional<Price>(const std::string& product)>;

  GameAnalytics(AnalyticsController& analytics, PreferenceStore& prefs, std::function<std::int64_t()> game_session_id,
                PriceLookup prices);
  ~GameAnalytics();
  GameAnalytics(const GameAnalytics&) = delete;
  GameAnalytics& operator=(const GameAnalytics&) = delete;

  // Installs the GameTracking handlers and listens to the event framework until destroyed; the
  // installed one also reports the later layers' first uses and shortfalls (AnalyticsEvents).
  void Install();
  static GameAnalytics* Current() { return current_; }

  void FeatureUsed(const std::string& feature);
  void CurrencyShort(const std::string& currency, const std::string& sink, std::int64_t cost, std::int64_t balance,
                     const std::optional<std::string>& resource_id = std::nullopt);
  // Returns the offer's new show count.
  std::int32_t OfferShown(const std::string& offer_id, const std::optional<std::string>& product_id,
                          const std::string& trigger, bool counts_for_session);
  void OfferClosed(const std::string& offer_id, const std::optional<std::string>& product_id, const std::string& trigger,
                   std::int32_t show_count, const std::string& result, bool buy_tapped, std::int32_t sec_on_screen);
  void TournamentJoined(bool joined, const std::optional<std::string>& key, const std::optional<std::string>& reason,
                        bool not_ready);
  std::int32_t SessionShowCount() const { return offer_session_count_; }

  // An event mode's event by its name, with the values of its parameters after "event_key" in
  // the catalogue's order. False (and nothing sent) for a name outside the catalogue or a wrong
  // number of values. Multipliers and seconds are rounded as the catalogue says; the generator
  // events send only level 1 and multiples of 25.
  bool ModeEvent(const std::string& name, const std::optional<std::string>& event_key,
                 const std::vector<AnalyticsValue>& values);

  // The catalogue of the event modes' events: parameter names in order, with "event_key" where it
  // stands, and how each value is sent.
  enum class Kind { Int, Number, Text, RoundedNumber, RoundedSeconds };
  struct ModeEventSpec {
    std::string_view name;
    std::vector<std::pair<std::string_view, Kind>> params;
  };
  static const std::vector<ModeEventSpec>& ModeEvents();

  static std::string NormalizeReason(const std::optional<std::string>& reason);
  static std::string EventKey(const std::optional<std::string>& key);
  static std::string OfferResult(bool purchased, bool failed, bool cancelled);
  static bool ReportsGeneratorLevel(std::int32_t level) { return level == 1 || (level > 0 && level % 25 == 0); }

 private:
  void Log(const std::string& name, AnalyticsParams params);
  void AddOfferPrice(AnalyticsParams& p, const std::optional<std::string>& product);
  std::int32_t Bump(const std::string& key);

  AnalyticsController& analytics_;
  PreferenceStore& prefs_;
  std::function<std::int64_t()> game_session_id_;
  PriceLookup prices_;
  std::vector<std::string> first_used_;
  bool first_used_loaded_ = false;
  std::int64_t offer_session_id_ = 0;
  std::int32_t offer_session_count_ = 0;
  std::vector<ScopedConnection> listening_;
  bool installed_ = false;
  static inline GameAnalytics* current_ = nullptr;
};

}  // namespace orv

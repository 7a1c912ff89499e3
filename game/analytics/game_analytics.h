#pragma once
// The game's analytics events: the handlers behind `GameTracking`, the first use of features, the
// offers' show and close reports, the shortfall taps, the tournament join, and the event modes'
// events by the schemas they register (their life cycle reported by the event framework's
// registration, their economy through ModeEvent).
// Counters and one-shot guards live in preference keys beginning "analytics.".
#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/signal.h"
#include "game/analytics/analytics_controller.h"
#include "game/analytics/mode_analytics.h"

namespace orv {

class PreferenceStore;

class GameAnalytics {
 public:
  static constexpr const char* kFirstUseKey = "analytics.first_use_features";
  static constexpr const char* kOfferShowCountPrefix = "analytics.offer_show_count.";
  static constexpr const char* kTournamentJoinCountKey = "analytics.tournament_join_count";
  static constexpr const char* kSkillRollCountKey = "analytics.skill_roll_count";
  static constexpr const char* kOnboardingLastKey = "analytics.onboarding_last_logged";
  static constexpr const char* kRevealedKey = "analytics.features_revealed";
  static constexpr const char* kPrestigeCountKey = "analytics.prestige_count";
  static constexpr const char* kPrestigePlaytimeKey = "analytics.playtime_at_last_prestige_sec";
  static constexpr const char* kPlanetStartKey = "analytics.planet_start_playtime_sec";
  static constexpr const char* kPlanetSkillsKey = "analytics.planet_skill_activations";
  static constexpr const char* kPlanetGlobalIndexKey = "analytics.planet_global_index";
  static constexpr const char* kChestCountKey = "analytics.chest_open_count";
  static constexpr const char* kOnboardingStepNames[7] = {"gameplay_started",  "boost_revealed",  "prestige_revealed",
                                                           "first_planet_done", "skills_revealed", "inventory_revealed",
                                                           "completed"};

  // What the progress catch-up reads of the game: the onboarding stage, whether onboarding is
  // skipped by the developer flag, and the revealed features in their reporting order.
  struct Progress {
    std::int32_t stage = 0;
    bool skip_steps = false;
    std::vector<std::string> revealed;
  };
  // What a planet's completion reads of the game at the moment it completes.
  struct PlanetCompletion {
    std::int32_t skills_equipped = 0;
    bool first_clear = false;
    std::string weapon_levels;
  };
  // One opened chest's entry: entries without an item definition are only counted.
  struct ChestEntry {
    bool has_definition = false;
    bool blueprint = false;
    std::int32_t rarity = 0;
  };
  struct OfflineClaim {
    std::int64_t seconds_away = 0;
    bool capped = false;
    double amount = 0;
    bool ad_doubled = false;
    std::string claim_type;
    std::int32_t duration_upgrade_level = 0, income_upgrade_level = 0;
  };

  // The active play time in seconds and the planets completed over the install (0 while unset).
  std::function<std::int64_t()> playtime_sec;
  std::function<double()> lifetime_planets_completed;
  // The game's progress for the catch-up run on every onboarding change (unset: none runs).
  std::function<Progress()> progress;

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

  // Installs the GameTracking handlers and connects the registered contributors until destroyed;
  // the installed one also reports the later layers' first uses and shortfalls (AnalyticsEvents).
  void Install();
  // A later layer's own reporting (the event framework's life cycle): connects its signals to this
  // object's events at Install and hands back the connections, which end with this object.
  using Contributor = std::function<std::vector<ScopedConnection>(GameAnalytics&)>;
  static void Register(Contributor contributor);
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

  // Steps and reveals reached since the last report, once gameplay has started in this app run;
  // the first call on an install that already progressed takes the current state as reported.
  void CatchUpProgress(const Progress& progress);
  void GameplayStarted() { gameplay_started_ = true; }
  void OnboardingSkipped();
  void PlanetCompleted(const PlanetCompletion& planet);
  void PrestigeCompleted(std::int64_t gained, std::int32_t planet, std::int32_t galaxy,
                         const std::string& weapon_levels);
  void GalaxyTravel(std::int32_t from, std::int32_t to, bool with_prestige);
  void GalaxyUnlocked(std::int32_t galaxy);
  void OfflineEarningClaimed(const OfflineClaim& claim);
  void DailyQuestClaimed(const std::string& task_id, std::int32_t claimed_today);
  void ChestOpened(std::int32_t chest_type, const std::string& source, const std::vector<ChestEntry>& entries,
                   std::int32_t gem_cost, std::int32_t queued_after);
  void BlueprintCrafted(const std::string& item_id);
  // One star of an exotic weapon (one call per star gained, in rising order) and a chosen evolution.
  void ExoticStarGained(std::int32_t weapon_kind, std::int32_t star, std::int64_t shards, std::int32_t week_weapon_kind,
                        double pack_multiplier);
  void ExoticEvolutionChosen(std::int32_t weapon_kind, std::int32_t star, std::int32_t option);
  void ExoticPackPurchased(const std::string& pack_id, std::int64_t shards, std::int32_t weapon_kind,
                           double pack_multiplier);
  void DarkMatterPackPurchased(bool epic, std::int64_t paid, double pack_multiplier, std::int32_t supernova_count);

  // Global parameters of every event.
  std::int64_t PrestigeCount() const;
  // 1-based over the install's life; the first read seeds it from the planets completed so far.
  std::int64_t PlanetGlobalIndex();
  std::int64_t SecSincePrestige() const;
  // The batched earnings are sent before a completion's own event (set by the shell).
  std::function<void()> flush_batched_earnings;

  // An event mode's event by its name, with the values of its parameters after "event_key" in
  // the catalogue's order. False (and nothing sent) for a name outside the catalogue or a wrong
  // number of values. Multipliers and seconds are rounded as the catalogue says; an event of
  // milestone levels sends only level 1 and multiples of 25.
  bool ModeEvent(const std::string& name, const std::optional<std::string>& event_key,
                 const std::vector<AnalyticsValue>& values);

  // The registered modes' catalogue (ModeAnalytics): parameter names in order, with "event_key"
  // where it stands, and how each value is sent.
  using Kind = ModeEventKind;
  using ModeEventSpec = ::orv::ModeEventSpec;
  static const std::vector<ModeEventSpec>& ModeEvents();

  static std::string NormalizeReason(const std::optional<std::string>& reason);
  static std::string EventKey(const std::optional<std::string>& key);
  static std::string OfferResult(bool purchased, bool failed, bool cancelled);
  static bool ReportsGeneratorLevel(std::int32_t level) { return level == 1 || (level > 0 && level % 25 == 0); }

 private:
  void Log(const std::string& name, AnalyticsParams params);
  void AddOfferPrice(AnalyticsParams& p, const std::optional<std::string>& product);
  std::int32_t Bump(const std::string& key);
  std::int64_t Playtime() const { return playtime_sec ? std::max<std::int64_t>(0, playtime_sec()) : 0; }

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
  bool gameplay_started_ = false;
  static inline GameAnalytics* current_ = nullptr;
};

// A layer's registration file holds one of these at namespace scope (linked whole into the client
// by `orv_registrations`).
struct GameAnalyticsRegistration {
  explicit GameAnalyticsRegistration(GameAnalytics::Contributor contributor) {
    GameAnalytics::Register(std::move(contributor));
  }
};

}  // namespace orv

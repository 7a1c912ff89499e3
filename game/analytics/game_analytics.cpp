/*
 * Logs gameplay milestones and keeps the counters those events need in the preference store, so
 * that numbering carries on across sessions. Install fills the global GameTracking hooks with
 * lambdas that lead back here, and other reports come as direct calls; almost all of them end in
 * Log, which passes the parameters to the controller. Planet and prestige reports share playtime
 * marks and a skill counter, so they must log the old values before resetting them. First uses and
 * revealed features are kept as comma-separated lists, which is why ids containing a comma are
 * refused.
 */
#include "game/analytics/game_analytics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/platform/format.h"
#include "engine/platform/invariant_parse.h"
#include "engine/platform/prefs.h"
#include "engine/platform/utf.h"
#include "game/analytics/analytics_ids.h"
#include "game/seams/game_tracking.h"

namespace orv {

namespace {

// At most `n` code points of UTF-8 text.
std::string CutCodePoints(const std::string& s, std::size_t n) {
  // Counts the bytes that start a code point and stops at the one after the nth. For "aéb" and n =
  // 2 it stops at byte 3 and returns "aé", so no multi-byte character is split.
  std::size_t count = 0, i = 0;
  for (; i < s.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character and are passed over without counting.
    if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
    if (count == n) break;
    ++count;
  }
  return s.substr(0, i);
}

// Drops empty pieces, so "a,,b" gives a and b, and an empty text gives an empty list.
std::vector<std::string> SplitCommas(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    // Without a further comma, find returns npos; capping it at the text size makes the last piece
    // end there and keeps end + 1 from wrapping round to 0.
    const std::size_t end = std::min(text.find(',', start), text.size());
    if (end > start) out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

std::string JoinCommas(const std::vector<std::string>& items) {
  std::string s;
  for (const auto& i : items) {
    if (!s.empty()) s += ',';
    s += i;
  }
  return s;
}

// An absent value and an empty one are treated alike, so a parameter is never sent blank.
std::string TextOr(const std::optional<std::string>& v, const char* fallback) {
  return v && !v->empty() ? *v : std::string(fallback);
}

}  // namespace

const std::vector<GameAnalytics::ModeEventSpec>& GameAnalytics::ModeEvents() { return ModeAnalytics::Events(); }

namespace {
std::vector<GameAnalytics::Contributor>& Contributors() {
  // A function-local static is built on first call, so Register also works from the static
  // initialisers of other source files.
  static std::vector<GameAnalytics::Contributor> contributors;
  return contributors;
}
}  // namespace

// Has to run before Install, which goes through the list once; a contributor added later is not
// picked up by an instance already installed.
void GameAnalytics::Register(Contributor contributor) { Contributors().push_back(std::move(contributor)); }

// The controller and the store are held by reference and must outlive this object. Both callbacks
// may be empty: the session id then counts as 0 and offers go out without a price.
GameAnalytics::GameAnalytics(AnalyticsController& analytics, PreferenceStore& prefs,
                             std::function<std::int64_t()> game_session_id, PriceLookup prices)
    : analytics_(analytics), prefs_(prefs), game_session_id_(std::move(game_session_id)), prices_(std::move(prices)) {}

// The installed hooks capture this, so they are cleared here; left in place, they would call into
// a destroyed object.
GameAnalytics::~GameAnalytics() {
  if (installed_) GameTracking::Installed = {};
  // Current is reset just when it still points here, which leaves another instance's registration
  // alone.
  if (current_ == this) current_ = nullptr;
}

// Turns free error text into a groupable id: " Network Error " becomes "network_error". Absent and
// blank reasons both become "unknown".
std::string GameAnalytics::NormalizeReason(const std::optional<std::string>& reason) {
  if (!reason) return "unknown";
  const std::string trimmed(fmt::TrimBlanks(*reason));
  if (trimmed.empty()) return "unknown";
  std::string s = utf::ToLowerInvariant(trimmed);
  std::replace(s.begin(), s.end(), ' ', '_');
  // The cut comes last, so the limit of 100 code points applies to the final text.
  return CutCodePoints(s, 100);
}

std::string GameAnalytics::EventKey(const std::optional<std::string>& key) { return TextOr(key, "unknown"); }

// The flags are tested in order of precedence: a purchase wins over a failure and a failure over a
// cancellation. With none set, the offer was simply closed.
std::string GameAnalytics::OfferResult(bool purchased, bool failed, bool cancelled) {
  return purchased ? "purchased" : failed ? "purchase_failed" : cancelled ? "purchase_cancelled" : "dismissed";
}

// Takes the list by value so that callers can move one in or write it inline; the address passed
// on is valid for the duration of the call.
void GameAnalytics::Log(const std::string& name, AnalyticsParams params) { analytics_.LogEvent(name, &params); }

// Returns the new count, so the first call for a key gives 1. It writes the value but does not
// call Save itself.
std::int32_t GameAnalytics::Bump(const std::string& key) {
  const std::int32_t v = prefs_.GetInt(key, 0);
  // A negative stored value restarts at 1, and the largest int32 stays where it is, because adding
  // 1 to it would overflow.
  const std::int32_t next = v < std::numeric_limits<std::int32_t>::max() ? std::max(0, v) + 1 : v;
  prefs_.SetInt(key, next);
  return next;
}

// Logs an id once and remembers it in the preference store. The stored list is read on the first
// call and served from memory afterwards.
void GameAnalytics::FeatureUsed(const std::string& feature) {
  // An id with a comma could never be found again in the stored list.
  if (feature.empty() || feature.find(',') != std::string::npos) return;
  if (!first_used_loaded_) {
    first_used_ = SplitCommas(prefs_.GetString(kFirstUseKey));
    first_used_loaded_ = true;
  }
  if (std::find(first_used_.begin(), first_used_.end(), feature) != first_used_.end()) return;
  // This test must come before the id is stored, or a use made while logging is unavailable would
  // be marked as reported without having been sent.
  if (!analytics_.CanLog()) return;  // reported at a later use, once the service is ready
  // The id is added before logging because the list size is the order number: with two ids known,
  // the third is sent with first_use_order 3.
  first_used_.push_back(feature);
  prefs_.SetString(kFirstUseKey, JoinCommas(first_used_));
  prefs_.Save();
  Log("feature_first_use", {{"feature", feature}, {"first_use_order", static_cast<std::int32_t>(first_used_.size())}});
}

void GameAnalytics::CurrencyShort(const std::string& currency, const std::string& sink, std::int64_t cost,
                                  std::int64_t balance, const std::optional<std::string>& resource_id) {
  // An exact match is enough to pay: cost 50 with balance 50 logs nothing, balance 49 does.
  if (balance >= cost) return;
  AnalyticsParams p{{"currency", currency}, {"sink", sink}, {"cost", cost}, {"balance", balance}};
  // The parameter is left out when absent, not sent as "unknown"; a present but empty id is still
  // sent.
  if (resource_id) p.emplace_back("resource_id", *resource_id);
  Log("currency_short", std::move(p));
}

// Appends price_available in either case, and price with its currency just when the lookup found
// one, so a missing price cannot be read as a price of 0.
void GameAnalytics::AddOfferPrice(AnalyticsParams& p, const std::optional<std::string>& product) {
  // The lookup runs only with a non-empty product id and a lookup function set; calling an empty
  // std::function would throw.
  const std::optional<Price> price =
      product && !product->empty() && prices_ ? prices_(*product) : std::optional<Price>();
  p.emplace_back("price_available", price.has_value());
  if (!price) return;
  p.emplace_back("price", price->price);
  p.emplace_back("currency", price->currency);
}

// Returns the stored show count of this offer, which OfferClosed takes as show_count, so a caller
// can pass it on to tie the two events together.
std::int32_t GameAnalytics::OfferShown(const std::string& offer_id, const std::optional<std::string>& product_id,
                                       const std::string& trigger, bool counts_for_session) {
  const std::int32_t count = Bump(kOfferShowCountPrefix + offer_id);
  const std::int64_t session = game_session_id_ ? game_session_id_() : 0;
  // The session counter lives in memory, covers all offers together and restarts when the session
  // id changes.
  if (session != offer_session_id_) {
    offer_session_id_ = session;
    offer_session_count_ = 0;
  }
  // A show that does not count still reports the present number: after two counted shows, an
  // uncounted one sends session_show_count 2 again.
  if (counts_for_session) ++offer_session_count_;
  AnalyticsParams p{{"offer_id", offer_id},
                    {"product_id", TextOr(product_id, "unknown")},
                    {"trigger", trigger},
                    {"show_count", count},
                    {"session_show_count", offer_session_count_}};
  AddOfferPrice(p, product_id);
  Log("offer_shown", std::move(p));
  return count;
}

// Changes no counters. The price is looked up again at closing, and negative screen time is sent
// as 0.
void GameAnalytics::OfferClosed(const std::string& offer_id, const std::optional<std::string>& product_id,
                                const std::string& trigger, std::int32_t show_count, const std::string& result,
                                bool buy_tapped, std::int32_t sec_on_screen) {
  AnalyticsParams p{{"offer_id", offer_id},     {"product_id", TextOr(product_id, "unknown")},
                    {"trigger", trigger},       {"show_count", show_count},
                    {"result", result},         {"buy_tapped", buy_tapped},
                    {"sec_on_screen", std::max(0, sec_on_screen)}};
  AddOfferPrice(p, product_id);
  Log("offer_closed", std::move(p));
}

void GameAnalytics::TournamentJoined(bool joined, const std::optional<std::string>& key,
                                     const std::optional<std::string>& reason, bool not_ready) {
  // The literal is wrapped in std::string so that the parameter is stored as text and is not left
  // as a char pointer to be converted to another type.
  AnalyticsParams p{{"result", std::string(joined ? "joined" : "failed")}, {"tournament_key", TextOr(key, "unknown")}};
  // Failures leave the join counter alone, so join_count numbers successful joins. When not_ready
  // is set, it takes the place of the given reason.
  if (joined) {
    p.emplace_back("join_count", Bump(kTournamentJoinCountKey));
  } else {
    p.emplace_back("error_reason", not_ready ? std::string("not_ready") : NormalizeReason(reason));
  }
  Log("tournament_joined", std::move(p));
}

// A negative stored count reads as 0.
std::int64_t GameAnalytics::PrestigeCount() const { return std::max(0, prefs_.GetInt(kPrestigeCountKey, 0)); }

// Numbers planets from 1. The first call without a stored value derives it from the lifetime
// metric and stores it, which is why this getter is not const; later calls do not consult the
// metric.
std::int64_t GameAnalytics::PlanetGlobalIndex() {
  if (!prefs_.HasKey(kPlanetGlobalIndexKey)) {
    const double done = lifetime_planets_completed ? lifetime_planets_completed() : 0.0;
    // A metric out of reach of play (or not a number) seeds the first planet.
    const double seed = std::isfinite(done) && done >= 0 && done < 2147483646.0 ? std::trunc(done) : 0.0;
    // With 12 planets done the current one is number 13. The bound of 2147483646 on the seed
    // leaves room for this + 1 in an int32.
    prefs_.SetInt(kPlanetGlobalIndexKey, static_cast<std::int32_t>(seed) + 1);
  }
  const std::int32_t v = prefs_.GetInt(kPlanetGlobalIndexKey, 1);
  return v >= 1 ? v : 1;
}

// Compares playtime with the mark left by the last prestige; without a mark the whole playtime
// counts. A mark ahead of the playtime gives 0.
std::int64_t GameAnalytics::SecSincePrestige() const {
  return std::max<std::int64_t>(0, Playtime() - prefs_.GetInt(kPrestigePlaytimeKey, 0));
}

namespace {
// Limits a 64-bit value to the int32 range before narrowing, so 3000000000 becomes 2147483647 and
// does not wrap to a negative number.
std::int32_t ClampInt(std::int64_t v) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}
}  // namespace

// Compares the present progress with what is stored as reported and logs the difference, so
// repeated calls with the same progress log nothing new.
void GameAnalytics::CatchUpProgress(const Progress& progress) {
  if (!gameplay_started_) return;
  // An install that progressed before this tracking existed is not reported retroactively.
  if (!prefs_.HasKey(kOnboardingLastKey)) prefs_.SetInt(kOnboardingLastKey, progress.stage < 1 ? -1 : progress.stage);
  // Both baselines are set before the CanLog test. Progress made after this point while logging is
  // unavailable therefore still counts as new at a later call.
  if (!prefs_.HasKey(kRevealedKey))
    prefs_.SetString(kRevealedKey, progress.stage < 1 ? std::string() : JoinCommas(progress.revealed));
  if (!analytics_.CanLog()) return;
  // Skipping the steps leaves their stored mark untouched; revealed features are still reported
  // below.
  if (!progress.skip_steps) {
    constexpr std::int32_t kLast = 6;
    const std::int32_t to = std::min(progress.stage, kLast);
    // With last step 1 stored and stage 3, steps 2 and 3 are logged. A new install has -1 stored,
    // so it begins at step 0. The cap at 6 keeps the index within the step names.
    for (std::int32_t i = std::max(-1, prefs_.GetInt(kOnboardingLastKey, -1)) + 1; i <= to; ++i) {
      Log("onboarding_step", {{"step_index", i}, {"step_name", std::string(kOnboardingStepNames[i])}});
      prefs_.SetInt(kOnboardingLastKey, i);
    }
  }
  std::vector<std::string> reported = SplitCommas(prefs_.GetString(kRevealedKey));
  bool added = false;
  for (const std::string& f : progress.revealed) {
    if (f.empty() || f.find(',') != std::string::npos) continue;
    if (std::find(reported.begin(), reported.end(), f) != reported.end()) continue;
    // Joining the list at once also catches a feature that appears twice in this progress, and
    // makes the size its reveal_order.
    reported.push_back(f);
    added = true;
    Log("feature_revealed", {{"feature", f}, {"reveal_order", static_cast<std::int32_t>(reported.size())}});
  }
  if (added) prefs_.SetString(kRevealedKey, JoinCommas(reported));
  prefs_.Save();
}

// Marks the last step as reported without logging it, so CatchUpProgress would start at 7 and send
// no more steps.
void GameAnalytics::OnboardingSkipped() {
  prefs_.SetInt(kOnboardingLastKey, 6);
  prefs_.Save();
}

// Reports the planet just finished, then moves the marks on to the next one. With a start mark of
// 600 and a playtime of 780, the duration is 180 seconds.
void GameAnalytics::PlanetCompleted(const PlanetCompletion& planet) {
  // Runs before the event is logged and the counters are reset, so the callback still finds the
  // finished planet's state.
  if (flush_batched_earnings) flush_batched_earnings();
  const std::int64_t a = Playtime();
  Log("planet_completed", {{"planet_duration_sec", ClampInt(std::max<std::int64_t>(0, a - prefs_.GetInt(kPlanetStartKey, 0)))},
                           {"skill_activations", std::max(0, prefs_.GetInt(kPlanetSkillsKey, 0))},
                           {"skills_equipped", planet.skills_equipped},
                           {"is_first_clear", planet.first_clear},
                           {"weapon_levels", planet.weapon_levels}});
  // The index advances after planet_completed has been logged. It is computed in 64 bits and
  // clamped on storing, so the largest value stays put and does not overflow.
  const std::int64_t next = PlanetGlobalIndex() + 1;
  prefs_.SetInt(kPlanetStartKey, ClampInt(a));
  prefs_.SetInt(kPlanetSkillsKey, 0);
  prefs_.SetInt(kPlanetGlobalIndexKey, ClampInt(next));
  prefs_.Save();
}

// Closes both the prestige and the planet under way: skill counter and planet start are reset here
// too, but the global planet index is left as it is, since no planet was completed.
void GameAnalytics::PrestigeCompleted(std::int64_t gained, std::int32_t planet, std::int32_t galaxy,
                                      const std::string& weapon_levels) {
  FeatureUsed("prestige");
  if (flush_batched_earnings) flush_batched_earnings();
  // The playtime is read once and used for the duration and for both new marks, so no second falls
  // between the old period and the new one.
  const std::int64_t a = Playtime(), n = PrestigeCount();
  const std::int64_t b = prefs_.GetInt(kPrestigePlaytimeKey, 0);
  // The global "prestige_count" of this event is still n: the count moves on after it.
  Log("prestige_completed", {{"prestige_number", ClampInt(n + 1)},
                             {"sec_since_last_prestige", ClampInt(std::max<std::int64_t>(0, a - b))},
                             {"prestige_gained", gained},
                             {"planet_index", planet},
                             {"galaxy_index", galaxy},
                             {"weapon_levels", weapon_levels},
                             {"skill_activations", std::max(0, prefs_.GetInt(kPlanetSkillsKey, 0))}});
  prefs_.SetInt(kPlanetSkillsKey, 0);
  prefs_.SetInt(kPrestigeCountKey, ClampInt(n + 1));
  prefs_.SetInt(kPrestigePlaytimeKey, ClampInt(a));
  prefs_.SetInt(kPlanetStartKey, ClampInt(a));
  prefs_.Save();
}

void GameAnalytics::GalaxyTravel(std::int32_t from, std::int32_t to, bool with_prestige) {
  Log("galaxy_travel", {{"from_galaxy", from}, {"to_galaxy", to}, {"with_prestige", with_prestige}});
}

void GameAnalytics::GalaxyUnlocked(std::int32_t galaxy) { Log("galaxy_unlocked", {{"unlocked_galaxy", galaxy}}); }

void GameAnalytics::OfflineEarningClaimed(const OfflineClaim& c) {
  FeatureUsed("offline_earnings");
  // Infinity and NaN are both replaced by the largest double, so the parameter is always a finite
  // number.
  const double amount = std::isfinite(c.amount) ? c.amount : std::numeric_limits<double>::max();
  Log("offline_earning_claimed", {{"seconds_away", c.seconds_away},
                                  {"capped", c.capped},
                                  {"amount", amount},
                                  {"ad_doubled", c.ad_doubled},
                                  {"claim_type", c.claim_type},
                                  {"duration_upgrade_level", c.duration_upgrade_level},
                                  {"income_upgrade_level", c.income_upgrade_level}});
}

void GameAnalytics::DailyQuestClaimed(const std::string& task_id, std::int32_t claimed_today) {
  FeatureUsed("daily_quest_claim");
  Log("daily_quest_claimed", {{"task_id", task_id}, {"claimed_today", claimed_today}});
}

// The chest number is a lifetime count over all chest types. Entries without a definition count in
// items_count and nowhere else.
void GameAnalytics::ChestOpened(std::int32_t chest_type, const std::string& source,
                                const std::vector<ChestEntry>& entries, std::int32_t gem_cost,
                                std::int32_t queued_after) {
  FeatureUsed("chest_open");
  const std::int32_t n = Bump(kChestCountKey);
  std::int32_t best = -1, common = 0, rare = 0, epic = 0, blueprints = 0;
  // Example: a rarity 1 item, a rarity 2 blueprint and an entry without definition give
  // items_count 3, rare_count 1, blueprint_count 1, epic_count 0 and best_rarity "epic".
  // Blueprints raise the best rarity but not its count; rarities above 2 show in best_rarity
  // alone.
  for (const ChestEntry& e : entries) {
    if (!e.has_definition) continue;
    best = std::max(best, e.rarity);
    if (e.blueprint) ++blueprints;
    else if (e.rarity == 0) ++common;
    else if (e.rarity == 1) ++rare;
    else if (e.rarity == 2) ++epic;
  }
  Log("chest_opened", {{"chest_type", AnalyticsIds::Chest(chest_type)},
                       {"source", source},
                       {"chest_number", n},
                       {"gem_cost", gem_cost},
                       {"items_count", static_cast<std::int32_t>(entries.size())},
                       {"common_count", common},
                       {"rare_count", rare},
                       {"epic_count", epic},
                       {"blueprint_count", blueprints},
                       {"best_rarity", best < 0 ? std::string("unknown") : AnalyticsIds::Rarity(best)},
                       {"queued_after", queued_after}});
}

void GameAnalytics::BlueprintCrafted(const std::string& item_id) {
  FeatureUsed("blueprint_craft");
  Log("blueprint_crafted", {{"item_id", item_id}});
}

// Sends two weapon ids, the one that gained the star and the week's, named from the same table so
// that they can be compared.
void GameAnalytics::ExoticStarGained(std::int32_t weapon_kind, std::int32_t star, std::int64_t shards,
                                     std::int32_t week_weapon_kind, double pack_multiplier) {
  Log("exotic_star_gained", {{"weapon_id", AnalyticsIds::Weapon(weapon_kind)},
                             {"star", star},
                             {"shards", shards},
                             {"week_weapon_id", AnalyticsIds::Weapon(week_weapon_kind)},
                             {"pack_multiplier", pack_multiplier}});
}

void GameAnalytics::ExoticEvolutionChosen(std::int32_t weapon_kind, std::int32_t star, std::int32_t option) {
  Log("exotic_evolution_chosen", {{"weapon_id", AnalyticsIds::Weapon(weapon_kind)}, {"star", star}, {"option", option}});
}

void GameAnalytics::ExoticPackPurchased(const std::string& pack_id, std::int64_t shards, std::int32_t weapon_kind,
                                        double pack_multiplier) {
  Log("exotic_pack_purchased", {{"pack_id", pack_id},
                                {"shards_paid", shards},
                                {"weapon_id", AnalyticsIds::Weapon(weapon_kind)},
                                {"pack_multiplier", pack_multiplier}});
}

void GameAnalytics::DarkMatterPackPurchased(bool epic, std::int64_t paid, double pack_multiplier,
                                            std::int32_t supernova_count) {
  Log("dark_matter_pack_purchased", {{"pack_id", std::string(epic ? "epic_dark_matter_pack" : "dark_matter_pack")},
                                     {"dark_matter_paid", paid},
                                     {"pack_multiplier", pack_multiplier},
                                     {"supernova_count", supernova_count}});
}

// Matches the values by position to the parameters in the event's table row. False means an
// unknown event or a wrong number of values; true means the call was valid, even when nothing was
// logged.
bool GameAnalytics::ModeEvent(const std::string& name, const std::optional<std::string>& event_key,
                              const std::vector<AnalyticsValue>& values) {
  const auto& table = ModeEvents();
  const auto it = std::find_if(table.begin(), table.end(), [&](const ModeEventSpec& s) { return s.name == name; });
  // The row has one parameter more than there are values because event_key comes as its own
  // argument. A row must therefore list event_key exactly once for the indexing below to hold.
  if (it == table.end() || values.size() + 1 != it->params.size()) return false;
  const bool generator = it->milestone_levels;
  AnalyticsParams p;
  std::size_t v = 0;
  for (const auto& [param, kind] : it->params) {
    if (param == "event_key") {
      p.emplace_back("event_key", EventKey(event_key));
      continue;
    }
    // Works on a copy, since values is const. The number is read out before rounding, because the
    // assignments below overwrite the variant that d and f point into.
    AnalyticsValue value = values[v++];
    const double* d = std::get_if<double>(&value);
    const float* f = std::get_if<float>(&value);
    const double num = d ? *d : f ? static_cast<double>(*f) : 0.0;
    // Rounding applies to double and float values; integers and text in such a column pass through
    // unchanged.
    if (kind == Kind::RoundedNumber && (d || f)) value = fmt::RoundHalfEven(num, 2);
    if (kind == Kind::RoundedSeconds && (d || f))
      value = static_cast<std::int32_t>(std::clamp(fmt::RoundHalfEven(num), -2147483648.0, 2147483647.0));
    // For rows with milestone_levels, a level that is not to be reported, or is not an int32,
    // drops the whole event and not just this parameter.
    if (generator && param == "level") {
      const auto* level = std::get_if<std::int32_t>(&value);
      if (!level || !ReportsGeneratorLevel(*level)) return true;  // not a reported level
    }
    p.emplace_back(std::string(param), std::move(value));
  }
  Log(name, std::move(p));
  return true;
}

// Makes this instance the current one and routes the game's hooks to it. A second call returns
// early, so contributors are not connected twice.
void GameAnalytics::Install() {
  if (installed_) return;
  installed_ = true;
  current_ = this;
  // The hooks are global and hold a plain this pointer, so the object must stay at its address
  // until its destructor clears them.
  auto& h = GameTracking::Installed;
  h.weapon_unlocked = [this](std::int32_t kind, std::int32_t index) {
    FeatureUsed("weapon_unlock");
    Log("weapon_unlocked", {{"weapon_id", AnalyticsIds::Weapon(kind)},
                            {"unlock_index", index},
                            {"sec_since_prestige", ClampInt(SecSincePrestige())}});
  };
  h.weapon_upgraded = [this] { FeatureUsed("weapon_upgrade"); };
  // The progress source is optional; without one the hook does nothing.
  h.onboarding_progress_changed = [this] {
    if (progress) CatchUpProgress(progress());
  };
  // Skill uses are counted, not logged one by one; the total goes out as skill_activations with
  // the next planet or prestige event.
  h.skill_activated = [this] {
    FeatureUsed("skill_use");
    Bump(kPlanetSkillsKey);
  };
  // Each roll raises the lifetime roll_number, new skill or not, while unlock_order is attached to
  // new skills alone.
  h.skill_rolled = [this](std::int32_t kind, bool is_new, std::int32_t order) {
    FeatureUsed("skill_roll");
    AnalyticsParams p{{"skill_id", AnalyticsIds::Skill(kind)}, {"is_new", is_new}, {"roll_number", Bump(kSkillRollCountKey)}};
    if (is_new) p.emplace_back("unlock_order", order);
    Log("skill_rolled", std::move(p));
  };
  h.skill_equipped = [this](std::int32_t kind, std::int32_t slot, std::int32_t count, const std::string& source) {
    FeatureUsed("skill_equip");
    Log("skill_equipped",
        {{"skill_id", AnalyticsIds::Skill(kind)}, {"slot", slot}, {"equipped_count", count}, {"source", source}});
  };
  h.item_equipped = [this](std::int32_t type, std::int32_t rarity, const std::string& id, std::int32_t level,
                           const std::string& source) {
    FeatureUsed("item_equip");
    Log("item_equipped", {{"item_type", AnalyticsIds::ItemType(type)},
                          {"rarity", AnalyticsIds::Rarity(rarity)},
                          {"item_id", id},
                          {"level", level},
                          {"source", source}});
  };
  h.item_salvaged = [this](const std::string& target, std::int32_t fodder, std::int32_t gained, std::int32_t after) {
    FeatureUsed("item_salvage");
    Log("item_salvaged",
        {{"target_item_id", target}, {"fodder_count", fodder}, {"levels_gained", gained}, {"level_after", after}});
  };
  // An empty language code on either side is sent as "unknown".
  h.language_changed = [this](const std::string& from, const std::string& to) {
    Log("language_changed", {{"from_language", TextOr(from, "unknown")}, {"to_language", TextOr(to, "unknown")}});
  };

  // What the later layers report themselves (the event modes' life cycle), for as long as this lives.
  for (const Contributor& contributor : Contributors())
    for (ScopedConnection& c : contributor(*this)) listening_.push_back(std::move(c));
}

}  // namespace orv

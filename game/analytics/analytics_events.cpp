/*
 * Turns reports about supernovas, drones, mines, satellites and the observatory into named events
 * with typed parameters. Past the attachment check, a report builds a local parameter list and
 * passes its address to the controller's LogEvent. First uses and shortfalls take a second path
 * through GameAnalytics::Current(), and when that is null they are dropped while the report's own
 * event is still logged. Where a report does both, the first use goes ahead of the event. The one
 * state shared here is the static controller pointer, so Attach has to come before the reports
 * that should count.
 */
#include "game/analytics/analytics_events.h"

#include <algorithm>

#include "engine/platform/format.h"
#include "game/analytics/analytics_controller.h"
#include "game/analytics/analytics_ids.h"
#include "game/analytics/game_analytics.h"

namespace orv {

// Stores the raw pointer without taking ownership and replaces the previous one for all callers at
// once. The controller must therefore stay alive until null or another controller is attached.
void AnalyticsEvents::Attach(AnalyticsController* controller) { controller_ = controller; }

// The controller serves as the on/off switch here and is not called: the report itself goes
// through GameAnalytics, which decides whether the id is new.
void AnalyticsEvents::FeatureUsed(const std::string& feature) {
  if (!controller_) return;
  if (GameAnalytics* game = GameAnalytics::Current()) game->FeatureUsed(feature);
}

// Callers may report every attempted purchase, since GameAnalytics drops the report when the
// balance covers the cost.
void AnalyticsEvents::CurrencyShort(const std::string& currency, const std::string& sink, std::int64_t cost,
                                    std::int64_t balance, const std::optional<std::string>& resource_id) {
  if (!controller_) return;
  if (GameAnalytics* game = GameAnalytics::Current()) game->CurrencyShort(currency, sink, cost, balance, resource_id);
}

// Several parameter names differ from the fields: PrestigeHeld is sent as prestige_wiped and
// Multiplier as pack_multiplier. The multiplier goes out unrounded.
void AnalyticsEvents::SupernovaCompleted(const SupernovaCompletion& s) {
  if (!controller_) return;
  FeatureUsed("supernova");
  AnalyticsParams p{{"supernova_number", s.Number},       {"dark_matter_gained", s.Gained},
                    {"dark_matter_base", s.Base},         {"pack_multiplier", s.Multiplier},
                    {"prestige_wiped", s.PrestigeHeld},   {"lifetime_prestige", s.LifetimePoints},
                    {"highest_galaxy", s.HighestGalaxy},  {"planet_index", s.Planet},
                    {"galaxy_index", s.Galaxy}};
  controller_->LogEvent("supernova_completed", &p);
}

void AnalyticsEvents::DroneCrafted(const std::string& drone_id, std::int32_t omnium_used) {
  if (!controller_) return;
  FeatureUsed("drone_craft");
  AnalyticsParams p{{"drone_id", drone_id}, {"omnium_used", omnium_used}};
  controller_->LogEvent("drone_crafted", &p);
}

void AnalyticsEvents::DroneUpgraded(const std::string& drone_id, std::int32_t level_after, std::int32_t omnium_used) {
  if (!controller_) return;
  FeatureUsed("drone_upgrade");
  AnalyticsParams p{{"drone_id", drone_id}, {"level_after", level_after}, {"omnium_used", omnium_used}};
  controller_->LogEvent("drone_upgraded", &p);
}

// Rarity is sent as text, so 2 becomes "epic" and a number outside the table "unknown"; level and
// slot stay plain numbers.
void AnalyticsEvents::DroneEquipped(const std::string& drone_id, std::int32_t rarity, std::int32_t level,
                                    std::int32_t slot, const std::string& source) {
  if (!controller_) return;
  FeatureUsed("drone_equip");
  AnalyticsParams p{{"drone_id", drone_id}, {"rarity", AnalyticsIds::Rarity(rarity)}, {"level", level},
                    {"slot", slot},         {"source", source}};
  controller_->LogEvent("drone_equipped", &p);
}

// Logs the event alone, with no first-use report for slots.
void AnalyticsEvents::DroneSlotUnlocked(std::int32_t slot) {
  if (!controller_) return;
  AnalyticsParams p{{"slot", slot}};
  controller_->LogEvent("drone_slot_unlocked", &p);
}

void AnalyticsEvents::DroneMiningSession(const DroneMiningVisit& v) {
  if (!controller_) return;
  // A negative duration is reported as 0, so -5 gives 0. The other fields are passed on as the
  // visit holds them.
  AnalyticsParams p{{"duration_sec", std::max(0, v.DurationSec)},
                    {"laser_used", v.LaserUsed},
                    {"missile_used", v.MissileUsed},
                    {"nova_used", v.NovaUsed},
                    {"ore_gained", v.OreGained},
                    {"depth_before", v.DepthBefore},
                    {"depth_after", v.DepthAfter},
                    {"mine_level_after", v.MineLevelAfter},
                    {"ad_refills", v.AdRefills},
                    {"auto_mine_used", v.AutoMineUsed},
                    {"auto_mine_lasers", v.AutoMineLasers},
                    {"omnium_blocks", v.OmniumBlocks},
                    {"omnium_gained", v.OmniumGained}};
  controller_->LogEvent("drone_mining_session", &p);
}

void AnalyticsEvents::MineLevelReward(std::int32_t level, std::int32_t omnium) {
  if (!controller_) return;
  AnalyticsParams p{{"level", level}, {"omnium", omnium}};
  controller_->LogEvent("mine_level_reward", &p);
}

// The event is named "auto_mine", not after the method, and shares that text with the feature id.
// The two stay apart because the feature id travels as a parameter of "feature_first_use".
void AnalyticsEvents::AutoMineStopped(const std::string& ores_on, std::int32_t lasers_used,
                                      const std::string& stop_reason) {
  if (!controller_) return;
  FeatureUsed("auto_mine");
  AnalyticsParams p{{"ores_on", ores_on}, {"lasers_used", lasers_used}, {"stop_reason", stop_reason}};
  controller_->LogEvent("auto_mine", &p);
}

// The amount paid in is 64-bit while the omnium paid out is 32-bit, and each keeps its own type in
// the parameter list.
void AnalyticsEvents::OmniumExchanged(const std::string& input, std::int64_t amount_in, std::int32_t omnium_out) {
  if (!controller_) return;
  FeatureUsed("omnium_exchange");
  AnalyticsParams p{{"input", input}, {"amount_in", amount_in}, {"omnium_out", omnium_out}};
  controller_->LogEvent("omnium_exchange", &p);
}

void AnalyticsEvents::SatellitesUnlocked(std::int32_t highest_galaxy) {
  if (!controller_) return;
  AnalyticsParams p{{"galaxy", highest_galaxy}};
  controller_->LogEvent("satellites_unlocked", &p);
}

// The first star unlocked reports the "satellite_star" feature; later ones add just the event,
// because the first-use list already holds the id.
void AnalyticsEvents::SatelliteStarUnlocked(const std::string& star, std::int64_t cost, std::int32_t stars_unlocked,
                                            bool completed) {
  if (!controller_) return;
  FeatureUsed("satellite_star");
  AnalyticsParams p{{"star", star}, {"cost", cost}, {"stars_unlocked", stars_unlocked}, {"completed", completed}};
  controller_->LogEvent("satellite_star_unlocked", &p);
}

// Uses the same rarity names as drone_equipped, so the two events can be compared by that
// parameter.
void AnalyticsEvents::SatelliteEquipped(const std::string& satellite_id, std::int32_t rarity, std::int32_t slot,
                                        const std::string& source) {
  if (!controller_) return;
  FeatureUsed("satellite_equip");
  AnalyticsParams p{{"satellite_id", satellite_id}, {"rarity", AnalyticsIds::Rarity(rarity)}, {"slot", slot},
                    {"source", source}};
  controller_->LogEvent("satellite_equipped", &p);
}

void AnalyticsEvents::SatelliteSlotUnlocked(std::int32_t slot) {
  if (!controller_) return;
  AnalyticsParams p{{"slot", slot}};
  controller_->LogEvent("satellite_slot_unlocked", &p);
}

void AnalyticsEvents::SatelliteZenithBought(std::int32_t count, std::int64_t cost) {
  if (!controller_) return;
  AnalyticsParams p{{"count", count}, {"cost", cost}};
  controller_->LogEvent("satellite_zenith_bought", &p);
}

// The multiplier is rounded to two decimals before it is sent, so 1.23456 goes out as 1.23; units
// and paid are sent exactly.
void AnalyticsEvents::ObservatoryCollected(std::int64_t units, std::int64_t paid, double multiplier) {
  if (!controller_) return;
  FeatureUsed("observatory_collect");
  AnalyticsParams p{{"units", units}, {"paid", paid}, {"multiplier", fmt::RoundHalfEven(multiplier, 2)}};
  controller_->LogEvent("observatory_collected", &p);
}

}  // namespace orv

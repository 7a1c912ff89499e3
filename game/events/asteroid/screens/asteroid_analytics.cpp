/*
 * Gives each of the event's happenings a name and a list of values and hands them to the game's
 * analytics. The run events go through Send, which adds the run's key, while the price shortfalls
 * go to AnalyticsEvents directly. Slots, levels and steps are read from the run at the time of the
 * call, so the caller's timing decides which state is reported.
 */
#include "game/events/asteroid/screens/asteroid_analytics.h"

#include <limits>

#include "game/analytics/analytics_events.h"
#include "game/analytics/game_analytics.h"

namespace orv::events {
namespace {

// Fits a big number into 64 bits: 12.7 gives 12 and 1e30 gives the largest int64.
std::int64_t Saturated(const BigDouble& v) {
  const double d = v.ToDouble();
  // Written as a negated comparison so that NaN, which fails every comparison, also gives 0 along
  // with zero and negative values.
  if (!(d > 0)) return 0;
  // The limit lies just under 2^63, about 9.223e18; casting a double beyond that range to int64 is
  // undefined behaviour.
  return d >= 9.2e18 ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(d);
}

void Send(AsteroidRun& run, const std::string& name, std::vector<AnalyticsValue> values) {
  if (GameAnalytics* a = GameAnalytics::Current()) a->ModeEvent(name, run.state().RunKey(), values);
}

}  // namespace

void AsteroidAnalytics::ShipBought(AsteroidRun& run, std::int32_t ship) {
  Send(run, "asteroid_ship_bought", {ship, run.economy.ShipSlots(ship)});
}

void AsteroidAnalytics::UpgradeBought(AsteroidRun& run, AsteroidUpgradeKind kind) {
  Send(run, "asteroid_upgrade_bought", {std::string(AsteroidUpgradeKindName(kind)), run.upgrades.Level(kind)});
}

void AsteroidAnalytics::WeaponUnlocked(AsteroidRun& run, std::int32_t weapon, std::int32_t ship) {
  const AsteroidEventConfig* c = run.config();
  // The kind stays an empty string when the run has no config or the index is out of range, and
  // the event is still sent with its step and ship.
  std::string kind;
  if (c && weapon >= 0 && weapon < static_cast<std::int32_t>((*c)->Weapons.size()))
    kind = AsteroidWeaponKindName((*c)->Weapons[static_cast<std::size_t>(weapon)].Kind);
  Send(run, "asteroid_weapon_unlocked", {kind, run.economy.WeaponStep(weapon), ship});
}

void AsteroidAnalytics::BoosterGranted(AsteroidRun& run, bool x5) {
  Send(run, "asteroid_booster_granted", {std::string(x5 ? "boost_x5" : "boost_x2"), run.state().Run().Field});
}

void AsteroidAnalytics::ProductGranted(AsteroidRun& run, const std::string& product) {
  Send(run, "asteroid_bundle_granted", {product});
}

void AsteroidAnalytics::FieldCompleted(AsteroidRun& run, const AsteroidFieldCompletion& completion) {
  // The catalogue rounds the float seconds itself.
  Send(run, "asteroid_field_completed", {completion.CompletedField, completion.Seconds, completion.BoostersBought});
}

void AsteroidAnalytics::Short(const std::string& currency, const std::string& sink, std::int64_t cost,
                              std::int64_t balance) {
  AnalyticsEvents::CurrencyShort(currency, sink, cost, balance);
}

}  // namespace orv::events

namespace orv::events {

// The comparison uses the big numbers before they are saturated. A balance of 1e20 and a cost of
// 1e21 both become the largest int64, so afterwards the shortfall could no longer be seen.
void AsteroidAnalytics::Short(const std::string& currency, const std::string& sink, const BigDouble& cost,
                              const BigDouble& balance) {
  if (balance < cost) Short(currency, sink, Saturated(cost), Saturated(balance));
}

}  // namespace orv::events

#pragma once
// What the solar event's shop, ship upgrades, collector, boost info, HUD and stop-completed screens
// show, as plain values read from the event: texts final (keys looked up, numbers written), the
// views only place them. Nothing here changes the event except the actions at the end, which go
// through the event's economy.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/events/framework/collector_badge.h"
#include "game/events/framework/views/event_stage_climb.h"
#include "game/events/framework/views/info_row.h"
#include "game/events/solar/solar_event_system.h"

namespace orv::events {

struct SolarBundleCardView {
  bool b = false;
  std::string product, name, description;
  // Each empty when it does nothing (the label hides).
  std::string scr_mult, gem_mult, solar_gems, gems;
  bool owned = false, buyable = false;
};

enum class SolarPackSize : std::int32_t { Small = 0, Medium = 1, Large = 2 };

struct SolarPackCardView {
  std::string product, name, amount;  // amount empty: no definition
  bool buyable = false;
};

struct SolarBoostCardView {
  bool x5 = false;
  std::string name, description, duration;
  std::string cost;    // empty while running
  std::string status;  // the time left while running
  bool active = false, affordable = false, buyable = false;
};

struct SolarShopView {
  std::array<SolarBundleCardView, 2> bundles;
  std::array<SolarPackCardView, 3> packs;  // small, medium, large
  std::array<SolarBoostCardView, 2> boosts;  // x2, x5
};

struct SolarUpgradeRowView {
  SolarShipUpgradeKind kind = SolarShipUpgradeKind::WeaponSlots;
  std::string name, description, level, effect, cost;
  bool maxed = false, affordable = false, interactable = false;
  bool tinted = false;  // the cost painted as unaffordable (never on a maxed row)
};

struct SolarCollectorView {
  std::string stored, full_in, rate, solar_mult, deluxe_mult, total_mult, total_reward;
  bool can_collect = false, full = false;
  bool offer_a = false, offer_b = false;  // the bundle card offered (at most one)
};

// What a tap on a greyed-out buy button reports: the solar gems it lacked for the sink.
struct SolarShortTap {
  std::string sink;
  std::int64_t cost = 0, balance = 0;
  friend bool operator==(const SolarShortTap&, const SolarShortTap&) = default;
};

struct SolarStopCompletedView {
  std::string title, next, reward;  // reward empty: no gems (the block hides)
  StageClimbView climb;
};

class SolarScreenModels {
 public:
  static std::string ProductOf(bool bundle_b);
  static std::string ProductOf(SolarPackSize size);
  // A card's multiplier of at most two decimals ("x2", "x1.5"), empty at 1 or less.
  static std::string Mult(double value) { return SolarTexts::Mult(value); }
  // A multiplier row of the collector and boost info: "Disabled" for 1 unless always shown, else
  // "x" and two decimals.
  static std::string MultRow(double value, bool always_shown);
  // The collector's interval: seconds rounded up below a minute, else minutes of one decimal.
  static std::string IntervalText(double seconds);
  // An upgrade's value: "×1.25" for a multiplier, the total weapon slots for the slot upgrade.
  static std::string ValueText(const SolarEventConfig& config, SolarShipUpgradeKind kind, double value);
  static std::string KindName(SolarShipUpgradeKind kind);

  static SolarBundleCardView Bundle(SolarEconomy& eco, bool b);
  static SolarPackCardView Pack(SolarEconomy& eco, SolarPackSize size);
  static SolarBoostCardView Boost(SolarEconomy& eco, bool x5);
  static SolarShopView Shop(SolarEconomy& eco);
  // Buys the boost; the warning key when it failed for the balance (empty: none).
  static std::string UseBoost(SolarEconomy& eco, bool x5);

  // A tap on the boost's disabled button: a report only while the boost could be bought now and
  // the balance is short; none outside the window or while it runs.
  static std::optional<SolarShortTap> BoostShort(SolarEconomy& eco, bool x5);
  // A tap on an upgrade's disabled button: a report unless maxed or affordable.
  static std::optional<SolarShortTap> UpgradeShort(SolarEconomy& eco, SolarShipUpgradeKind kind);
  // Sends the report ("currency_short" of the solar gem).
  static void Report(const std::optional<SolarShortTap>& tap);

  // The configuration's upgrades in their order.
  static std::vector<SolarShipUpgradeKind> UpgradeKinds(const SolarEventConfig& config);
  static SolarUpgradeRowView Upgrade(SolarEconomy& eco, SolarShipUpgradeKind kind);
  // Buys the next level; the warning key when it failed for the balance (empty: bought or maxed).
  static std::string BuyUpgrade(SolarEconomy& eco, SolarShipUpgradeKind kind);

  // `now_countdown` writes the time to full (the window's countdown form).
  static SolarCollectorView Collector(SolarEconomy& eco);
  // Base, boosts (the timed ones with the ad's), bundle A, bundle B, credit upgrade, total.
  // `ad_boost` is the event's ad credit boost.
  static std::vector<InfoRow> BoostInfo(SolarEconomy& eco, double ad_boost);

  // "Rank 7", "Rank -" below 1.
  static std::string RankLabel(std::int32_t rank);
  // "x2  30:00": the boost's multiplier without decimals and its clock.
  static std::string BoostClock(double multiplier, double seconds_left);
  // The whole percentage broken, rounded down ("42%").
  static std::string ProgressText(double progress01);
  static std::int32_t ProgressPercent(double progress01);

  static SolarStopCompletedView StopCompleted(SolarEventSystem& solar, const SolarStopResult& stop, std::int32_t rank);
  // A band list for the climb's gaps: the server's, else the configuration's preview.
  static std::vector<RankBand> Bands(SolarEventSystem& solar) { return solar.RankBands(); }
};

// The tab bar's places (x of centres in the bar's space): with the ad boost's button shown the shop
// button mirrors the exit button and the upgrades button stands midway between the boost button's
// right edge and the shop button's left edge; else both keep their authored places. Only x moves.
struct SolarTabLayout {
  float shop_x = 0, upgrades_x = 0;
  static SolarTabLayout Of(bool boost_shown, float authored_shop_x, float authored_upgrades_x, float exit_left_x,
                           float exit_right_x, float boost_right_x, float shop_width);
};

// The entry button's badge for a full collector: outside the event, joined to the running window
// whose run it is; seen per fill (every collection starts a new one).
struct SolarCollectorBadge : CollectorBadge {
  static constexpr const char* kSeenKey = "orvantis.solarevent.collectorseen";
};

}  // namespace orv::events

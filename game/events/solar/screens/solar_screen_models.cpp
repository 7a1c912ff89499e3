/*
 * Turns the live solar economy into ready-to-show view structs and localized texts for the shop,
 * upgrades, collector, boost info, HUD and completed stop. Nothing is cached between calls: each
 * view is a snapshot that goes stale with the next change to gems, boosts or upgrades and has to
 * be built again. Shared helpers keep number formatting alike across screens and replace
 * non-finite values before they reach the text. Purchases go through UseBoost and BuyUpgrade,
 * which answer with a message key, while the shortage functions work out separately what Report
 * sends to analytics.
 */
#include "game/events/solar/screens/solar_screen_models.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "game/analytics/analytics_events.h"
#include "game/events/framework/window_clock.h"
#include "game/localization/localization.h"
#include "game/state/notation.h"

namespace orv::events {
namespace {

// At most `decimals` decimals, trailing zeros dropped.
std::string Trimmed(double value, int decimals) {
  char buf[64];
  // The clamp bounds the digits so the text fits the buffer, and a non-finite value prints as
  // zero.
  std::snprintf(buf, sizeof buf, "%.*f", decimals, std::isfinite(value) ? std::clamp(value, -1e15, 1e15) : 0.0);
  std::string s = buf;
  // Without a decimal point the zeros are significant: 100 with no decimals must not be stripped
  // down to 1.
  if (s.find('.') == std::string::npos) return s;
  while (!s.empty() && s.back() == '0') s.pop_back();
  // Stripping 2.00 leaves "2.", so the bare point goes too; 1.50 has already ended as 1.5.
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// Shop fills its pack cards by index from this list, so the order here is the order of the cards.
const SolarPackSize kSizes[] = {SolarPackSize::Small, SolarPackSize::Medium, SolarPackSize::Large};

}  // namespace

std::string SolarScreenModels::ProductOf(bool bundle_b) { return bundle_b ? SolarShop::kBundleB : SolarShop::kBundleA; }

std::string SolarScreenModels::ProductOf(SolarPackSize size) {
  // An out-of-range size falls to the nearest end of the pack list, so the index stays within 0 to
  // 2.
  const auto i = static_cast<std::size_t>(std::clamp(static_cast<std::int32_t>(size), 0, 2));
  return SolarShop::kPacks[i];
}

// A factor within 0.0001 of 1 has no effect and reads as disabled, unless the row is always shown,
// as totals are. A non-finite factor counts as 1.
std::string SolarScreenModels::MultRow(double value, bool always_shown) {
  const double v = std::isfinite(value) ? value : 1;
  if (std::abs(v - 1) < 0.0001 && !always_shown) return Loc::Get("Common.Disabled");
  return GameUtilities::FormatMultiplier(v);
}

std::string SolarScreenModels::IntervalText(double seconds) {
  const double s = std::isfinite(seconds) ? std::max(0.0, seconds) : 0;
  // Rounds up, so a part of a second still counts: 59.2 reads as 60 seconds, while 90 passes to
  // the minutes branch and reads as 1.5.
  if (s < 60) return Loc::Get("Events.Solar.Collector.IntervalSeconds", static_cast<std::int64_t>(std::ceil(s)));
  return Loc::Get("Events.Solar.Collector.IntervalMinutes", Trimmed(s / 60, 1));
}

// These names are part of the localization keys that Upgrade builds, so changing one here means
// changing its keys in the language tables as well.
std::string SolarScreenModels::KindName(SolarShipUpgradeKind kind) {
  switch (kind) {
    case SolarShipUpgradeKind::WeaponSlots: return "WeaponSlots";
    case SolarShipUpgradeKind::DamageMultiplier: return "DamageMultiplier";
    case SolarShipUpgradeKind::AttackSpeed: return "AttackSpeed";
    case SolarShipUpgradeKind::MoveSpeed: return "MoveSpeed";
    case SolarShipUpgradeKind::CreditMultiplier: return "CreditMultiplier";
    case SolarShipUpgradeKind::GoldBlockValue: return "GoldBlockValue";
    case SolarShipUpgradeKind::SpecialBlockFrequency: return "SpecialBlockFrequency";
  }
  return "Unknown";
}

// Weapon slots are shown as a total, the configured base plus the upgrade's bonus: base 3 and
// value 2 give 5. The other kinds are factors, shown after a multiplication sign with at most two
// decimals.
std::string SolarScreenModels::ValueText(const SolarEventConfig& config, SolarShipUpgradeKind kind, double value) {
  if (kind != SolarShipUpgradeKind::WeaponSlots) return "\xC3\x97" + Trimmed(value, 2);
  // Bounded before the integer cast below, which is undefined for values that do not fit.
  const double bonus = std::isfinite(value) ? std::clamp(value, 0.0, 1e6) : 0;
  return std::to_string(config->WeaponSlots + static_cast<std::int64_t>(std::nearbyint(bonus)));
}

// --- shop ---

SolarBundleCardView SolarScreenModels::Bundle(SolarEconomy& eco, bool b) {
  SolarBundleCardView v;
  v.b = b;
  v.product = ProductOf(b);
  v.name = Loc::Get(b ? "Content.Solar.Bundle.B.Name" : "Content.Solar.Bundle.A.Name");
  v.description = Loc::Get("Events.Solar.Shop.BundleDescription");
  const SolarBundleDef& def = eco.shop.Bundle(b);
  // An empty text from Mult leaves the line unset, so the card has nothing to show for that
  // multiplier.
  if (const std::string m = Mult(def.ScrMultiplier); !m.empty()) v.scr_mult = Loc::Get("Events.Solar.Shop.ScrMult", m);
  if (const std::string m = Mult(def.SolarGemIncomeMultiplier); !m.empty())
    v.gem_mult = Loc::Get("Events.Solar.Shop.GemMult", m);
  if (def.SolarGems > 0) v.solar_gems = eco.gems.Format(def.SolarGems);
  if (def.Gems > 0) v.gems = "<sprite=1>" + std::to_string(def.Gems);
  v.owned = eco.shop.OwnsBundle(b);
  // The store bundles share the boosts' gate, so they can be bought only while a boost could be
  // used.
  v.buyable = !v.owned && eco.boosts.CanUseNow();
  return v;
}

SolarPackCardView SolarScreenModels::Pack(SolarEconomy& eco, SolarPackSize size) {
  SolarPackCardView v;
  v.product = ProductOf(size);
  if (const SolarGemPackDef* def = eco.shop.Pack(v.product)) {
    v.name = eco.config().PackName(static_cast<std::int32_t>(size));
    v.amount = eco.gems.Format(def->SolarGems);
  }
  v.buyable = eco.boosts.CanUseNow();
  return v;
}

SolarBoostCardView SolarScreenModels::Boost(SolarEconomy& eco, bool x5) {
  SolarBoostCardView v;
  v.x5 = x5;
  SolarBoosts& boosts = eco.boosts;
  char m[32];
  // One decimal is always kept, so a factor of 2 enters the name as 2.0.
  std::snprintf(m, sizeof m, "%.1f", std::clamp(boosts.Multiplier(x5), 0.0, 1e6));
  v.name = Loc::Get("Events.Solar.Shop.BoostName", std::string(m));
  v.description = Loc::Get(x5 ? "Events.Solar.Shop.BoostX5Description" : "Events.Solar.Shop.BoostX2Description");
  v.duration = Loc::Duration(boosts.DurationSeconds(x5), 2, false, false);
  v.active = boosts.IsActive(x5);
  // A running boost shows its time left instead of a price; cost, affordable and buyable keep
  // their defaults.
  if (v.active) {
    v.status = GameUtilities::FormatBoostTime(boosts.SecondsLeft(x5));
    return v;
  }
  v.cost = eco.gems.Format(boosts.Cost(x5));
  v.affordable = boosts.CanAfford(x5);
  v.buyable = v.affordable && boosts.CanUseNow();
  return v;
}

SolarShopView SolarScreenModels::Shop(SolarEconomy& eco) {
  SolarShopView v;
  v.bundles = {Bundle(eco, false), Bundle(eco, true)};
  for (std::size_t i = 0; i < 3; ++i) v.packs[i] = Pack(eco, kSizes[i]);
  v.boosts = {Boost(eco, false), Boost(eco, true)};
  return v;
}

// Returns the message key to show, or an empty string when there is nothing to say. Only a refusal
// with the gate open and this boost not running is put down to missing gems.
std::string SolarScreenModels::UseBoost(SolarEconomy& eco, bool x5) {
  if (eco.boosts.TryUse(x5)) return {};
  // Outside the run's window, or over a running boost, the card itself tells why.
  if (eco.boosts.CanUseNow() && !eco.boosts.IsActive(x5)) return "Messages.Solar.NotEnoughSolarGems";
  return {};
}

// Yields a value only when gems are the sole obstacle; a balance equal to the cost is enough and
// gives none.
std::optional<SolarShortTap> SolarScreenModels::BoostShort(SolarEconomy& eco, bool x5) {
  if (!eco.boosts.CanUseNow() || eco.boosts.IsActive(x5)) return std::nullopt;
  const std::int64_t cost = eco.boosts.Cost(x5), balance = eco.gems.Balance();
  if (balance >= cost) return std::nullopt;
  return SolarShortTap{x5 ? "boost_x5" : "boost_x2", cost, balance};
}

std::optional<SolarShortTap> SolarScreenModels::UpgradeShort(SolarEconomy& eco, SolarShipUpgradeKind kind) {
  if (eco.upgrades.IsMaxed(kind)) return std::nullopt;
  // Cost and balance are read as they stand now, so take this before a purchase changes either of
  // them.
  const std::int64_t cost = eco.upgrades.NextCost(kind), balance = eco.gems.Balance();
  if (balance >= cost) return std::nullopt;
  return SolarShortTap{"ship_upgrade", cost, balance};
}

void SolarScreenModels::Report(const std::optional<SolarShortTap>& tap) {
  if (tap) AnalyticsEvents::CurrencyShort("solar_gem", tap->sink, tap->cost, tap->balance);
}

// --- upgrades ---

std::vector<SolarShipUpgradeKind> SolarScreenModels::UpgradeKinds(const SolarEventConfig& config) {
  // Rows follow the configuration's order, which thereby sets their order on screen.
  std::vector<SolarShipUpgradeKind> out;
  for (const SolarShipUpgradeDef& d : config->ShipUpgrades) out.push_back(d.Kind);
  return out;
}

SolarUpgradeRowView SolarScreenModels::Upgrade(SolarEconomy& eco, SolarShipUpgradeKind kind) {
  SolarUpgradeRowView v;
  v.kind = kind;
  SolarShipUpgrades& up = eco.upgrades;
  const std::string base = "Content.Solar.Upgrade." + KindName(kind);
  v.name = Loc::Get(base + ".Name");
  if (up.Def(kind)) v.description = Loc::Get(base + ".Desc");
  const std::int32_t level = up.Level(kind);
  // Levels count from zero inside and from one on screen: level 0 is shown as 1.
  v.level = Loc::Get("Common.LevelDot", level + 1);
  v.maxed = up.IsMaxed(kind);
  const std::string cur = ValueText(eco.config(), kind, up.ValueAt(kind, level));
  // Must return before the lines below, which read the value and cost of a next level that a maxed
  // upgrade lacks.
  if (v.maxed) {
    v.effect = Loc::Get("Events.Solar.Upgrades.EffectMaxed", cur);
    v.cost = Loc::Get("Common.Max");
    return v;
  }
  v.effect = cur + " \xE2\x86\x92 " + ValueText(eco.config(), kind, up.ValueAt(kind, level + 1));
  v.cost = Loc::Get("Events.Solar.Upgrades.Cost", eco.gems.Format(up.NextCost(kind)));
  v.affordable = up.CanAfford(kind);
  v.interactable = v.affordable;
  v.tinted = !v.affordable;
  return v;
}

std::string SolarScreenModels::BuyUpgrade(SolarEconomy& eco, SolarShipUpgradeKind kind) {
  if (eco.upgrades.TryBuy(kind)) return {};
  // A maxed upgrade gives no message, the same answer as a successful purchase, so an empty string
  // does not prove that something was bought.
  return eco.upgrades.IsMaxed(kind) ? std::string() : std::string("Messages.Solar.NotEnoughSolarGems");
}

// --- collector ---

SolarCollectorView SolarScreenModels::Collector(SolarEconomy& eco) {
  SolarCollectorView v;
  SolarCollector& c = eco.collector;
  // Read once, so the stored amount, the reward and the collect button all rest on the same count.
  const std::int64_t whole = c.StoredWhole();
  v.stored = Loc::Format("Events.Solar.Collector.StoredFormat", "{0} / {1}", {fmt::Arg(whole), fmt::Arg(c.Cap())});
  v.full = c.IsFull();
  // Rounding up keeps the countdown from reading zero before the collector is full: 0.4 seconds
  // left shows as 1.
  v.full_in = v.full ? Loc::Get("Events.Solar.Collector.Full")
                     : EventWindowClock::FormatCountdown(std::ceil(c.SecondsUntilFull()));
  v.rate = Loc::Format("Events.Solar.Collector.RateFormat", "<sprite=15>1 / {0}",
                       {fmt::Arg(IntervalText(c.IntervalSeconds()))});
  const bool a = eco.shop.OwnsBundle(false), b = eco.shop.OwnsBundle(true);
  // One bundle is offered at a time: A until it is owned, then B, then neither.
  v.offer_a = !a;
  v.offer_b = a && !b;
  const double ma = eco.shop.BundleIncomeMultiplier(false), mb = eco.shop.BundleIncomeMultiplier(true);
  v.solar_mult = MultRow(ma, false);
  v.deluxe_mult = MultRow(mb, false);
  // The bundles multiply rather than add: 1.5 and 2 give 3. The total is shown even at 1.
  v.total_mult = MultRow(ma * mb, true);
  v.total_reward = eco.gems.Format(eco.gems.PreviewIncome(static_cast<double>(whole)));
  v.can_collect = whole > 0;
  return v;
}

std::vector<InfoRow> SolarScreenModels::BoostInfo(SolarEconomy& eco, double ad_boost) {
  // A zero, negative or non-finite ad factor counts as 1, so it cannot wipe out the total.
  const double ad = std::isfinite(ad_boost) && ad_boost > 0 ? ad_boost : 1;
  // Timed boost and ad boost share one row. With boost 5, ad 2, bundles 1.5 and 1 and upgrade 1.2,
  // that row is 10 and the total 18.
  const double timed = eco.boosts.CreditMultiplier() * ad;
  const double a = eco.shop.BundleScrMultiplier(false), b = eco.shop.BundleScrMultiplier(true);
  const double upgrade = eco.upgrades.CreditMult();
  auto row = [](const char* key, std::string value) { return InfoRow{Loc::Get(key), std::move(value)}; };
  return {row("Common.BaseMult", MultRow(1, true)),
          row("Events.Solar.BoostInfo.GemStoreMult", MultRow(timed, false)),
          row("Events.Solar.BoostInfo.SolarPackMult", MultRow(a, false)),
          row("Events.Solar.BoostInfo.DeluxeSolarPackMult", MultRow(b, false)),
          row("Events.Solar.BoostInfo.ScrUpgradeMult", MultRow(upgrade, true)),
          row("Common.TotalMult", MultRow(a * b * upgrade * timed, true))};
}

// --- HUD ---

std::string SolarScreenModels::RankLabel(std::int32_t rank) {
  // Ranks start at 1; anything lower means no place yet and shows a dash.
  return Loc::Get("Events.Solar.RankLabel", rank >= 1 ? std::to_string(rank) : std::string("-"));
}

std::string SolarScreenModels::BoostClock(double multiplier, double seconds_left) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "x%.0f", std::isfinite(multiplier) ? std::clamp(multiplier, 0.0, 1e6) : 1.0);
  return std::string(buf) + "  " + EventWindowClock::FormatClock(seconds_left);
}

std::int32_t SolarScreenModels::ProgressPercent(double progress01) {
  const double p = std::isfinite(progress01) ? std::clamp(progress01, 0.0, 1.0) : 0;
  // Rounds down so 100 appears only at completion: 0.999 gives 99. The small addition absorbs
  // floating-point error, since 0.29 times 100 lands just under 29.
  return static_cast<std::int32_t>(std::floor(p * 100 + 1e-9));
}

std::string SolarScreenModels::ProgressText(double progress01) { return std::to_string(ProgressPercent(progress01)) + "%"; }

// --- stop completed ---

SolarStopCompletedView SolarScreenModels::StopCompleted(SolarEventSystem& solar, const SolarStopResult& stop,
                                                        std::int32_t rank) {
  SolarStopCompletedView v;
  v.title = Loc::Get("Events.Solar.Completed.Title", stop.stop_name);
  v.next = Loc::Get("Events.Solar.Completed.Next", stop.next_stop_name);
  // With no gems paid the reward text stays empty.
  if (stop.solar_gems_awarded > 0) v.reward = solar.economy().gems.Format(stop.solar_gems_awarded);
  // The climb runs from the rank held before the stop to the rank the caller passes in; the last
  // function formats score gaps.
  v.climb = StageClimb::Of(solar.system(), stop.rank_before, rank, Bands(solar),
                           {"Events.Solar.Completed.NextRankGap", "Events.Solar.Completed.NextBandGap",
                            [](const BigDouble& b) { return Methods::NotateInt(b, 2) + " SCR"; }});
  return v;
}

SolarTabLayout SolarTabLayout::Of(bool boost_shown, float authored_shop_x, float authored_upgrades_x, float exit_left_x,
                                  float exit_right_x, float boost_right_x, float shop_width) {
  if (!boost_shown) return {authored_shop_x, authored_upgrades_x};
  SolarTabLayout l;
  // Mirrors the exit button's centre across x = 0: an exit from -500 to -400 puts the shop at 450.
  l.shop_x = -(exit_left_x + exit_right_x) / 2;
  // Centres upgrades between the boost's right edge and the shop's left edge, so shop_x must be
  // set first. With shop 450, width 100 and boost edge 100, it lands at 250.
  l.upgrades_x = (boost_right_x + l.shop_x - shop_width / 2) / 2;
  return l;
}

}  // namespace orv::events

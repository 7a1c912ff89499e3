/*
 * Turns the terraform event's economy, state, config and shop into plain view structs for the
 * screens and popups: finished texts plus flags for what can be tapped. The formatters at the top
 * give amounts, factors and intervals one look, and the builders below use them for stations,
 * upgrades, shop, boosts and collector. Each call builds a fresh view and nothing is cached here,
 * so a caller has to ask again after a change. Where a button can be off, the order of the checks
 * decides which reason the player reads.
 */
#include "game/events/terraform/screens/terraform_screen_models.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/format.h"
#include "engine/render/icon_sheet.h"
#include "game/events/framework/idle_run_economy.h"
#include "game/events/framework/window_clock.h"
#include "game/localization/localization.h"
#include "game/monetisation/boost_ads.h"
#include "game/events/terraform/terraform_ads.h"
#include "game/seams/store_hooks.h"
#include "game/state/notation.h"

namespace orv::events {
namespace {

using K = TerraformUpgradeKind;

std::string Int(std::int64_t v) { return fmt::ToInvariant(v); }

std::string NotEnoughPop() { return Loc::Get("Messages.Terraform.NotEnoughPop"); }
std::string NotEnoughGems() { return Loc::Get("Messages.Terraform.NotEnoughTerraGems"); }
std::string OutsideRun() { return Loc::Get("Messages.Terraform.OutsideRun"); }

}  // namespace

// NaN, infinite and negative amounts read as 0, so a bad figure never reaches the BigDouble
// formatting.
std::string TerraformScreenModels::Pop(double amount) {
  if (!std::isfinite(amount) || amount < 0) amount = 0;
  return IdleRunEconomy::FormatAmount(BigDouble(amount), "POP");
}

std::string TerraformScreenModels::Gems(const TerraformEventConfig& config, std::int64_t amount) {
  // A sprite index of 0 or less in the config means none was chosen, and the crystal icon stands
  // in.
  const std::int32_t glyph = config->GemSpriteIndex > 0 ? config->GemSpriteIndex : kIconCrystal;
  return ui::kit::SpriteTag(glyph) + Int(amount);
}

// A factor within 0.0001 of 1 has no effect and reads as disabled: 1.00005 does, 1.5 is written
// out. `always_shown` is for rows such as the base and total, where a factor of 1 is still a
// figure worth showing.
std::string TerraformScreenModels::Factor(double value, bool always_shown) {
  if (!always_shown && std::abs(value - 1.0) < 0.0001) return Loc::Get("Common.Disabled");
  return GameUtilities::FormatMultiplier(value);
}

std::string TerraformScreenModels::Interval(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
  // Seconds round up, so a wait of 0.3 s reads as 1 and not 0. The branch is chosen before
  // rounding, so 59.2 s reads as 60 seconds, while 90 s goes to the line below and reads as 1.5
  // minutes.
  if (seconds < 60) return Loc::Get("Events.Terraform.Collector.IntervalSeconds", Int(static_cast<std::int64_t>(std::ceil(seconds))));
  return Loc::Get("Events.Terraform.Collector.IntervalMinutes", fmt::Format(seconds / 60.0, "0.#"));
}

// --- stations ---

std::string TerraformScreenModels::GeneratorName(TerraformEvent& event, std::int32_t station) {
  return event.economy().StationName(station);
}

// Counts the unbroken run of open stations from the first and stops at the first closed one: with
// 0, 1 and 3 open the result is 2.
std::int32_t TerraformScreenModels::BuiltCount(TerraformEvent& event) {
  TerraformEconomy& e = event.economy();
  std::int32_t n = 0;
  while (n < e.StationCount() && e.IsOpen(n)) ++n;
  return n;
}

// `station` is not range-checked here, unlike in GeneratorInfo, so the caller has to pass a valid
// index.
IdleGeneratorRowView TerraformScreenModels::GeneratorRow(TerraformEvent& event, std::int32_t station) {
  TerraformEconomy& e = event.economy();
  IdleGeneratorRowView v;
  v.name = GeneratorName(event, station);
  v.level = Loc::Get("Events.Terraform.Generator.Level", Int(e.Level(station)), Int(e.StationCap(station)));
  v.doublings = e.Doublings(station);
  v.fast = e.IsFast(station);
  // A fast station shows income per second and a full bar, as one payout at a time would be too
  // quick to follow; a slower one shows the payout of a cycle and its real progress.
  v.payout = v.fast ? "+" + Loc::Get("UI.Prestige.EffectPerSecond", Pop(e.PerSecond(station))) : "+" + Pop(e.Payout(station));
  v.progress = v.fast ? 1.0f : e.Progress01(station);
  v.maxed = e.IsMaxed(station);
  // A maxed station leaves early, before any next-level cost is asked for, and `affordable` keeps
  // its default.
  if (v.maxed) {
    v.cost = Loc::Get("Common.Max");
    v.disabled_reason = Loc::Get("Messages.Terraform.StationMaxed");
    return v;
  }
  const double cost = e.LevelCost(station);
  v.cost = Pop(cost);
  v.affordable = e.CanAfford(cost);
  if (!v.affordable) v.disabled_reason = NotEnoughPop();
  return v;
}

IdleUnlockView TerraformScreenModels::Unlock(TerraformEvent& event) {
  TerraformEconomy& e = event.economy();
  IdleUnlockView v;
  v.next = e.NextStation();
  // A negative index means there is no further station to open; the view goes back with no text,
  // and callers can tell by `next`.
  if (v.next < 0) return v;
  const double cost = e.OpenCost(v.next);
  v.text = Loc::Get("Events.Terraform.Generator.Unlock", GeneratorName(event, v.next), Pop(cost));
  v.interactable = e.CanAfford(cost);
  return v;
}

IdleGeneratorInfoView TerraformScreenModels::GeneratorInfo(TerraformEvent& event, std::int32_t station) {
  TerraformEconomy& e = event.economy();
  IdleGeneratorInfoView v;
  // An unknown station gives an empty view with no title and no rows.
  if (station < 0 || station >= e.StationCount()) return v;
  v.title = GeneratorName(event, station);
  v.description = Loc::Get("Popups.TerraformGeneratorInfo.Description");
  const std::int32_t d = e.Doublings(station), next = e.NextDoublingLevel(station);
  // The total runs over all stations, this one included, so it can serve as the divisor for the
  // income share below.
  double total = 0;
  for (std::int32_t i = 0; i < e.StationCount(); ++i) total += e.PerSecond(i);
  const double own = e.PerSecond(station);
  const std::string dash = "\xE2\x80\x94";
  auto h = [](const char* key) { return Loc::Get(std::string("Popups.TerraformGeneratorInfo.") + key); };
  // Each doubling multiplies by 2, so 3 milestones read as x8 and none reads as disabled. The
  // share is this station's part of the total: 25 of 200 per second gives 12.5%. A dash replaces
  // it when the total is zero or not finite, which avoids a division by zero.
  v.rows = {
      {h("CurrentLevel"), Int(e.Level(station)) + "/" + Int(e.StationCap(station))},
      {h("MilestonesReached"), Int(d)},
      {h("MilestoneMult"), d < 1 ? Loc::Get("Common.Disabled") : "x" + Methods::NotateInt(BigDouble(2).Pow(d), 2)},
      {h("NextMilestone"), next < 1 ? dash : Int(next)},
      {h("CycleTime"), Loc::Get("Common.Time.Seconds", fmt::Format(e.CycleSeconds(station), "0.##"))},
      {h("IncomeShare"), total > 0 && std::isfinite(total) ? fmt::Format(own / total * 100, "0.0") + "%" : dash},
      {h("PerCycle"), Pop(e.Payout(station))},
      {h("PerSecond"), Loc::Get("UI.Prestige.EffectPerSecond", Pop(own))},
      {h("NextLevelCost"), e.IsMaxed(station) ? Loc::Get("Common.Max") : Pop(e.LevelCost(station))},
  };
  return v;
}

// --- upgrades ---

std::vector<TerraformUpgradeKind> TerraformScreenModels::UpgradeKinds(const TerraformEvent& event) {
  std::vector<TerraformUpgradeKind> out;
  // The config's order is kept, so the order of the upgrades is decided there.
  for (const auto& d : event.config()->Upgrades) out.push_back(d.Kind);
  return out;
}

// An empty string means the upgrade can be bought. The maxed check comes first, so a finished
// upgrade is not reported as too expensive.
std::string TerraformScreenModels::UpgradeDisabledReason(TerraformEvent& event, TerraformUpgradeKind kind) {
  TerraformEconomy& e = event.economy();
  if (e.UpgradeMaxed(kind)) return Loc::Get("Messages.Terraform.UpgradeMaxed");
  return e.CanAffordUpgrade(kind) ? std::string() : NotEnoughGems();
}

TerraformUpgradeRowView TerraformScreenModels::Upgrade(TerraformEvent& event, TerraformUpgradeKind kind) {
  TerraformEconomy& e = event.economy();
  TerraformUpgradeRowView v;
  v.kind = kind;
  v.name = TerraformEventConfig::UpgradeName(kind);
  v.description = TerraformEventConfig::UpgradeDescription(kind);
  const std::int32_t level = e.UpgradeLevel(kind);
  // A level never bought reads as level 1.
  v.level = Loc::Get("Common.LevelDot", Int(static_cast<std::int64_t>(level) + 1));
  v.maxed = e.UpgradeMaxed(kind);
  const std::string now = e.FormatAmount(kind, level);
  // The next level's amount is asked for only below the maximum, where level + 1 exists; a maxed
  // upgrade shows its present effect alone.
  v.effect = v.maxed ? Loc::Get("Events.Terraform.Upgrades.EffectMaxed", now)
                     : now + " \xE2\x86\x92 " + e.FormatAmount(kind, level + 1);
  v.cost = v.maxed ? Loc::Get("Common.Max")
                   : Loc::Get("Events.Terraform.Upgrades.Cost", Gems(event.config(), e.UpgradeNextCost(kind)));
  // On a maxed upgrade the three flags keep their defaults. Otherwise `tinted` is the reverse of
  // `affordable`, so a cost out of reach is marked.
  if (!v.maxed) {
    v.affordable = e.CanAffordUpgrade(kind);
    v.interactable = v.affordable;
    v.tinted = !v.affordable;
  }
  return v;
}

// --- shop ---

namespace {

// Without a store price the card is left as it was, and the callers read `priced` to keep the
// button off.
void Price(TerraformProductCard& c) {
  if (const auto p = StoreFront::Price(c.product)) {
    c.priced = true;
    c.price = p->price;
  }
}

}  // namespace

TerraformProductCard TerraformScreenModels::Bundle(TerraformEvent& event, bool b) {
  TerraformProductCard c;
  c.product = b ? TerraformShop::kBundleB : TerraformShop::kBundleA;
  c.name = Loc::Get(b ? "Content.Terraform.Bundle.B.Name" : "Content.Terraform.Bundle.A.Name");
  c.description = Loc::Get("Events.Terraform.Shop.BundleDescription");
  const TerraformBundleDef& d = event.shop().Bundle(b);
  std::vector<std::string> parts;
  // A multiplier of 1 or an amount of 0 adds nothing, so it is left out of the details. The
  // remaining parts are joined with three spaces.
  if (d.PopMultiplier > 1) parts.push_back(Loc::Get("Events.Terraform.Shop.PopMult", IdleScreenTexts::BundleMultiplier(d.PopMultiplier)));
  if (d.GemIncomeMultiplier > 1)
    parts.push_back(Loc::Get("Events.Terraform.Shop.GemMult", IdleScreenTexts::BundleMultiplier(d.GemIncomeMultiplier)));
  if (d.TerraGems > 0) parts.push_back(Gems(event.config(), d.TerraGems));
  if (d.Gems > 0) parts.push_back(IdleScreenTexts::GemTag() + Int(d.Gems));
  for (const std::string& p : parts) c.details += (c.details.empty() ? "" : "   ") + p;
  c.owned = event.state().HasBundle(b);
  Price(c);
  const bool usable = event.economy().CanUseBoostNow();
  c.buyable = c.priced && !c.owned && usable;
  // Ownership outranks the other reasons: a bundle already bought says so even outside the run or
  // without a price. Being outside the run comes next, then a missing price.
  if (c.owned) c.disabled_reason = Loc::Get("Messages.Terraform.BundleOwned");
  else if (!usable) c.disabled_reason = OutsideRun();
  else if (!c.priced) c.disabled_reason = Loc::Get("Common.NotAvailable");
  return c;
}

TerraformProductCard TerraformScreenModels::Pack(TerraformEvent& event, std::size_t size) {
  TerraformProductCard c;
  // A size past the end falls back to the last pack instead of reading outside the array; the name
  // below clamps the same way, so product and name stay paired.
  c.product = kPacks[std::min<std::size_t>(size, kPacks.size() - 1)];
  const TerraformGemPackDef* d = event.shop().Pack(c.product);
  // Each size by its own name: three cards reading the same would not tell them apart.
  c.name = event.config().PackName(static_cast<std::int32_t>(std::min<std::size_t>(size, kPacks.size() - 1)));
  if (c.name.empty()) c.name = Loc::Get("Events.Terraform.Shop.PackName");
  // The shop may have no definition for the product, and the card then shows no amount.
  c.details = d ? Gems(event.config(), d->TerraGems) : std::string();
  Price(c);
  const bool usable = event.economy().CanUseBoostNow();
  c.buyable = c.priced && usable;
  if (!usable) c.disabled_reason = OutsideRun();
  else if (!c.priced) c.disabled_reason = Loc::Get("Common.NotAvailable");
  return c;
}

TerraformBoostCard TerraformScreenModels::Boost(TerraformEvent& event, bool x5) {
  TerraformEconomy& e = event.economy();
  const auto& c = event.config().data();
  TerraformBoostCard v;
  v.x5 = x5;
  v.name = Loc::Get("Events.Terraform.Shop.BoostName", fmt::Format(e.BoostMultiplier(x5), "0.0"));
  v.description = Loc::Get(x5 ? "Events.Terraform.Shop.BoostX5Description" : "Events.Terraform.Shop.BoostX2Description");
  v.duration = Loc::Duration(x5 ? c.BoostX5Seconds : c.BoostX2Seconds, 2, false, false);
  v.active = e.BoostActive(x5);
  // A running boost shows its time left and returns before the cost is filled in, so `buyable`
  // keeps its default.
  if (v.active) {
    v.status = GameUtilities::FormatBoostTime(e.BoostSecondsLeft(x5));
    return v;
  }
  v.cost = Gems(event.config(), e.BoostCost(x5));
  v.affordable = e.CanAffordGems(e.BoostCost(x5));
  const bool usable = e.CanUseBoostNow();
  v.buyable = v.affordable && usable;
  // The run is checked before the balance, since more Terra Gems would not help outside it.
  if (!usable) v.disabled_reason = OutsideRun();
  else if (!v.affordable) v.disabled_reason = NotEnoughGems();
  return v;
}

TerraformShopView TerraformScreenModels::Shop(TerraformEvent& event) {
  TerraformShopView v;
  v.bundles = {Bundle(event, false), Bundle(event, true)};
  for (std::size_t i = 0; i < v.packs.size(); ++i) v.packs[i] = Pack(event, i);
  v.boosts = {Boost(event, false), Boost(event, true)};
  return v;
}

// The popup declares six rows, so a factor added here needs its kRows raised too.
std::vector<InfoRow> TerraformScreenModels::BoostInfo(TerraformEvent& event) {
  TerraformEconomy& e = event.economy();
  auto row = [](const char* key, double value, bool always) { return InfoRow{Loc::Get(key), Factor(value, always)}; };
  return {row("Common.BaseMult", 1, true),
          row("Events.Terraform.BoostInfo.GemStoreMult", e.BoostPopMultiplier() * e.AdPopMultiplier(), false),
          row("Events.Terraform.BoostInfo.PackMult", e.BundlePopMultiplier(false), false),
          row("Events.Terraform.BoostInfo.DeluxePackMult", e.BundlePopMultiplier(true), false),
          row("Events.Terraform.BoostInfo.PopUpgradeMult", e.Amount(K::PopMultiplier), true),
          row("Common.TotalMult", e.PopMultiplier(), true)};
}

TerraformAdBoostView TerraformScreenModels::AdBoost(TerraformEvent& event, bool offered) {
  TerraformEconomy& e = event.economy();
  const auto& c = event.config().data();
  TerraformAdBoostView v;
  // The title shows the ad ladder's current rung, which is kept outside the event's economy.
  const float rung = monetisation::AdMultiplierLadder::For(terraform::kBoostLadder).Current();
  v.title = Loc::Get("UI.BoostAd.TerraformTitle", monetisation::AdRoasMode::FormatMult(rung));
  // Whole minutes only, by integer division: 90 seconds per ad reads as 1.
  v.added = Loc::Get("UI.BoostAd.AddedMinutes", "+", Int(c.AdBoostSecondsPerAd / 60));
  const double left = std::max(0.0, e.AdSecondsLeft());
  // At least 1, so a limit of 0 in the config cannot divide by zero. With 3600 s left of 14400 the
  // bar stands at 0.25.
  const double most = std::max(1, c.AdBoostMaxSeconds);
  v.fill = static_cast<float>(std::clamp(left / most, 0.0, 1.0));
  v.running = left > 0;
  if (v.running) v.left = GameUtilities::FormatBoostTime(static_cast<float>(left));
  // Once the time left reaches the limit the button goes off, even when an ad is offered.
  v.interactable = offered && left < most;
  return v;
}

// Uses the same test as the card's button, so a tap and the button's look agree; another open
// popup blocks the tap.
bool TerraformScreenModels::AdTapOpens(TerraformEvent& event, bool offered, bool popup_open) {
  return !popup_open && AdBoost(event, offered).interactable;
}

IdleOffers TerraformScreenModels::Offers(TerraformEvent& event) {
  const bool a = event.state().HasBundle(false), b = event.state().HasBundle(true);
  // One offer at a time: the first bundle until it is owned, then the second. A player who owns
  // only the second is still offered the first, and with both owned there is no offer.
  return {!a, a && !b};
}

TerraformCollectorView TerraformScreenModels::Collector(TerraformEvent& event) {
  TerraformEconomy& e = event.economy();
  TerraformCollectorView v;
  // Only whole Terra Gems count, so a collector holding 0.9 shows 0 and cannot be collected.
  v.stored = std::max<std::int64_t>(0, e.CollectorStoredWhole());
  v.full = e.CollectorFull();
  v.can_collect = v.stored >= 1;
  v.offers = Offers(event);
  const double a = e.BundleIncomeMultiplier(false), b = e.BundleIncomeMultiplier(true);
  auto row = [](const char* key, std::string value) { return InfoRow{Loc::Get(key), std::move(value)}; };
  // These rows match the popup's kRows of 7. The time to full rounds up, so 0.4 s left still
  // counts as a second, and the total multiplies both bundles' factors: 2 and 1.5 give 3. The
  // reward row previews the same whole amount that the capacity row shows.
  v.rows = {row("Events.Terraform.Collector.Capacity", Int(v.stored) + " / " + Int(e.CollectorCapacity())),
            row("Events.Terraform.Collector.TimeToFull",
                v.full ? Loc::Get("Events.Terraform.Collector.Full")
                       : EventWindowClock::FormatCountdown(std::ceil(e.CollectorSecondsUntilFull()))),
            row("Events.Terraform.Collector.Rate", Gems(event.config(), 1) + " / " + Interval(e.CollectorIntervalSeconds())),
            row("Events.Terraform.Collector.OfferMult", Factor(a, false)),
            row("Events.Terraform.Collector.DeluxeOfferMult", Factor(b, false)),
            row("Common.TotalMult", Factor(a * b, true)),
            row("Popups.PrestigeInfo.TotalReward", Gems(event.config(), e.PreviewIncome(static_cast<double>(v.stored))))};
  return v;
}

bool TerraformScreenModels::CollectorGreets(TerraformEvent& event) {
  // Needs more than one entry into the run, so the collector does not greet the player on the
  // first.
  return event.economy().CanUseBoostNow() && event.state().Run().Entries > 1;
}

// Rounds down, so 0.999 reads as 99 and 100 is kept for real completion; `completing` forces 100
// whatever the progress says. A progress that is not finite reads as 0.
std::int32_t TerraformScreenModels::ProgressPercent(double progress01, bool completing) {
  if (completing) return 100;
  const double p = std::isfinite(progress01) ? std::clamp(progress01, 0.0, 1.0) : 0.0;
  return static_cast<std::int32_t>(std::floor(p * 100));
}

}  // namespace orv::events

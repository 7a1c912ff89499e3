/*
 * Turns the state of an asteroid run into plain views of finished texts and flags, so the popups
 * draw without working out game rules. Most functions only read the run, its configuration and the
 * event system; Buy spends and reports the purchase, and the weapon pick may roll an offer. Views
 * are snapshots and must be built again after a change. An absent configuration gives empty or
 * shortened views.
 */
#include "game/events/asteroid/screens/asteroid_screen_models.h"

#include "game/events/asteroid/screens/asteroid_analytics.h"
#include "game/events/asteroid/screens/asteroid_field_icons.h"

#include <cmath>
#include <limits>

#include "engine/platform/format.h"
#include "engine/render/icon_sheet.h"
#include "game/events/framework/views/event_stage_climb.h"
#include "game/localization/localization.h"
#include "game/state/balance.h"
#include "game/state/notation.h"

namespace orv::events {
namespace {

constexpr const char* kDash = "\xE2\x80\x94";  // "—"
// A cost of this value means there is no price. It is tested apart from the balance, so it is
// never affordable nor reported as a shortfall.
constexpr std::int64_t kNoPrice = std::numeric_limits<std::int64_t>::max();

std::string Big(const BigDouble& v) { return Methods::NotateInt(v, 2); }

std::string Acr(const BigDouble& v) { return Methods::NotateInt(v, 2) + " ACR"; }

}  // namespace

std::string AsteroidScreenModels::Countdown(double seconds) {
  // Rounded up, so time left never reads as zero too early: 61 seconds become 2 minutes. Negative,
  // infinite and NaN inputs all give 0.
  const double minutes = std::isfinite(seconds) ? std::ceil(std::max(0.0, seconds) / 60.0) : 0.0;
  // Whole minutes: the seconds are always zero and are not written, nor are trailing zero units.
  return Loc::Duration(minutes * 60.0, 3, false, false);
}

// Gives an empty string for a factor of 1 or less, which the shop takes as a sign to leave the
// line out; 1.5 gives "x1.5".
std::string AsteroidScreenModels::BundleMultiplier(double value) {
  return value > 1 ? "x" + fmt::Format(value, "0.##") : std::string();
}

// Unlike a bundle's factor, this is written even at 1, because an upgrade row compares the current
// value with the next.
std::string AsteroidScreenModels::UpgradeMultiplier(double value) {
  return "\xC3\x97" + fmt::Format(value, "0.##");
}

std::string AsteroidScreenModels::Factor(double value, bool always_shown) {
  // The tolerance absorbs rounding in multiplied factors: 1.00005 counts as having no effect,
  // 1.001 is written out.
  if (!always_shown && std::abs(value - 1.0) < 0.0001) return Loc::Get("Common.Disabled");
  return GameUtilities::FormatMultiplier(value);
}

BigDouble AsteroidScreenModels::GapAbove(const BigDouble& target, const BigDouble& own) {
  return StageClimb::GapAbove(target, own);
}

// The names and descriptions get one entry for each offered weapon, so one index serves all three
// lists. An offered index outside the configuration gives empty texts and keeps its place.
WeaponPickView AsteroidScreenModels::WeaponPick(AsteroidRun& run) {
  WeaponPickView v;
  v.offer = run.economy.GetOrRollPicks(kPickCards);
  v.can_afford = run.economy.CanAffordUnlock();
  v.can_reroll = run.economy.CanReroll();
  v.cost = Loc::Get("Events.Asteroid.Pick.Cost", Acr(run.economy.NextUnlockCost()));
  const AsteroidEventConfig* c = run.config();
  for (std::int32_t w : v.offer) {
    const bool known = c && w >= 0 && w < static_cast<std::int32_t>((*c)->Weapons.size());
    // The cutter beam only fills the variable for an unknown weapon; `known` keeps its name and
    // text from being shown.
    const AsteroidWeaponKind kind = known ? (*c)->Weapons[static_cast<std::size_t>(w)].Kind : AsteroidWeaponKind::CutterBeam;
    v.names.push_back(known ? AsteroidEventConfig::WeaponName(kind) : std::string());
    v.descriptions.push_back(known ? AsteroidEventConfig::WeaponDescription(kind) : std::string());
  }
  return v;
}

// An invalid weapon or absent configuration returns an empty view, without rows. A valid weapon
// that is not owned keeps every row, with dashes where a figure would need a level.
WeaponInfoView AsteroidScreenModels::WeaponInfo(AsteroidRun& run, std::int32_t weapon) {
  WeaponInfoView v;
  const AsteroidEventConfig* c = run.config();
  if (!c || weapon < 0 || weapon >= static_cast<std::int32_t>((*c)->Weapons.size())) return v;
  const auto& weapons = (*c)->Weapons;
  const AsteroidWeaponDef& d = weapons[static_cast<std::size_t>(weapon)];
  v.name = AsteroidEventConfig::WeaponName(d.Kind);
  v.description = AsteroidEventConfig::WeaponDescription(d.Kind);
  const AsteroidEconomy& e = run.economy;
  const std::int32_t level = e.WeaponLevel(weapon);
  const bool owned = level > 0;
  const std::int32_t stars = Balance::MilestonesReached(level);
  const std::int32_t next = Balance::NextMilestoneLevel(level);

  // A weapon on every ship fires from each owned ship.
  auto fleet_rate = [&](std::int32_t w) {
    if (e.WeaponLevel(w) <= 0) return 0.0;
    // At least one ship is counted, so an owned weapon still has a rate when the fleet count is 0.
    const double ships = e.IsOnEveryShip(w) ? std::max<std::int32_t>(1, e.OwnedShipCount()) : 1;
    return e.WeaponLiveDps(w) * ships;
  };
  double total = 0;
  for (std::int32_t w = 0; w < static_cast<std::int32_t>(weapons.size()); ++w) total += fleet_rate(w);
  std::string share = kDash;
  // The share compares whole-fleet rates: 10 a second on each of 3 ships against 90 from the other
  // weapons is 30 of 120, shown as 25.0%. Without any rate the dash stays, which also avoids a
  // division by zero.
  if (owned && total > 0) share = fmt::Format(fleet_rate(weapon) / total * 100.0, "0.0") + "%";

  auto row = [&](const char* key, std::string value) { v.rows.push_back({Loc::Get(key), std::move(value)}); };
  row("Popups.WeaponInfo.CurrentLevel", std::to_string(level));
  row("Popups.WeaponInfo.MilestonesReached", std::to_string(stars));
  row("Popups.WeaponInfo.MilestoneMult",
      stars < 1 ? Loc::Get("Common.Disabled") : "x" + Big(BigDouble(Balance::MilestoneMult(level))));
  row("Popups.WeaponInfo.NextMilestone", next < 1 ? Loc::Get("Common.Max") : std::to_string(next));
  // Damage per second times the seconds between shots gives one hit: 50 at an interval of 0.2 is
  // 10.
  row("Popups.WeaponInfo.DamagePerHit", owned ? Big(BigDouble(e.WeaponDps(weapon) * d.FireInterval)) : kDash);
  // Shots per second, with the interval held to at least 0.01 so that a zero cannot divide: a
  // speed factor of 1.5 at an interval of 0.5 gives 3.00.
  row("Popups.WeaponInfo.AttackSpeed",
      owned ? Loc::Get("UI.Prestige.EffectPerSecond", fmt::Format(e.AttackSpeedMult() / std::max(d.FireInterval, 0.01f), "0.00")) : kDash);
  row("Popups.WeaponInfo.DpsShare", share);
  // The recorded statistics do not depend on ownership, so these rows show numbers where the ones
  // above may show dashes.
  row("Popups.WeaponInfo.EventDamage", Big(run.stats.Damage(weapon)));
  row("Popups.WeaponInfo.BestHit", Big(run.stats.BestHit(weapon)));
  row("Popups.WeaponInfo.BlocksDestroyed", Big(BigDouble(static_cast<double>(run.stats.BlocksDestroyed(weapon)))));
  return v;
}

// Lists the ships first and then the upgrades in configuration order. `index` means a ship's
// number in the first group and an upgrade's kind in the second; Buy tells them apart by `ship`,
// so the two must be set together. `solo` only changes the ships' name to that of the weapon
// slots.
std::vector<UpgradeRowView> AsteroidScreenModels::Upgrades(AsteroidRun& run, bool solo) {
  std::vector<UpgradeRowView> rows;
  const AsteroidEventConfig* c = run.config();
  if (!c) return rows;
  const std::int64_t balance = run.gems.Balance();
  const AsteroidEconomy& e = run.economy;
  const std::vector<AsteroidShipDef>* ships = e.Ships();
  for (std::int32_t s = 0; s < e.ShipCount(); ++s) {
    UpgradeRowView r;
    r.ship = true;
    r.index = s;
    r.name = solo ? Loc::Get("Content.Solar.Upgrade.WeaponSlots.Name") : c->ShipName(s);
    const AsteroidShipDef* def = ships && s < static_cast<std::int32_t>(ships->size()) ? &(*ships)[static_cast<std::size_t>(s)] : nullptr;
    const std::int32_t slots = e.ShipSlots(s);
    const bool owned = slots > 0;
    // A ship without a definition is taken to start with one slot; 0 slots now means it is not
    // owned yet.
    const std::int32_t start = def ? def->EffectiveStartSlots() : 1;
    r.maxed = e.IsShipMaxed(s);
    const std::int64_t cost = e.ShipNextCost(s);
    r.description = owned ? Loc::Get("Events.Asteroid.Upgrades.ShipSlotDesc")
                          : start == 1 ? Loc::Get("Events.Asteroid.Upgrades.ShipUnlockDescOne")
                                       : Loc::Get("Events.Asteroid.Upgrades.ShipUnlockDesc", start);
    r.level = owned ? Loc::Get("Events.Asteroid.Upgrades.ShipSlots", slots, def ? def->MaxSlots : slots)
                    : Loc::Get("Events.Asteroid.Upgrades.ShipLocked");
    // A ship with 2 slots shows 2 → 3, a full one only its count, and one not owned goes from 0
    // straight to its starting slots.
    if (owned && r.maxed) r.effect = Loc::Get("Events.Asteroid.Upgrades.EffectMaxed", std::to_string(slots));
    else if (owned) r.effect = std::to_string(slots) + " \xE2\x86\x92 " + std::to_string(slots + 1);
    else r.effect = "0 \xE2\x86\x92 " + std::to_string(start);
    r.cost = r.maxed ? Loc::Get("Common.Max")
                     : Loc::Get(owned ? "Events.Asteroid.Upgrades.Cost" : "Events.Asteroid.Upgrades.UnlockCost",
                                run.gems.Format(cost));
    r.affordable = !r.maxed && cost != kNoPrice && balance >= cost;
    rows.push_back(std::move(r));
  }
  for (const AsteroidUpgradeDef& def : (*c)->Upgrades) {
    UpgradeRowView r;
    r.index = static_cast<std::int32_t>(def.Kind);
    const std::string kind = AsteroidUpgradeKindName(def.Kind);
    r.name = Loc::Get("Content.Asteroid.Upgrade." + kind + ".Name");
    r.description = Loc::Get("Content.Asteroid.Upgrade." + kind + ".Desc");
    const std::int32_t lvl = run.upgrades.Level(def.Kind);
    r.maxed = run.upgrades.IsMaxed(def.Kind);
    // Levels are stored from 0 and shown from 1, so an upgrade never bought reads as level 1.
    r.level = Loc::Get("Common.LevelDot", lvl + 1);
    const std::string now = UpgradeMultiplier(run.upgrades.ValueAt(def.Kind, lvl));
    // The next level's value is asked for only below the maximum, so ValueAt is not called past
    // the last level from here.
    r.effect = r.maxed ? Loc::Get("Events.Asteroid.Upgrades.EffectMaxed", now)
                       : now + " \xE2\x86\x92 " + UpgradeMultiplier(run.upgrades.ValueAt(def.Kind, lvl + 1));
    r.cost = r.maxed ? Loc::Get("Common.Max")
                     : Loc::Get("Events.Asteroid.Upgrades.Cost", run.gems.Format(run.upgrades.NextCost(def.Kind)));
    r.affordable = !r.maxed && run.upgrades.CanAfford(def.Kind);
    rows.push_back(std::move(r));
  }
  return rows;
}

// Tries the purchase that a row stands for and returns whether it went through. The row may be
// older than the run, so its `affordable` is not relied on: the economy or the upgrades decide
// again. A refusal is reported as a shortfall only when there was something left to buy at a real
// price.
bool AsteroidScreenModels::Buy(AsteroidRun& run, const UpgradeRowView& row) {
  // Balance and cost are read before the attempt, so the report of a refusal carries the figures
  // that the attempt faced.
  const std::int64_t balance = run.gems.Balance();
  if (row.ship) {
    const std::int64_t cost = run.economy.ShipNextCost(row.index);
    if (run.economy.TryBuyShip(row.index)) {
      AsteroidAnalytics::ShipBought(run, row.index);
      return true;
    }
    if (!run.economy.IsShipMaxed(row.index) && cost != kNoPrice)
      AsteroidAnalytics::Short(AsteroidAnalytics::kGemCurrency, "asteroid_ship", cost, balance);
    return false;
  }
  // In a row that is not a ship, the index holds the upgrade's kind, as Upgrades stored it.
  const auto kind = static_cast<AsteroidUpgradeKind>(row.index);
  const std::int64_t cost = run.upgrades.NextCost(kind);
  if (run.upgrades.TryBuy(kind)) {
    AsteroidAnalytics::UpgradeBought(run, kind);
    return true;
  }
  if (!row.maxed && cost != kNoPrice) AsteroidAnalytics::Short(AsteroidAnalytics::kGemCurrency, "asteroid_upgrade", cost, balance);
  return false;
}

// Follows the same tests as the rows of Upgrades, without building any text, and stops at the
// first hit. A rule changed there has to be changed here too, or a hint would disagree with the
// list.
bool AsteroidScreenModels::AnythingAffordable(AsteroidRun& run) {
  const std::int64_t balance = run.gems.Balance();
  for (std::int32_t s = 0; s < run.economy.ShipCount(); ++s) {
    const std::int64_t cost = run.economy.ShipNextCost(s);
    if (!run.economy.IsShipMaxed(s) && cost != kNoPrice && balance >= cost) return true;
  }
  const AsteroidEventConfig* c = run.config();
  if (!c) return false;
  for (const AsteroidUpgradeDef& def : (*c)->Upgrades)
    if (run.upgrades.CanAfford(def.Kind)) return true;
  return false;
}

// Builds seven cards in a fixed order: two bundles, three packs and two boosts. A card whose
// definition is missing stays in the list with less text, so the number and order do not depend on
// the configuration.
std::vector<ShopCardView> AsteroidScreenModels::Shop(AsteroidRun& run) {
  std::vector<ShopCardView> cards;
  // Asked once, so that all cards agree on whether anything can be used at this moment.
  const bool usable = run.boosts.CanUseNow();
  for (bool b : {false, true}) {
    ShopCardView v;
    v.kind = ShopCardKind::Bundle;
    v.product = b ? AsteroidShop::kBundleB : AsteroidShop::kBundleA;
    v.name = Loc::Get(b ? "Content.Asteroid.Bundle.B.Name" : "Content.Asteroid.Bundle.A.Name");
    v.description = Loc::Get("Events.Asteroid.Shop.BundleDescription");
    if (const AsteroidBundleDef* d = run.shop.Bundle(b)) {
      // Lines without effect are left out: a factor of 1 gives an empty text, and gem amounts of 0
      // are skipped.
      if (std::string m = BundleMultiplier(d->AcrMultiplier); !m.empty())
        v.details.push_back(Loc::Get("Events.Asteroid.Shop.AcrMult", m));
      if (std::string m = BundleMultiplier(d->GemIncomeMultiplier); !m.empty())
        v.details.push_back(Loc::Get("Events.Asteroid.Shop.GemMult", m));
      if (d->AsteroidGems > 0) v.details.push_back(run.gems.Format(d->AsteroidGems));
      if (d->Gems > 0) v.details.push_back("<sprite=" + std::to_string(kIconGem) + ">" + std::to_string(d->Gems));
    }
    v.owned = run.shop.OwnsBundle(b);
    // A bundle can be bought once; packs further down have no such test and stay on sale.
    v.buyable = !v.owned && usable;
    cards.push_back(std::move(v));
  }
  // The tables name the built-in packs; a pack an operator's file renamed keeps its name.
  struct PackText {
    const char* id;
    const char* key;
    AsteroidGemPackDef AsteroidEventConfigData::*built_in;
  };
  static constexpr PackText kPacks[] = {
      {AsteroidShop::kPackSmall, "Content.Asteroid.Pack.Small.Name", &AsteroidEventConfigData::PackSmall},
      {AsteroidShop::kPackMedium, "Content.Asteroid.Pack.Medium.Name", &AsteroidEventConfigData::PackMedium},
      {AsteroidShop::kPackLarge, "Content.Asteroid.Pack.Large.Name", &AsteroidEventConfigData::PackLarge}};
  // A default configuration, kept for the pack names it was built with; it is made once and never
  // changed.
  static const AsteroidEventConfigData kBuiltIn;
  for (const PackText& p : kPacks) {
    ShopCardView v;
    v.kind = ShopCardKind::Pack;
    v.product = p.id;
    const AsteroidGemPackDef* d = run.shop.Pack(p.id);
    // An unchanged name is translated, with the name itself as the fallback; a name that differs
    // from the built-in one is shown exactly as configured.
    if (d) v.name = d->Name == (kBuiltIn.*p.built_in).Name ? Loc::GetOr(p.key, d->Name) : d->Name;
    v.amount = d ? run.gems.Format(d->AsteroidGems) : std::string();
    v.buyable = usable;
    cards.push_back(std::move(v));
  }
  for (bool x5 : {false, true}) {
    ShopCardView v;
    v.kind = ShopCardKind::Boost;
    v.x5 = x5;
    v.name = Loc::Get("Events.Asteroid.Shop.BoostName", fmt::Format(static_cast<double>(run.boosts.Multiplier(x5)), "0.0"));
    v.description = Loc::Get(x5 ? "Events.Asteroid.Shop.BoostX5Description" : "Events.Asteroid.Shop.BoostX2Description");
    v.details.push_back(Loc::Duration(run.boosts.DurationSeconds(x5), 2));
    v.active = run.boosts.IsActive(x5);
    // A running boost shows its time left in place of a price, and `buyable` is left untouched in
    // that case.
    if (v.active) {
      v.status = GameUtilities::FormatBoostTime(run.boosts.SecondsLeft(x5));
    } else {
      v.cost = run.gems.Format(run.boosts.Cost(x5));
      v.buyable = usable && run.boosts.CanAfford(x5);
    }
    cards.push_back(std::move(v));
  }
  return cards;
}

// Lists the factors with the total beneath them. The base, the upgrade and the total are written
// even at 1; the others then read as disabled. The total is the economy's own figure and not a
// product of these rows, so a factor added to the economy needs a row here for the list to explain
// it.
std::vector<InfoRow> AsteroidScreenModels::BoostInfo(AsteroidRun& run) {
  auto row = [](const char* key, double value, bool always) { return InfoRow{Loc::Get(key), Factor(value, always)}; };
  return {row("Common.BaseMult", 1, true),
          row("Events.Asteroid.BoostInfo.GemStoreMult", run.boosts.AcrMultiplier() * run.ad_boost.AcrMultiplier(), false),
          row("Events.Asteroid.BoostInfo.PackMult", run.shop.BundleAcrMultiplier(false), false),
          row("Events.Asteroid.BoostInfo.DeluxePackMult", run.shop.BundleAcrMultiplier(true), false),
          row("Events.Asteroid.BoostInfo.AcrUpgradeMult", run.upgrades.Value(AsteroidUpgradeKind::AcrMultiplier), true),
          row("Common.TotalMult", run.economy.AcrMultiplier(), true)};
}

CollectorView AsteroidScreenModels::Collector(AsteroidRun& run) {
  CollectorView v;
  const AsteroidCollector& c = run.collector;
  const std::int32_t stored = c.StoredWhole();
  v.stored = std::to_string(stored) + " / " + std::to_string(c.Cap());
  v.full = c.IsFull();
  // The full state is tested first, so a full store shows its text and not a countdown of zero.
  v.full_in = v.full ? Loc::Get("Events.Asteroid.Collector.Full") : Countdown(c.SecondsUntilFull());
  const double interval = c.IntervalSeconds();
  // Seconds are rounded up below a minute, minutes keep one decimal: 45.2 becomes 46 seconds, 90
  // becomes 1.5 minutes.
  const std::string every = interval < 60
                                ? Loc::Get("Events.Asteroid.Collector.IntervalSeconds", static_cast<std::int64_t>(std::ceil(interval)))
                                : Loc::Get("Events.Asteroid.Collector.IntervalMinutes", fmt::Format(interval / 60.0, "0.#"));
  v.rate = run.gems.Format(1) + " / " + every;
  const bool owns_a = run.shop.OwnsBundle(false), owns_b = run.shop.OwnsBundle(true);
  // At most one bundle is offered at a time: the first until it is owned, then the deluxe one, and
  // none once both are.
  v.show_offer = !owns_a;
  v.show_deluxe = owns_a && !owns_b;
  const double a = run.shop.BundleIncomeMultiplier(false), b = run.shop.BundleIncomeMultiplier(true);
  v.offer_mult = Factor(a, false);
  v.deluxe_mult = Factor(b, false);
  // The incomes multiply: 2 and 1.5 give 3. The reward below comes from the run's own preview of
  // the stored gems, not from this text.
  v.total_mult = Factor(a * b, true);
  v.total_reward = run.gems.Format(run.gems.PreviewIncome(stored));
  v.can_collect = stored > 0;
  return v;
}

// Joins the run's key and its collection count, so count 3 of a run K gives "K:3". Another run or
// a raised count gives a new key, which lets the next fill be noticed even if the last one was
// seen.
std::string AsteroidScreenModels::CollectorFillKey(AsteroidState& state) {
  return state.RunKey() + ":" + std::to_string(state.Run().CollectCount);
}

bool AsteroidScreenModels::CollectorFull(EventSystem& system, AsteroidRun& run, bool in_event) {
  // The saved run must belong to the current window; a full collector left from an earlier window
  // does not count. Inside the event the answer is false.
  return !in_event && system.IsJoined() && run.state().RunKey() == system.Window().Key && run.collector.IsFull();
}

bool AsteroidScreenModels::CollectorFullUnseen(EventSystem& system, AsteroidRun& run, bool in_event,
                                               const std::string& seen) {
  // `seen` holds the fill key the player was last shown, so the same full store is reported until
  // its key is stored there.
  return CollectorFull(system, run, in_event) && seen != CollectorFillKey(run.state());
}

// Gives one row for each field that pays gems, numbered from 1; fields without a reward are left
// out, so a row's position is not its field number.
std::vector<ExtraRewardRow> AsteroidScreenModels::FieldRewards(AsteroidEvent& event) {
  std::vector<ExtraRewardRow> rows;
  const AsteroidEventConfig& c = event.config();
  const bool same_run = event.state().RunKey() == event.system().Window().Key;
  // Progress from another window's run counts as none. With 3 fields rewarded in this window,
  // fields 1 to 3 are marked as done and field 4 is not.
  const std::int32_t done = same_run ? event.state().Run().FieldsRewarded : 0;
  for (std::int32_t f = 1; f <= c.FieldCount(); ++f) {
    const AsteroidFieldDef* def = c.FieldDef(f);
    if (!def || def->GemReward <= 0) continue;
    rows.push_back({c.FieldName(f), {{"AsteroidGem", def->GemReward}}, f <= done, AsteroidFieldIcons::Get(c, f)});
  }
  return rows;
}

// The system's bands win whenever there are any; the event configuration's preview is only a
// fallback and is never mixed in. With neither, the list is empty.
std::vector<RankBand> AsteroidScreenModels::Bands(const EventSystem& system, const AsteroidEventConfig* config) {
  if (!system.config().bands.empty()) return system.config().bands;
  std::vector<RankBand> bands;
  if (!config) return bands;
  for (const AsteroidRankBand& b : (*config)->RankRewardsPreview) {
    RankBand r;
    r.id = b.Id;
    r.rank = b.Rank;
    r.to_percent = b.ToPercent;
    r.rewards = AsteroidEventRewards::ToDTO(b.Rewards);
    bands.push_back(std::move(r));
  }
  return bands;
}

std::optional<BigDouble> AsteroidScreenModels::ScoreForRank(const EventSystem& system, std::int32_t n) {
  return StageClimb::ScoreForRank(system, n);
}

// Fills the texts of a cleared field and the climb from the rank before to `rank`. The popup calls
// it first with rank 0 for the texts, then again with the real rank for the climb and gaps. The
// reward stays empty when no gems were awarded.
FieldCompletedView AsteroidScreenModels::FieldCompleted(const EventSystem& system, const AsteroidFieldCompletion& c,
                                                        std::int32_t rank, AsteroidRun& run) {
  FieldCompletedView v;
  v.title = Loc::Get("Events.Asteroid.Completed.Title", c.FieldName);
  v.next = Loc::Get("Events.Asteroid.Completed.Next", c.NextFieldName);
  if (c.GemsAwarded > 0) v.reward = run.gems.Format(c.GemsAwarded);
  const StageClimbView climb = StageClimb::Of(
      system, c.RankBefore, rank, Bands(system, run.config()),
      {"Events.Asteroid.Completed.NextRankGap", "Events.Asteroid.Completed.NextBandGap", [](const BigDouble& b) { return Acr(b); }});
  v.climb = climb.climb;
  v.next_rank_gap = climb.next_rank_gap;
  v.next_band_gap = climb.next_band_gap;
  return v;
}

}  // namespace orv::events

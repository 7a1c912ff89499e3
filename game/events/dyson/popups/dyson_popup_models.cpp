/*
 * Turns the live Dyson event into the finished texts and flags its popups show, and carries out
 * generator purchases for the buy button. Each view is assembled afresh from the economy, shop and
 * configuration, so it is a snapshot that must be built again after a change. The buyer at the end
 * is the part that spends: its tick and its release both lead to the same single-level purchase
 * step.
 */
#include "game/events/dyson/popups/dyson_popup_models.h"

#include <cmath>

#include "engine/platform/format.h"
#include "engine/render/icon_sheet.h"
#include "engine/ui/kit/theme.h"
#include "game/localization/localization.h"
#include "game/state/notation.h"

namespace orv::events {
namespace {

std::string Gold(const std::string& text) { return "<color=#F2D24A>" + text + "</color>"; }

std::string GemTag() { return ui::kit::SpriteTag(kIconGem); }

std::string Credits(const BigDouble& v) { return DysonEconomy::FormatCredits(v); }
std::string Points(const BigDouble& v) { return DysonEconomy::FormatPoints(v); }

// Output and Speed arrive as multipliers and are shown as the gain over 1, so 1.25 becomes (1.25 -
// 1) * 100 = 25. Storage arrives in hours and is turned into seconds for the duration text.
std::string UpgradeValue(DysonUpgradeKind kind, double value) {
  switch (kind) {
    case DysonUpgradeKind::Output:
      return "+" + Loc::Get("Events.Dyson.Upgrades.OutputBonus", fmt::Format((value - 1) * 100, "0.#"));
    case DysonUpgradeKind::Speed:
      return "+" + Loc::Get("Events.Dyson.Upgrades.SpeedBonus", fmt::Format((value - 1) * 100, "0.#"));
    case DysonUpgradeKind::Storage: return Loc::Duration(value * 3600, 2, false, false);
    default: return fmt::Format(value, "0.##");
  }
}

}  // namespace

std::string DysonPopupModels::ProductOf(bool bundle_b) { return bundle_b ? DysonShop::kBundleB : DysonShop::kBundleA; }

std::string DysonPopupModels::ProductOf(DysonWarpSize size) {
  switch (size) {
    case DysonWarpSize::Large: return DysonShop::kWarpLarge;
    case DysonWarpSize::Medium: return DysonShop::kWarpMedium;
    default: return DysonShop::kWarpSmall;
  }
}

// A value of 1 or less gives an empty text, and so does NaN, because the comparison is then false.
std::string DysonPopupModels::BundleMultiplier(double value) {
  return value > 1 ? "x" + fmt::Format(value, "0.##") : std::string();
}

// Keeps one decimal even for whole values: 2 gives "x2.0", where BundleMultiplier gives "x2".
std::string DysonPopupModels::PrestigeMultiplier(double value) { return "x" + fmt::Format(value, "0.0"); }

std::string DysonPopupModels::WarpHours(double hours) {
  // Non-finite and negative hours become 0, which then takes the whole-hours branch.
  if (!std::isfinite(hours) || hours < 0) hours = 0;
  const double whole = std::nearbyint(hours);  // half to even
  // The tolerance lets 3.9999999 print as 4 whole hours. A value of 1.5 rounds to 2, misses it by
  // 0.5 and goes on as 5400 seconds.
  if (std::abs(hours - whole) < 1e-6) return Loc::DurationUnit(static_cast<std::int64_t>(whole), Loc::TimeUnit::Hours);
  return Loc::Duration(hours * 3600, 2, false, false);
}

// A localised name wins over the configured one; an index that has neither gives an empty text.
std::string DysonPopupModels::GeneratorName(const DysonEvent& event, std::int32_t index) {
  const std::string key = "Content.Dyson.Generator." + fmt::ToInvariant(static_cast<std::int64_t>(index));
  if (Loc::Has(key)) return Loc::Get(key);
  const DysonGeneratorDef* d = event.config().Generator(index);
  return d ? d->Name : std::string();
}

std::string DysonPopupModels::GeneratorDescription(std::int32_t index) {
  const std::string key = "Content.Dyson.Generator." + fmt::ToInvariant(static_cast<std::int64_t>(index)) + ".Desc";
  return Loc::Has(key) ? Loc::Get(key) : std::string();
}

DysonBundleView DysonPopupModels::Bundle(DysonEvent& event, bool b) {
  DysonBundleView v;
  v.b = b;
  v.product = ProductOf(b);
  v.name = Loc::Get(b ? "Content.Dyson.Bundle.B.Name" : "Content.Dyson.Bundle.A.Name");
  v.description = Loc::Get("Events.Dyson.Shop.BundleDescription");
  // Without a definition the product, name and ownership are still filled, while the multiplier,
  // points, gems and free boosts keep their defaults.
  if (const DysonBundleDef* d = event.shop().Bundle(b)) {
    v.multiplier = BundleMultiplier(d->PrestigeMultiplier);
    if (d->DysonPoints > 0) v.points = Points(BigDouble(d->DysonPoints));
    if (d->Gems >= 1) v.gems = GemTag() + fmt::ToInvariant(static_cast<std::int64_t>(d->Gems));
    const DysonEventConfigData& c = event.config().data();
    auto line = [](std::int32_t count, double mult) {
      return Loc::Get("Events.Dyson.Shop.FreeBoostCount", fmt::ToInvariant(static_cast<std::int64_t>(count)),
                      fmt::Format(mult, "0.#"));
    };
    if (d->FreeBoostX2 >= 1) v.free_boosts = line(d->FreeBoostX2, c.BoostX2Multiplier);
    // The line break is added only after an X2 line, so a bundle with X5 boosts alone does not
    // start with a blank line.
    if (d->FreeBoostX5 >= 1) v.free_boosts += (v.free_boosts.empty() ? "" : "\n") + line(d->FreeBoostX5, c.BoostX5Multiplier);
  }
  v.owned = event.shop().OwnsBundle(b);
  // Ownership rules out a second purchase whatever the economy allows at the moment.
  v.buyable = !v.owned && event.economy().CanUseBoostNow();
  return v;
}

DysonBoostView DysonPopupModels::Boost(DysonEvent& event, bool x5) {
  DysonEconomy& e = event.economy();
  const DysonEventConfigData& c = event.config().data();
  DysonBoostView v;
  v.x5 = x5;
  v.name = Loc::Get("Events.Dyson.Shop.BoostName", fmt::Format(x5 ? c.BoostX5Multiplier : c.BoostX2Multiplier, "0.0"));
  v.description = Loc::Get(x5 ? "Events.Dyson.Shop.BoostX5Description" : "Events.Dyson.Shop.BoostX2Description");
  v.duration = Loc::Duration(e.BoostDuration(x5), 2, false, false);
  v.active = e.BoostActive(x5);
  v.free = e.FreeBoosts(x5) >= 1;
  v.affordable = e.CanAffordBoost(x5);
  // Affordable can be true while buyable is false, namely when the economy does not accept a boost
  // right now.
  v.buyable = v.affordable && e.CanUseBoostNow();
  // Either the status or the cost is filled: the time left while the boost runs, otherwise the
  // number of free boosts or, with none, the gem price.
  if (v.active) {
    // Rounded up, so 0.2 seconds left still counts as 1 second and not as 0.
    v.status = Loc::Duration(std::ceil(e.BoostSecondsLeft(x5)), 2);
  } else {
    v.cost = v.free ? Loc::Get("Events.Dyson.Shop.FreeBoosts", fmt::ToInvariant(static_cast<std::int64_t>(e.FreeBoosts(x5))))
                    : GemTag() + fmt::ToInvariant(static_cast<std::int64_t>(e.BoostGemCost(x5)));
  }
  return v;
}

DysonWarpView DysonPopupModels::Warp(DysonEvent& event, DysonWarpSize size) {
  DysonWarpView v;
  v.product = ProductOf(size);
  v.name = Loc::Get("Events.Dyson.Shop.WarpName");
  // Hours and payout are looked up by the product id, so `product` has to be set before them.
  v.hours = WarpHours(event.shop().WarpHours(v.product));
  v.amount = Credits(event.shop().WarpPayout(v.product));
  v.buyable = event.economy().CanUseBoostNow();
  return v;
}

DysonShopView DysonPopupModels::Shop(DysonEvent& event) {
  DysonShopView v;
  v.bundles = {Bundle(event, false), Bundle(event, true)};
  v.boosts = {Boost(event, false), Boost(event, true)};
  v.warps = {Warp(event, DysonWarpSize::Small), Warp(event, DysonWarpSize::Medium), Warp(event, DysonWarpSize::Large)};
  return v;
}

// The second offer opens once A is owned and closes when B is too. Owning nothing gives {true,
// false}, A alone {false, true}, both {false, false}, and B alone {true, false}.
DysonOffers DysonPopupModels::Offers(DysonEvent& event) {
  const bool a = event.shop().OwnsBundle(false), b = event.shop().OwnsBundle(true);
  return {!a, a && !b};
}

std::string DysonPopupModels::StorageDescription(DysonEvent& event) {
  DysonEconomy& e = event.economy();
  const BigDouble stored = e.Stored(), cap = e.StorageCap();
  std::string text = Loc::Get("Events.Dyson.Storage.Description", Gold(Loc::Duration(static_cast<double>(e.AwaySeconds()), 2, false, false)),
                              Gold(Credits(stored)));
  // Stored credits equal to the cap already count as full. The sign test matters for a cap of 0,
  // where 0 is not less than 0 and the hint would otherwise appear on an empty store.
  if (cap.Sign() > 0 && !(stored < cap))
    text += "\n\n<size=85%>" + Loc::Get("Events.Dyson.Storage.FullHint", Loc::Duration(e.StorageHours() * 3600, 2, false, false)) + "</size>";
  return text;
}

DysonPrestigeView DysonPopupModels::Prestige(DysonEvent& event) {
  DysonEconomy& e = event.economy();
  DysonShop& s = event.shop();
  // A bundle the player does not own shows the disabled text in place of a multiplier.
  auto bundle = [&s](bool b) {
    return s.OwnsBundle(b) ? PrestigeMultiplier(s.BundlePrestigeMultiplier(b)) : Loc::Get("Common.Disabled");
  };
  DysonPrestigeView v;
  // The rows read like a calculation from base reward through multipliers to total, but nothing is
  // multiplied here. Each figure comes from the economy or the shop, so a change to the prestige
  // formula belongs there.
  v.rows = {{Loc::Get("Events.Dyson.Prestige.TotalCredits"), Credits(e.CreditsThisEvent())},
            {Loc::Get("Popups.PrestigeInfo.BaseReward"), Points(e.PrestigeBaseGain())},
            {Loc::Get("Events.Dyson.Prestige.DysonMult"), bundle(false)},
            {Loc::Get("Events.Dyson.Prestige.DeluxeDysonMult"), bundle(true)},
            {Loc::Get("Common.TotalMult"), PrestigeMultiplier(s.PrestigeMultiplier())},
            {Loc::Get("Popups.PrestigeInfo.TotalReward"), Points(e.PrestigeGain())}};
  v.can_prestige = e.CanPrestige();
  return v;
}

// Keeps the configuration's order, so reordering the upgrades there reorders this list.
std::vector<DysonUpgradeKind> DysonPopupModels::UpgradeKinds(const DysonEvent& event) {
  std::vector<DysonUpgradeKind> out;
  for (const DysonUpgradeDef& d : event.config()->Upgrades) out.push_back(d.Kind);
  return out;
}

DysonUpgradeRowView DysonPopupModels::Upgrade(DysonEvent& event, DysonUpgradeKind kind, bool busy, std::int64_t capacity) {
  DysonEconomy& e = event.economy();
  const DysonUpgradeDef* def = e.UpgradeDef(kind);
  DysonUpgradeRowView v;
  v.kind = kind;
  v.name = event.config().UpgradeName(kind);
  v.description = def ? event.config().UpgradeDescription(kind) : std::string();
  // Upgrade levels are counted from 0 and shown from 1, so an unbought upgrade reads as level 1.
  v.level = Loc::Get("Common.LevelDot", fmt::ToInvariant(static_cast<std::int64_t>(e.UpgradeLevel(kind)) + 1));
  v.maxed = e.IsMaxed(kind);
  // Other upgrades ignore `busy`, since Expand is the one whose purchase may wait for a column
  // claim.
  v.busy = kind == DysonUpgradeKind::Expand && busy;
  if (kind == DysonUpgradeKind::Expand) {
    const std::int32_t next = e.NextLocked();
    const DysonGeneratorDef* g = next >= 0 ? event.config().Generator(next) : nullptr;
    // Expand aims at the cell count that unlocks the next locked generator, or at the seat's
    // capacity when there is none. With 4 cells and an unlock at 6, the text receives 4 and 6.
    const std::int64_t target = g ? g->UnlockCells : capacity;
    v.effect = Loc::Get("Events.Dyson.Upgrades.Cells", fmt::ToInvariant(static_cast<std::int64_t>(e.Cells())),
                        fmt::ToInvariant(target));
    if (v.maxed) v.effect = Loc::Get("Events.Dyson.Upgrades.EffectMaxed", v.effect);
  } else {
    const double value = kind == DysonUpgradeKind::Output    ? e.OutputMultiplier()
                         : kind == DysonUpgradeKind::Storage ? e.StorageHours()
                         : kind == DysonUpgradeKind::Speed   ? e.SpeedMultiplier()
                                                             : e.UpgradeLevel(kind);
    const double step = def ? def->Step : 1;
    // The part after the arrow previews the next level by adding one step to the current value.
    // Output at 1.5 with a step of 0.25 shows 50 and then 75.
    v.effect = v.maxed ? Loc::Get("Events.Dyson.Upgrades.EffectMaxed", UpgradeValue(kind, value))
                       : UpgradeValue(kind, value) + " \xE2\x86\x92 " + UpgradeValue(kind, value + step);
  }
  // Maxed wins over busy, and busy hides the price.
  if (v.maxed) {
    v.cost = Loc::Get("Common.Max");
  } else if (v.busy) {
    v.cost = Loc::Get("Common.Loading");
  } else {
    v.cost = Loc::Get("Events.Dyson.Upgrades.Cost", Points(e.UpgradeCost(kind)));
  }
  // A maxed row leaves these flags at their defaults. While a claim is out the row cannot be
  // pressed, yet it is not tinted either, even if the points no longer suffice.
  if (!v.maxed) {
    v.affordable = e.CanAffordUpgrade(kind);
    v.interactable = v.affordable && !v.busy;
    v.tinted = !(v.affordable || v.busy);
  }
  return v;
}

// Returns a localisation key, not the text itself; an outcome without a case here gives an empty
// string.
std::string DysonPopupModels::ExpandWarning(DysonExpandOutcome outcome) {
  switch (outcome) {
    case DysonExpandOutcome::NotEnoughPoints: return "Messages.Dyson.NotEnoughDysonPoints";
    case DysonExpandOutcome::NoRoom: return "Messages.Dyson.NoRoom";
    case DysonExpandOutcome::Failed: return "Messages.ConnectionFailed";
    case DysonExpandOutcome::NotInEvent: return "Events.Dyson.EventOver";
    default: return {};
  }
}

// Counts the unbroken run of built generators from index 0: built, built, unbuilt, built gives 2.
std::int32_t DysonPopupModels::BuiltCount(DysonEvent& event) {
  DysonEconomy& e = event.economy();
  std::int32_t n = 0;
  while (n < e.GeneratorCount() && e.IsBuilt(n)) ++n;
  return n;
}

DysonGeneratorRowView DysonPopupModels::GeneratorRow(DysonEvent& event, std::int32_t index) {
  DysonEconomy& e = event.economy();
  DysonGeneratorRowView v;
  v.name = GeneratorName(event, index);
  v.level = Loc::Get("Common.LevelDot", fmt::ToInvariant(static_cast<std::int64_t>(e.Level(index))));
  v.doublings = e.Doublings(index);
  v.fast = e.IsFast(index);
  // A fast generator shows its income per second, and below a full bar, in place of its payout and
  // its cycle progress.
  v.payout = v.fast ? "+" + Credits(e.PerSecond(index)) + "/s" : "+" + Credits(e.Payout(index));
  // One price serves both the text and the affordability test, so the two cannot disagree within a
  // view.
  const BigDouble cost = e.CostOf(index, 1);
  v.cost = Credits(cost);
  v.affordable = e.CanAffordCredits(cost);
  v.progress = v.fast ? 1.0f : e.Progress01(index);
  return v;
}

DysonUnlockView DysonPopupModels::Unlock(DysonEvent& event) {
  DysonEconomy& e = event.economy();
  DysonUnlockView v;
  for (std::int32_t i = 0; i < e.GeneratorCount(); ++i)
    if (!e.IsBuilt(i)) {
      v.next = i;
      break;
    }
  // A negative index means the loop found every generator built; the calls below need a real
  // index. The test relies on the view's default for `next` being negative.
  if (v.next < 0) return v;
  v.locked = !e.IsUnlocked(v.next);
  if (!v.locked) {
    const BigDouble cost = e.CostOf(v.next, 1);
    v.text = Loc::Get("Events.Dyson.Generator.Unlock", GeneratorName(event, v.next), Credits(cost));
    v.interactable = e.CanAffordCredits(cost);
  } else {
    const std::int32_t missing = e.CellsMissing(v.next);
    v.text = missing == 1 ? Loc::Get("Events.Dyson.Generator.ExpandOnce")
                          : Loc::Get("Events.Dyson.Generator.ExpandMore", fmt::ToInvariant(static_cast<std::int64_t>(missing)));
    // Unlike the priced branch, this one does not depend on credits, because the text asks for
    // ring cells.
    v.interactable = true;
  }
  return v;
}

DysonGeneratorInfoView DysonPopupModels::GeneratorInfo(DysonEvent& event, std::int32_t index) {
  DysonEconomy& e = event.economy();
  DysonGeneratorInfoView v;
  v.title = GeneratorName(event, index);
  v.description = GeneratorDescription(index);
  const std::int32_t d = e.Doublings(index);
  // The income share divides `own` by `total`; a total of 0 shows a dash instead, which also
  // avoids the division.
  const BigDouble total = e.IncomePerSecond(true), own = e.PerSecond(index);
  auto n = [](std::int64_t x) { return fmt::ToInvariant(x); };
  auto h = [](const char* key) { return Loc::Get(std::string("Popups.DysonGeneratorInfo.") + key); };
  // With a doubling every 25 levels and 2 reached, the multiplier is 2^2 = 4 and the next
  // milestone is 25 * (2 + 1) = 75. Cycles are floored, so a cycle in progress is not counted.
  v.rows = {
      {h("CurrentLevel"), n(e.Level(index))},
      {h("MilestonesReached"), n(d)},
      {h("MilestoneMult"), d < 1 ? Loc::Get("Common.Disabled") : "x" + Methods::NotateInt(BigDouble(2).Pow(d), 2)},
      {h("NextMilestone"), n(static_cast<std::int64_t>(e.DoublingEvery()) * (d + 1))},
      {h("CycleTime"), fmt::Format(e.CycleSeconds(index), "0.##") + "s"},
      {h("IncomeShare"), total.Sign() > 0 ? fmt::Format((own / total).ToDouble() * 100, "0.0") + "%" : "\xE2\x80\x94"},
      {h("Earned"), Credits(event.state().GeneratorEarned(index))},
      {h("PerSecond"), Credits(own) + "/s"},
      {h("Cycles"), Methods::NotateInt(BigDouble(std::floor(event.state().GeneratorCycles(index))), 2)},
  };
  return v;
}

bool DysonGeneratorBuyer::Buy(Bought& out) {
  DysonEconomy& e = event_.economy();
  // Read before the purchase, which can raise the count; the comparison afterwards shows whether
  // this level reached a new milestone and earns a toast.
  const std::int32_t before = e.Doublings(index_);
  // A refused purchase leaves `out` untouched, and the false result is what makes Tick end the
  // hold.
  if (!e.TryBuy(index_, 1)) return false;
  ++out.levels;
  if (e.Doublings(index_) > before)
    out.toasts.push_back(Loc::Get("Events.Dyson.MilestoneToast", DysonPopupModels::GeneratorName(event_, index_), "x2"));
  return true;
}

DysonGeneratorBuyer::Bought DysonGeneratorBuyer::Tick(double dt) {
  Bought out;
  // One frame may owe several purchases. They are made one level at a time, each at the price then
  // current, and gathered into a single result.
  const std::int32_t due = hold_.Tick(dt);
  for (std::int32_t i = 0; i < due; ++i)
    if (!Buy(out)) {
      // The button turned off under the finger: the hold is over, and its release buys nothing.
      hold_.Cancel();
      break;
    }
  return out;
}

DysonGeneratorBuyer::Bought DysonGeneratorBuyer::Release() {
  Bought out;
  // EndHold decides whether letting go still counts as a purchase. When it does not, or when the
  // purchase is refused, the result stays empty.
  if (EndHold()) Buy(out);
  return out;
}

}  // namespace orv::events

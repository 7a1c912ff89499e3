#pragma once
// What an idle mode's shop, storage, prestige, upgrades and generator screens show, as plain values
// read from the mode's event: texts final (keys looked up, numbers written), the views only place
// them. The models are generic over the event (the framework's idle mode event) and its names: the
// mode's segment of the text keys ("Events.<Mode>.Shop.Title", "Content.<Mode>.Generator.3",
// "Popups.<Mode>GeneratorInfo.Earned") and the points a bundle carries. The rows of a mode's own
// upgrade (the one that opens generators) and of a generator it cannot build yet are the mode's
// to finish; everything else reads the same in every mode.
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/platform/bignum.h"
#include "engine/platform/format.h"
#include "engine/render/icon_sheet.h"
#include "engine/ui/kit/theme.h"
#include "game/events/framework/economy/hold_repeat.h"
#include "game/events/framework/views/info_row.h"
#include "game/localization/localization.h"
#include "game/state/notation.h"

namespace orv::events {

struct IdleBundleView {
  bool b = false;
  std::string product, name, description;
  // Each empty when it does nothing (the label hides).
  std::string multiplier, points, gems, free_boosts;
  bool owned = false, buyable = false;
};

struct IdleBoostView {
  bool x5 = false;
  std::string name, description, duration;
  std::string cost;    // the gem price, or the free uses; empty while running
  std::string status;  // the time left while running
  bool active = false, free = false, affordable = false, buyable = false;
};

enum class IdleWarpSize : std::int32_t { Small = 0, Medium = 1, Large = 2 };

struct IdleWarpView {
  std::string product, name, hours, amount;
  bool buyable = false;
};

struct IdleShopView {
  std::array<IdleBundleView, 2> bundles;
  std::array<IdleBoostView, 2> boosts;  // x2, x5
  std::array<IdleWarpView, 3> warps;    // small, medium, large
};

// Which bundle the storage and prestige popups offer: the first until it is owned, then the
// deluxe one, then none.
struct IdleOffers {
  bool a = false, b = false;
  friend bool operator==(const IdleOffers&, const IdleOffers&) = default;
};

struct IdlePrestigeView {
  std::vector<InfoRow> rows;  // earned, base reward, bundle A, bundle B, total multiplier, gain
  bool can_prestige = false;
};

template <class Kind>
struct IdleUpgradeRowView {
  Kind kind{};
  std::string name, description, level, effect, cost;
  bool maxed = false, busy = false, affordable = false;
  bool interactable = false;
  bool tinted = false;  // the cost painted as unaffordable
};

struct IdleGeneratorRowView {
  std::string name, level, payout, cost;
  std::int32_t doublings = 0;
  float progress = 0;
  bool fast = false, affordable = false;
  bool maxed = false;  // at its cap: the button is off and its text keeps its colour
  std::string disabled_reason;  // what a tap on the button while it is off tells (empty: nothing)
};

// The row that offers the next generator: hidden (next -1) once all are built.
struct IdleUnlockView {
  std::int32_t next = -1;
  std::string text;
  bool locked = false;  // its button leads to the upgrades popup
  bool interactable = false;
};

struct IdleGeneratorInfoView {
  std::string title, description;
  std::vector<InfoRow> rows;  // level, milestones, multiplier, next milestone, cycle, share, earned, per second, cycles
};

// The texts every mode writes the same way.
struct IdleScreenTexts {
  // "x2", "x1.5": a bundle's multiplier, empty at 1 or less.
  static std::string BundleMultiplier(double value) { return value > 1 ? "x" + fmt::Format(value, "0.##") : std::string(); }
  // "x2.0": a prestige multiplier row.
  static std::string PrestigeMultiplier(double value) { return "x" + fmt::Format(value, "0.0"); }
  // A warp's hours: a whole number through the hours unit, else a duration of two units.
  static std::string WarpHours(double hours) {
    if (!std::isfinite(hours) || hours < 0) hours = 0;
    const double whole = std::nearbyint(hours);  // half to even
    if (std::abs(hours - whole) < 1e-6) return Loc::DurationUnit(static_cast<std::int64_t>(whole), Loc::TimeUnit::Hours);
    return Loc::Duration(hours * 3600, 2, false, false);
  }
  static std::string Gold(const std::string& text) { return "<color=#F2D24A>" + text + "</color>"; }
  static std::string GemTag() { return ui::kit::SpriteTag(kIconGem); }
  static std::string Int(std::int64_t v) { return fmt::ToInvariant(v); }
};

// `Names`: kMode (the key segment) and BundlePoints(def), the points a bundle grants.
template <class Event, class Names>
class IdleScreenModels {
 public:
  using Economy = std::remove_reference_t<decltype(std::declval<Event&>().economy())>;
  using Shop = std::remove_reference_t<decltype(std::declval<Event&>().shop())>;
  using Kind = typename Economy::Kind;
  using UpgradeRowView = IdleUpgradeRowView<Kind>;

  static std::string Key(const char* group, const char* rest) {
    return std::string(group) + "." + Names::kMode + "." + rest;
  }
  static std::string EventsKey(const char* rest) { return Key("Events", rest); }

  static std::string ProductOf(bool bundle_b) { return bundle_b ? Shop::kBundleB : Shop::kBundleA; }
  static std::string ProductOf(IdleWarpSize size) {
    switch (size) {
      case IdleWarpSize::Large: return Shop::kWarpLarge;
      case IdleWarpSize::Medium: return Shop::kWarpMedium;
      default: return Shop::kWarpSmall;
    }
  }

  // A generator's shown name and description: the text table's, else the configured name.
  static std::string GeneratorName(const Event& event, std::int32_t index) {
    const std::string key = Key("Content", "Generator.") + IdleScreenTexts::Int(index);
    if (Loc::Has(key)) return Loc::Get(key);
    const auto* d = event.config().Generator(index);
    return d ? d->Name : std::string();
  }
  static std::string GeneratorDescription(std::int32_t index) {
    const std::string key = Key("Content", "Generator.") + IdleScreenTexts::Int(index) + ".Desc";
    return Loc::Has(key) ? Loc::Get(key) : std::string();
  }

  static IdleBundleView Bundle(Event& event, bool b) {
    IdleBundleView v;
    v.b = b;
    v.product = ProductOf(b);
    v.name = Loc::Get(Key("Content", b ? "Bundle.B.Name" : "Bundle.A.Name"));
    v.description = Loc::Get(EventsKey("Shop.BundleDescription"));
    if (const auto* d = event.shop().Bundle(b)) {
      v.multiplier = IdleScreenTexts::BundleMultiplier(d->PrestigeMultiplier);
      if (Names::BundlePoints(*d) > 0) v.points = Points(BigDouble(Names::BundlePoints(*d)));
      if (d->Gems >= 1) v.gems = IdleScreenTexts::GemTag() + IdleScreenTexts::Int(d->Gems);
      const auto& c = event.config().data();
      auto line = [](std::int32_t count, double mult) {
        return Loc::Get(EventsKey("Shop.FreeBoostCount"), IdleScreenTexts::Int(count), fmt::Format(mult, "0.#"));
      };
      if (d->FreeBoostX2 >= 1) v.free_boosts = line(d->FreeBoostX2, c.BoostX2Multiplier);
      if (d->FreeBoostX5 >= 1)
        v.free_boosts += (v.free_boosts.empty() ? "" : "\n") + line(d->FreeBoostX5, c.BoostX5Multiplier);
    }
    v.owned = event.shop().OwnsBundle(b);
    v.buyable = !v.owned && event.economy().CanUseBoostNow();
    return v;
  }

  static IdleBoostView Boost(Event& event, bool x5) {
    Economy& e = event.economy();
    const auto& c = event.config().data();
    IdleBoostView v;
    v.x5 = x5;
    v.name = Loc::Get(EventsKey("Shop.BoostName"), fmt::Format(x5 ? c.BoostX5Multiplier : c.BoostX2Multiplier, "0.0"));
    v.description = Loc::Get(EventsKey(x5 ? "Shop.BoostX5Description" : "Shop.BoostX2Description"));
    v.duration = Loc::Duration(e.BoostDuration(x5), 2, false, false);
    v.active = e.BoostActive(x5);
    v.free = e.FreeBoosts(x5) >= 1;
    v.affordable = e.CanAffordBoost(x5);
    v.buyable = v.affordable && e.CanUseBoostNow();
    if (v.active) {
      v.status = Loc::Duration(std::ceil(e.BoostSecondsLeft(x5)), 2);
    } else {
      v.cost = v.free ? Loc::Get(EventsKey("Shop.FreeBoosts"), IdleScreenTexts::Int(e.FreeBoosts(x5)))
                      : IdleScreenTexts::GemTag() + IdleScreenTexts::Int(e.BoostGemCost(x5));
    }
    return v;
  }

  static IdleWarpView Warp(Event& event, IdleWarpSize size) {
    IdleWarpView v;
    v.product = ProductOf(size);
    v.name = Loc::Get(EventsKey("Shop.WarpName"));
    v.hours = IdleScreenTexts::WarpHours(event.shop().WarpHours(v.product));
    v.amount = Credits(event.shop().WarpPayout(v.product));
    v.buyable = event.economy().CanUseBoostNow();
    return v;
  }

  static IdleShopView ShopView(Event& event) {
    IdleShopView v;
    v.bundles = {Bundle(event, false), Bundle(event, true)};
    v.boosts = {Boost(event, false), Boost(event, true)};
    v.warps = {Warp(event, IdleWarpSize::Small), Warp(event, IdleWarpSize::Medium), Warp(event, IdleWarpSize::Large)};
    return v;
  }

  static IdleOffers Offers(Event& event) {
    const bool a = event.shop().OwnsBundle(false), b = event.shop().OwnsBundle(true);
    return {!a, a && !b};
  }

  static std::string StorageDescription(Event& event) {
    Economy& e = event.economy();
    const BigDouble stored = e.Stored(), cap = e.StorageCap();
    std::string text = Loc::Get(EventsKey("Storage.Description"),
                                IdleScreenTexts::Gold(Loc::Duration(static_cast<double>(e.AwaySeconds()), 2, false, false)),
                                IdleScreenTexts::Gold(Credits(stored)));
    if (cap.Sign() > 0 && !(stored < cap))
      text += "\n\n<size=85%>" +
              Loc::Get(EventsKey("Storage.FullHint"), Loc::Duration(e.StorageHours() * 3600, 2, false, false)) + "</size>";
    return text;
  }

  static IdlePrestigeView Prestige(Event& event) {
    Economy& e = event.economy();
    Shop& s = event.shop();
    auto bundle = [&s](bool b) {
      return s.OwnsBundle(b) ? IdleScreenTexts::PrestigeMultiplier(s.BundlePrestigeMultiplier(b)) : Loc::Get("Common.Disabled");
    };
    const std::string mult = std::string("Prestige.") + Names::kMode + "Mult";
    const std::string deluxe = std::string("Prestige.Deluxe") + Names::kMode + "Mult";
    IdlePrestigeView v;
    v.rows = {{Loc::Get(EventsKey("Prestige.TotalCredits")), Credits(e.CreditsThisEvent())},
              {Loc::Get("Popups.PrestigeInfo.BaseReward"), Points(e.PrestigeBaseGain())},
              {Loc::Get(EventsKey(mult.c_str())), bundle(false)},
              {Loc::Get(EventsKey(deluxe.c_str())), bundle(true)},
              {Loc::Get("Common.TotalMult"), IdleScreenTexts::PrestigeMultiplier(s.PrestigeMultiplier())},
              {Loc::Get("Popups.PrestigeInfo.TotalReward"), Points(e.PrestigeGain())}};
    v.can_prestige = e.CanPrestige();
    return v;
  }

  // The configuration's upgrades in their order.
  static std::vector<Kind> UpgradeKinds(const Event& event) {
    std::vector<Kind> out;
    for (const auto& d : event.config()->Upgrades) out.push_back(d.Kind);
    return out;
  }

  // "+30% output", "2 hours": an upgrade's value; other kinds show the plain number.
  static std::string UpgradeValue(Kind kind, double value) {
    switch (kind) {
      case Kind::Output: return "+" + Loc::Get(EventsKey("Upgrades.OutputBonus"), fmt::Format((value - 1) * 100, "0.#"));
      case Kind::Speed: return "+" + Loc::Get(EventsKey("Upgrades.SpeedBonus"), fmt::Format((value - 1) * 100, "0.#"));
      case Kind::Storage: return Loc::Duration(value * 3600, 2, false, false);
      default: return fmt::Format(value, "0.##");
    }
  }

  // An upgrade row. The effect of a kind other than output, speed and storage is its level as
  // a number: the mode that owns such a kind writes its own.
  static UpgradeRowView Upgrade(Event& event, Kind kind) {
    Economy& e = event.economy();
    const auto* def = e.UpgradeDef(kind);
    UpgradeRowView v;
    v.kind = kind;
    v.name = event.config().UpgradeName(kind);
    v.description = def ? event.config().UpgradeDescription(kind) : std::string();
    v.level = Loc::Get("Common.LevelDot", IdleScreenTexts::Int(static_cast<std::int64_t>(e.UpgradeLevel(kind)) + 1));
    v.maxed = e.IsMaxed(kind);
    const double value = kind == Kind::Output    ? e.OutputMultiplier()
                         : kind == Kind::Storage ? e.StorageHours()
                         : kind == Kind::Speed   ? e.SpeedMultiplier()
                                                 : e.UpgradeLevel(kind);
    const double step = def ? def->Step : 1;
    v.effect = v.maxed ? Maxed(UpgradeValue(kind, value))
                       : UpgradeValue(kind, value) + " \xE2\x86\x92 " + UpgradeValue(kind, value + step);
    v.cost = v.maxed ? Loc::Get("Common.Max") : Loc::Get(EventsKey("Upgrades.Cost"), Points(e.UpgradeCost(kind)));
    if (!v.maxed) {
      v.affordable = e.CanAffordUpgrade(kind);
      v.interactable = v.affordable;
      v.tinted = !v.affordable;
    }
    return v;
  }
  static std::string Maxed(const std::string& effect) { return Loc::Get(EventsKey("Upgrades.EffectMaxed"), effect); }

  // The built generators: the leading ones with a level of at least 1.
  static std::int32_t BuiltCount(Event& event) {
    Economy& e = event.economy();
    std::int32_t n = 0;
    while (n < e.GeneratorCount() && e.IsBuilt(n)) ++n;
    return n;
  }

  static IdleGeneratorRowView GeneratorRow(Event& event, std::int32_t index) {
    Economy& e = event.economy();
    IdleGeneratorRowView v;
    v.name = GeneratorName(event, index);
    v.level = Loc::Get("Common.LevelDot", IdleScreenTexts::Int(e.Level(index)));
    v.doublings = e.Doublings(index);
    v.fast = e.IsFast(index);
    v.payout = v.fast ? "+" + Loc::Get("UI.Prestige.EffectPerSecond", Credits(e.PerSecond(index))) : "+" + Credits(e.Payout(index));
    const BigDouble cost = e.CostOf(index, 1);
    v.cost = Credits(cost);
    v.affordable = e.CanAffordCredits(cost);
    v.progress = v.fast ? 1.0f : e.Progress01(index);
    return v;
  }

  // The unlock row; the text of a generator that cannot be built yet (locked) is the mode's.
  static IdleUnlockView Unlock(Event& event) {
    Economy& e = event.economy();
    IdleUnlockView v;
    for (std::int32_t i = 0; i < e.GeneratorCount(); ++i)
      if (!e.IsBuilt(i)) {
        v.next = i;
        break;
      }
    if (v.next < 0) return v;
    v.locked = !e.IsUnlocked(v.next);
    if (!v.locked) {
      const BigDouble cost = e.CostOf(v.next, 1);
      v.text = Loc::Get(EventsKey("Generator.Unlock"), GeneratorName(event, v.next), Credits(cost));
      v.interactable = e.CanAffordCredits(cost);
    } else {
      v.interactable = true;
    }
    return v;
  }

  static IdleGeneratorInfoView GeneratorInfo(Event& event, std::int32_t index) {
    Economy& e = event.economy();
    IdleGeneratorInfoView v;
    v.title = GeneratorName(event, index);
    v.description = GeneratorDescription(index);
    const std::int32_t d = e.Doublings(index);
    const BigDouble total = e.IncomePerSecond(true), own = e.PerSecond(index);
    auto n = [](std::int64_t x) { return IdleScreenTexts::Int(x); };
    auto h = [](const char* key) { return Loc::Get(std::string("Popups.") + Names::kMode + "GeneratorInfo." + key); };
    v.rows = {
        {h("CurrentLevel"), n(e.Level(index))},
        {h("MilestonesReached"), n(d)},
        {h("MilestoneMult"), d < 1 ? Loc::Get("Common.Disabled") : "x" + Methods::NotateInt(BigDouble(2).Pow(d), 2)},
        {h("NextMilestone"), n(static_cast<std::int64_t>(e.DoublingEvery()) * (d + 1))},
        {h("CycleTime"), Loc::Get("Common.Time.Seconds", fmt::Format(e.CycleSeconds(index), "0.##"))},
        {h("IncomeShare"), total.Sign() > 0 ? fmt::Format((own / total).ToDouble() * 100, "0.0") + "%" : "\xE2\x80\x94"},
        {h("Earned"), Credits(event.state().GeneratorEarned(index))},
        {h("PerSecond"), Loc::Get("UI.Prestige.EffectPerSecond", Credits(own))},
        {h("Cycles"), Methods::NotateInt(BigDouble(std::floor(event.state().GeneratorCycles(index))), 2)},
    };
    return v;
  }

  // The toast of a buy that reached a doubling.
  static std::string MilestoneToast(const Event& event, std::int32_t index) {
    return Loc::Get(EventsKey("MilestoneToast"), GeneratorName(event, index), "x2");
  }

  static std::string Credits(const BigDouble& v) { return Economy::FormatCredits(v); }
  static std::string Points(const BigDouble& v) { return Economy::FormatPoints(v); }
};

// A generator row's buy button: a tap buys one level, a hold buys on the shared repeat's rhythm
// until a level is no longer affordable, and the release that ends a hold which repeated buys
// nothing more. Each buy that reaches a new doubling has its milestone toast.
struct IdleBought {
  std::int32_t levels = 0;
  std::vector<std::string> toasts;
};

// How a buyer buys one level and names the doubling it reached (empty: no toast of its own): the
// idle modes' economies. A mode whose economy levels otherwise gives its own.
template <class Event, class Names>
struct IdleLevelBuy {
  static bool Buy(Event& event, std::int32_t index) { return event.economy().TryBuy(index, 1); }
  static std::string Toast(const Event& event, std::int32_t index) {
    return IdleScreenModels<Event, Names>::MilestoneToast(event, index);
  }
};

template <class Event, class Names, class Levels = IdleLevelBuy<Event, Names>>
class IdleGeneratorBuyer {
 public:
  using Bought = IdleBought;
  IdleGeneratorBuyer(Event& event, std::int32_t index) : event_(event), index_(index) {}
  void Press() { hold_.Press(); }
  // A frame of the hold: the repeats due are bought one by one; an unaffordable level ends it.
  Bought Tick(double dt) {
    Bought out;
    const std::int32_t due = hold_.Tick(dt);
    for (std::int32_t i = 0; i < due; ++i)
      if (!Buy(out)) {
        // The button turned off under the finger: the hold is over, and its release buys nothing.
        hold_.Cancel();
        break;
      }
    return out;
  }
  // The button's release; a click that does not end a repeating hold buys one level.
  Bought Release() {
    Bought out;
    if (EndHold()) Buy(out);
    return out;
  }
  // Ends the hold; true when the release counts as a click (no repeat fired, not cut short).
  bool EndHold() { return hold_.Release(); }
  void Cancel() { hold_.Cancel(); }
  bool Held() const { return hold_.Held(); }
  // One level; the toast when it reached a doubling.
  bool Buy(Bought& out) {
    auto& e = event_.economy();
    const std::int32_t before = e.Doublings(index_);
    if (!Levels::Buy(event_, index_)) return false;
    ++out.levels;
    if (e.Doublings(index_) > before)
      if (std::string toast = Levels::Toast(event_, index_); !toast.empty()) out.toasts.push_back(std::move(toast));
    return true;
  }

 private:
  Event& event_;
  std::int32_t index_;
  HoldRepeat hold_;
};

}  // namespace orv::events

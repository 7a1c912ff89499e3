/*
 * Keeps the tokens, gate gems, store purchases and ship upgrades of the current gates run.
 * Balances live in the state's run record: a token method copies the store, lets the pool work on
 * the copy, writes it back and then signals Changed, so listeners read the new values. Finished
 * runs add gems, upgrades spend them, and owned bundles raise the payout. Purchases go through
 * Grant, which applies them to the running window's run or leaves them with the state until
 * ApplyCarriedGrants. Without a current run, reads give neutral values and spending fails.
 */
#include "game/events/gates/gates_economy.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/platform/log.h"
#include "game/seams/game_events.h"

namespace orv::events {
namespace {

constexpr const char* kOwner = "GatesEvent";
// Runs parallel to kPacks: GrantToRun uses one index for both, so the order must match.
constexpr const char* kPackSources[3] = {"pack_small", "pack_medium", "pack_large"};

// Used for the analytics value only; payouts use the full multiplier. 1.875 is reported as 1.88.
double Round2(double v) { return std::nearbyint(v * 100) / 100; }

}  // namespace

// The configuration and state are held by reference and must outlive this object; changed
// configuration values take effect at the next call.
GatesEconomy::GatesEconomy(const ::orv::gates::GatesEventConfig& config, GatesEventState& state, GatesEconomyHost host)
    : config_(config), state_(state), host_(std::move(host)) {}

// --- tokens ---

TokenPool GatesEconomy::Pool() const {
  // Built anew on each call from the configuration. The floors keep the maximum and the interval
  // at 1 or more, and the 64-bit factor makes the seconds a 64-bit product: 30 minutes give 1800.
  return {.Max = std::max(1, config_.MaxTokens),
          .IntervalSeconds = std::max(1, config_.TokenRegenMinutes) * std::int64_t{60},
          .DailyAdLimit = std::max(0, config_.DailyAdLimit)};
}

std::int32_t GatesEconomy::Tokens() {
  if (!Has()) return std::max(0, config_.StartTokens);
  TokenStore t = state_.Run().Tokens;
  // Reading the balance can change it: tokens due by now are stored first and Changed fires after,
  // so a listener that calls Tokens() again sees the new count.
  if (Pool().Regenerate(t, Now())) {
    state_.SetTokens(t);
    Changed.Emit();
  }
  return state_.Run().Tokens.Tokens;
}

std::int64_t GatesEconomy::SecondsToNext() {
  if (!Has()) return 0;
  TokenStore t = state_.Run().Tokens;
  const std::int64_t s = Pool().SecondsToNext(t, Now());
  state_.SetTokens(t);
  return s;
}

bool GatesEconomy::TrySpendToken() {
  if (!Has()) return false;
  TokenStore t = state_.Run().Tokens;
  const bool spent = Pool().TrySpend(t, Now());
  // The copy is stored even when nothing was spent; only a real spend signals Changed.
  state_.SetTokens(t);
  if (spent) Changed.Emit();
  return spent;
}

void GatesEconomy::AddTokens(std::int32_t amount, const std::string& source) {
  // Amounts below 1 are dropped without a signal or an analytics event, so a bundle configured
  // with 0 tokens adds none quietly.
  if (amount < 1 || !Has()) return;
  TokenStore t = state_.Run().Tokens;
  Pool().Add(t, amount, Now());
  state_.SetTokens(t);
  Track("tokens_added", {source, amount, state_.Run().Tokens.Tokens});
  Changed.Emit();
}

std::int32_t GatesEconomy::AdsLeftToday() { return Has() ? Pool().AdsLeftToday(state_.Run().Tokens, Now()) : 0; }

void GatesEconomy::GrantAdTokens() {
  if (!Has()) return;
  TokenStore t = state_.Run().Tokens;
  TokenPool::CountAd(t, Now());
  // The counted ad must be stored before AddTokens, which starts from its own copy of the run's
  // store; otherwise it would work without the count.
  state_.SetTokens(t);
  AddTokens(std::max(1, config_.AdTokens), "ad");
}

// --- gate gems ---

std::int32_t GatesEconomy::GateGems() { return Has() ? state_.Run().GateGems : 0; }

std::int32_t GatesEconomy::RunPayout() const {
  // Adding 0.5 before floor rounds halves up: 25 gems at a multiplier of 1.5 give 37.5 and pay 38.
  // The limit is tested while the value is still a double, because casting one too large for 32
  // bits is undefined.
  const double v = std::floor(std::max(0, config_.RunGateGems) * std::max(1.0, GateGemMultiplier()) + 0.5);
  return v >= 2147483647.0 ? 2147483647 : static_cast<std::int32_t>(v);
}

std::int32_t GatesEconomy::PayRun() {
  if (!Has()) return 0;
  const std::int32_t paid = RunPayout();
  if (paid <= 0) return 0;
  // Widened before the addition, so a large balance plus the payout cannot overflow 32 bits here.
  state_.SetGateGems(static_cast<std::int64_t>(state_.Run().GateGems) + paid);
  GameEvents::EarnVirtualCurrency("gate_gems", paid, "gates_run", state_.Run().GateGems);
  Changed.Emit();
  return paid;
}

bool GatesEconomy::TrySpendGems(std::int32_t cost, const std::string& sink) {
  // A negative cost is refused because subtracting it would add gems. A cost of 0 succeeds and
  // signals Changed, but records no spending.
  if (cost < 0 || !Has() || GateGems() < cost) return false;
  if (cost > 0) {
    state_.SetGateGems(static_cast<std::int64_t>(state_.Run().GateGems) - cost);
    GameEvents::SpendVirtualCurrency("gate_gems", cost, sink, state_.Run().GateGems);
  }
  Changed.Emit();
  return true;
}

// --- store ---

bool GatesEconomy::IsShopProduct(const std::string& id) {
  return IsBundle(id) || id == kPacks[0] || id == kPacks[1] || id == kPacks[2];
}

const ::orv::gates::GatesTokenPackDef* GatesEconomy::Pack(const std::string& id) const {
  if (id == kPacks[0]) return &config_.PackSmall;
  if (id == kPacks[1]) return &config_.PackMedium;
  if (id == kPacks[2]) return &config_.PackLarge;
  return nullptr;
}

// The bundles multiply rather than add: 1.5 and 2 together give 3. Without a current run the
// result is 1.
double GatesEconomy::GateGemMultiplier() const {
  double m = 1;
  if (Has() && state_.HasBundle(false)) m *= std::max(1.0, config_.CheapBundle.GateGemMultiplier);
  if (Has() && state_.HasBundle(true)) m *= std::max(1.0, config_.DeluxeBundle.GateGemMultiplier);
  return m;
}

bool GatesEconomy::Grant(const std::string& id) {
  if (!IsShopProduct(id)) return false;
  if (IsBundle(id)) {
    const ::orv::gates::GatesBundleDef& b = id == kDeluxeBundle ? config_.DeluxeBundle : config_.CheapBundle;
    // Main-game gems do not depend on a run, so they are paid before one is looked for. GrantToRun
    // leaves them out, which keeps a carried bundle from paying them twice.
    if (b.Gems > 0 && host_.award_gems) host_.award_gems(b.Gems, "iap_purchase");
  }
  if (host_.ensure_current_run && host_.ensure_current_run()) {
    GrantToRun(id);
  } else if (state_.CarryGrant(id)) {
    log::Info(kOwner, id + " arrived with no event running — kept for the next one.");
  } else {
    log::Warn(kOwner, id + " arrived with no event running and could not be kept.");
  }
  Changed.Emit();
  return true;
}

void GatesEconomy::GrantToRun(const std::string& id) {
  if (IsBundle(id)) {
    const bool deluxe = id == kDeluxeBundle;
    if (!state_.HasBundle(deluxe)) {
      // Ownership is set before the event is tracked, so the reported multiplier already includes
      // this bundle. Buying an owned bundle again skips this step but still adds its tokens below.
      state_.SetBundleOwned(deluxe);
      Track("bundle_granted", {std::string(deluxe ? "deluxe" : "cheap"), Round2(GateGemMultiplier()),
                               host_.next_level ? host_.next_level() : 1});
    }
    const ::orv::gates::GatesBundleDef& b = deluxe ? config_.DeluxeBundle : config_.CheapBundle;
    AddTokens(b.Tokens, deluxe ? "bundle_deluxe" : "bundle_cheap");
    return;
  }
  for (int i = 0; i < 3; ++i)
    if (id == kPacks[i]) AddTokens(Pack(id)->Tokens, kPackSources[i]);
}

void GatesEconomy::ApplyCarriedGrants() {
  // Checked before the carried purchases are taken out of the state, so they stay there until a
  // run can receive them.
  if (!Has()) return;
  const CarriedGrantCounts carried = state_.TakeCarriedGrants();
  for (const auto& [id, count] : carried)
    for (std::int64_t i = 0; i < count; ++i) GrantToRun(id);
  if (!carried.empty()) Changed.Emit();
}

// --- ship upgrades ---

::orv::gates::GatesUpgradeLevels GatesEconomy::Owned() { return Has() ? state_.Run().Upgrades : ::orv::gates::GatesUpgradeLevels{}; }

std::int32_t GatesEconomy::NextCost(::orv::gates::GatesUpgradeTrack t) {
  // kUnaffordable is also the highest balance an int32 can hold, so comparing gems with the cost
  // does not rule out a maxed track; CanAfford and TryBuyUpgrade test IsMaxed themselves.
  if (IsMaxed(t)) return kUnaffordable;
  return ::orv::gates::GatesUpgrades::Cost(config_.Gameplay, t, Owned().Get(t) + 1);
}

bool GatesEconomy::TryBuyUpgrade(::orv::gates::GatesUpgradeTrack t) {
  if (!Has() || IsMaxed(t)) return false;
  // Read before the level is raised, since afterwards NextCost would give the price of the
  // following level.
  const std::int32_t cost = NextCost(t);
  // A successful spend already signals Changed, with the gems gone and the old level still in
  // place; the signal further down is the one that shows the finished purchase.
  if (!TrySpendGems(cost, std::string("gates_upgrade_") + TrackId(t))) return false;
  const std::int32_t level = Owned().Get(t) + 1;
  state_.SetUpgradeLevel(t, level);
  Track("upgrade_bought", {std::string(TrackId(t)), level, cost, GateGems(), Owned().Total(),
                           host_.next_level ? host_.next_level() : 1});
  Changed.Emit();
  // Called last, so whatever is rebuilt in response reads the new level.
  if (host_.upgrades_changed) host_.upgrades_changed();
  return true;
}

const char* GatesEconomy::TrackId(::orv::gates::GatesUpgradeTrack t) {
  switch (t) {
    case ::orv::gates::GatesUpgradeTrack::StartingDrones: return "starting_drones";
    case ::orv::gates::GatesUpgradeTrack::Damage: return "damage";
    case ::orv::gates::GatesUpgradeTrack::FireRate: return "fire_rate";
    default: return "armor";
  }
}

std::string GatesEconomy::EffectText(const ::orv::gates::GatesConfig& c, ::orv::gates::GatesUpgradeTrack t,
                                     std::int32_t level) {
  using ::orv::gates::GatesUpgrades;
  using ::orv::gates::GatesUpgradeTrack;
  ::orv::gates::GatesUpgradeLevels u;
  // Works on a scratch record with only this track set, so the text shows the level asked for,
  // whatever the player owns. Negative levels count as 0.
  u.Set(t, std::max(0, level));
  char text[32];
  switch (t) {
    case GatesUpgradeTrack::StartingDrones: return "+" + std::to_string(GatesUpgrades::StartBonus(c, u));
    case GatesUpgradeTrack::Damage: std::snprintf(text, sizeof text, "\u00d7%.2f", GatesUpgrades::DamageMul(c, u)); break;
    case GatesUpgradeTrack::FireRate:
      std::snprintf(text, sizeof text, "\u00d7%.2f", GatesUpgrades::FireRateMul(c, u));
      break;
    default: {
      std::snprintf(text, sizeof text, "%.1f", GatesUpgrades::ArmorShare(c, u) * 100);
      std::string s = text;
      // Drops a zero decimal: "2.0" becomes "2", while "1.6" stays as it is.
      if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
      return s;
    }
  }
  return text;
}

}  // namespace orv::events

/*
 * Pays out the event's store products, into the current run when one can take them and otherwise
 * into a per-product count kept in the state. Grant is the entry for a purchase: a warp goes to
 * PayWarp, a bundle pays its gems at once and the rest through GrantToRun. ApplyCarriedGrants
 * later replays the kept counts through the same GrantToRun, which is why the paying methods take
 * a count.
 */
#include "game/events/exoplanet/exoplanet_shop.h"

#include <algorithm>
#include <limits>

#include "engine/platform/log.h"

namespace orv::events {
namespace {

constexpr const char* kOwner = "ExoplanetEvent";

// A per-purchase amount times a bounded count, held to what the state's counters take.
std::int32_t Times(std::int32_t each, std::int64_t count) {
  if (each <= 0 || count <= 0) return 0;
  const std::int64_t max = std::numeric_limits<std::int32_t>::max();
  // Dividing before multiplying finds an overflow without causing one. With each = 3 and count =
  // 1,000,000,000, max / count is 2, so the result is held at 2,147,483,647.
  return static_cast<std::int32_t>(each > max / count ? max : std::min<std::int64_t>(max, each * count));
}

}  // namespace

ExoplanetShop::ExoplanetShop(ExoplanetEconomy& economy, ExoplanetShopHost host) : economy_(economy), host_(std::move(host)) {}

bool ExoplanetShop::IsShopProduct(const std::string& id) { return IsBundle(id) || IsWarpProduct(id); }

bool ExoplanetShop::IsWarpProduct(const std::string& id) {
  return id == kWarpSmall || id == kWarpMedium || id == kWarpLarge;
}

std::string ExoplanetShop::WarpPack(const std::string& id) {
  if (id == kWarpLarge) return "large";
  if (id == kWarpMedium) return "medium";
  return "small";
}

// An id that is not a warp gives 0 hours.
double ExoplanetShop::WarpHours(const std::string& id) const {
  const ExoplanetEventConfigData& d = economy_.config().data();
  if (id == kWarpSmall) return d.TimeWarpSmallHours;
  if (id == kWarpMedium) return d.TimeWarpMediumHours;
  if (id == kWarpLarge) return d.TimeWarpLargeHours;
  return 0;
}

BigDouble ExoplanetShop::WarpPayout(const std::string& id) const {
  return IsWarpProduct(id) ? economy_.IncomeForHours(WarpHours(id)) : BigDouble();
}

const ExoplanetBundleDef* ExoplanetShop::Bundle(bool b) const {
  const ExoplanetEventConfigData& d = economy_.config().data();
  return b ? &d.BundleB : &d.BundleA;
}

bool ExoplanetShop::OwnsBundle(bool b) const { return economy_.state().HasBundle(b); }

// The floor of 1 means a configured value below 1 cannot make an owned bundle lower the prestige
// multiplier.
double ExoplanetShop::BundlePrestigeMultiplier(bool b) const {
  const ExoplanetBundleDef* d = Bundle(b);
  return d ? std::max(1.0, d->PrestigeMultiplier) : 1.0;
}

// Owned bundles multiply rather than add: 1.5 and 2 together give 3, and with neither owned the
// result is 1.
double ExoplanetShop::PrestigeMultiplier() const {
  double m = 1;
  if (OwnsBundle(false)) m *= BundlePrestigeMultiplier(false);
  if (OwnsBundle(true)) m *= BundlePrestigeMultiplier(true);
  return m;
}

void ExoplanetShop::Track(std::string event, std::vector<std::variant<std::int64_t, double, std::string>> values) const {
  if (!host_.track) return;
  // The run key goes in front because the event's schemas list event_key first and the values are
  // matched by position.
  values.insert(values.begin(), economy_.state().RunKey());
  host_.track({std::move(event), std::move(values)});
}

// The result says whether the id belongs to this store, so it is also true for a product that was
// carried instead of paid.
bool ExoplanetShop::Grant(const std::string& id) {
  if (!IsShopProduct(id)) return false;
  ExoplanetEventState& state = economy_.state();
  if (IsWarpProduct(id)) {
    // A warp is priced from the run's income: only a run the player plays now can price it.
    if (CanPayWarpNow()) {
      PayWarp(id, 1);
    } else if (state.CarryGrant(id)) {
      log::Info(kOwner, id + " arrived before the run could price it — kept for the next entry.");
    } else {
      log::Error(kOwner, id + " arrived before the run could price it and could not be kept.");
    }
    return true;
  }
  const ExoplanetBundleDef* d = Bundle(id == kBundleB);
  // Gems do not depend on a run, so they are paid here and left out of GrantToRun; otherwise
  // replaying a carried bundle would pay them a second time.
  if (d && d->Gems > 0 && host_.award_gems) host_.award_gems(d->Gems, kGemSource);
  const std::string key = RunningKey();
  if (!key.empty()) {
    // The run must belong to the running window before the bundle is written into it, or the
    // bundle would land in the run of an earlier window.
    state.EnsureRunFor(key);
    GrantToRun(id);
  } else if (state.CarryGrant(id)) {
    log::Info(kOwner, id + " arrived with no event running — kept for the next one.");
  } else {
    log::Error(kOwner, id + " arrived with no event running and could not be kept.");
  }
  Changed();
  return true;
}

void ExoplanetShop::PayWarp(const std::string& id, std::int64_t count) {
  if (count < 1) return;
  // Several warps are paid as one longer warp: three of 2 hours are priced as 6 hours, with one
  // save and one tracked event.
  const double hours = WarpHours(id) * static_cast<double>(count);
  const BigDouble payout = economy_.IncomeForHours(hours);
  economy_.EarnCredits(payout);
  economy_.state().Save();
  Track("time_warp_granted", {WarpPack(id), hours, payout.ToDouble()});
  if (payout.Sign() > 0) TimeWarpPaid(payout);
}

// Ownership is set once however large the count is, while points and free boosts scale with it: a
// bundle of 50 points carried twice adds 100.
void ExoplanetShop::GrantToRun(const std::string& id, std::int64_t count) {
  if (count < 1 || !IsShopProduct(id)) return;
  if (IsWarpProduct(id)) {
    PayWarp(id, count);
    return;
  }
  const bool b = id == kBundleB;
  ExoplanetEventState& state = economy_.state();
  if (!OwnsBundle(b)) state.SetBundleOwned(b);
  if (const ExoplanetBundleDef* d = Bundle(b)) {
    if (d->ExoplanetPoints > 0) economy_.AddPoints(BigDouble(static_cast<double>(d->ExoplanetPoints)) * static_cast<double>(count));
    const std::int32_t x2 = Times(d->FreeBoostX2, count), x5 = Times(d->FreeBoostX5, count);
    if (x2 > 0 || x5 > 0) {
      state.AddFreeBoosts(x2, x5);
      economy_.BoostsChanged();
    }
  }
  // Tracked after ownership is set, so the multiplier reported already includes this bundle.
  Track("bundle_granted", {std::string(b ? "bundle_b" : "bundle_a"), PrestigeMultiplier()});
}

void ExoplanetShop::ApplyCarriedGrants() {
  const std::string key = RunningKey();
  ExoplanetEventState& state = economy_.state();
  // Checked before the counts are taken, so they stay in the state until the run matches the
  // running window.
  if (key.empty() || key != state.RunKey()) return;
  const CarriedGrantCounts carried = state.TakeCarriedGrants();
  if (carried.empty()) return;
  for (const auto& [id, count] : carried) GrantToRun(id, count);
  Changed();
}

}  // namespace orv::events

/*
 * Applies the solar run's money rules, computing from the configuration and writing results to the
 * shared event state, so the parts here hold no balances of their own. Collected gems, weapon
 * stars and milestones pass through AwardIncome, which applies the bundle multiplier; bundles and
 * packs pay through AwardDirect, and upgrades and boosts charge through TrySpend. A purchase lands
 * in the running window's run or is carried until ApplyCarriedGrants finds a run that matches the
 * window. Reads of the collector and of upgrade values are worked out at call time, so the stop
 * number and levels must be changed in the right order around them.
 */
#include "game/events/solar/solar_economy.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/platform/log.h"

namespace orv::events {
namespace {

constexpr const char* kOwner = "SolarEvent";
// A quarter of the 64-bit range leaves headroom for the arithmetic below. As a double this limit
// rounds up by one to 2^61, which still casts back to an integer without overflow, and
// SaturatingAdd then trims it.
constexpr std::int64_t kMaxGems = std::numeric_limits<std::int64_t>::max() / 4;
// Absorbs floating-point error before flooring: ten carries of 0.1 add up to slightly under 1 and
// would otherwise pay nothing.
constexpr double kTolerance = 1e-9;

// Compares against the room left instead of forming the sum first, so two large non-negative
// amounts cannot overflow.
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) { return a > kMaxGems - b ? kMaxGems : a + b; }

}  // namespace

// --- gems ---

std::int64_t SolarGems::Balance() const { return e_.state().Run().SolarGems; }

double SolarGems::IncomeMultiplier() const { return e_.shop.IncomeMultiplier(); }

// The carry is added after multiplying because it was already multiplied when it was earned. With
// base 3, multiplier 1.5 and carry 0.4 the total is 4.9.
double SolarGems::IncomeTotal(double base) const {
  return std::max(1.0, IncomeMultiplier()) * base + e_.state().Run().SolarGemFraction;
}

// Pays the floor of the total and stores the remainder: 4.9 pays 4 and carries 0.9. The negated
// comparison also turns away NaN, which would otherwise poison the stored fraction.
std::int64_t SolarGems::AwardIncome(double base) {
  if (!(base > 0) || !std::isfinite(base)) return 0;
  const double total = std::min(IncomeTotal(base), static_cast<double>(kMaxGems));
  const auto whole = static_cast<std::int64_t>(std::floor(total + kTolerance));
  // When the tolerance lifted the total to the next whole gem the difference is slightly negative,
  // so it is held at zero.
  const double fraction = std::max(0.0, total - static_cast<double>(whole));
  e_.state().SetSolarGems(SaturatingAdd(Balance(), whole), fraction);
  // A payment that only moved the fraction is stored without a signal, since the visible balance
  // is the same.
  if (whole > 0) Changed.Emit();
  return whole;
}

// Must keep the same limit, tolerance and floor as AwardIncome, or the amount shown would differ
// from the amount paid.
std::int64_t SolarGems::PreviewIncome(double base) const {
  if (!(base > 0) || !std::isfinite(base)) return 0;
  return static_cast<std::int64_t>(std::floor(std::min(IncomeTotal(base), static_cast<double>(kMaxGems)) + kTolerance));
}

// Bypasses the multiplier and writes the carried fraction back unchanged, so a purchase does not
// disturb pending income.
void SolarGems::AwardDirect(std::int64_t amount) {
  if (amount < 1) return;
  e_.state().SetSolarGems(SaturatingAdd(Balance(), amount), e_.state().Run().SolarGemFraction);
  Changed.Emit();
}

// A negative cost is refused because subtracting it would add gems. A zero cost succeeds and still
// signals, but writes nothing.
bool SolarGems::TrySpend(std::int64_t cost) {
  if (cost < 0 || Balance() < cost) return false;
  if (cost > 0) e_.state().SetSolarGems(Balance() - cost, e_.state().Run().SolarGemFraction);
  Changed.Emit();
  return true;
}

// The product is taken in double, so a large star count cannot overflow 32 bits. The result is
// income, so the returned gems can exceed stars times the rate.
std::int64_t SolarGems::OnWeaponStars(std::int32_t stars) {
  const std::int32_t per = e_.config()->GemsPerWeaponStar;
  if (stars < 1 || per < 1) return 0;
  return AwardIncome(static_cast<double>(stars) * per);
}

std::string SolarGems::Format(std::int64_t amount) const {
  return "<sprite=" + std::to_string(e_.config()->SolarGemSpriteIndex) + ">" + std::to_string(amount);
}

// --- collector ---

std::int32_t SolarCollector::Cap() const { return std::max(1, e_.config()->CollectorCap); }

// The bonus grows linearly with completed stops: 10 minutes per gem with a bonus of 0.25 and 4
// stops gives 600 / 2 = 300 seconds. The lower limits keep the interval positive whatever the
// tuning says.
double SolarCollector::IntervalSeconds() const {
  const double base = std::max(0.1f, e_.config()->CollectorMinutesPerGem) * 60.0;
  const double bonus = std::max(0.0f, e_.config()->CollectorRateBonusPerStop);
  return base / (bonus * std::max(0, e_.state().StopsCompleted()) + 1);
}

// Built anew for each call, so a changed stop or cap counts at once. That is why Settle has to
// bank the old rate first.
IdleCollector SolarCollector::Block() const { return {IntervalSeconds(), static_cast<double>(Cap())}; }

bool SolarCollector::Started() const { return e_.state().Run().CollectorStarted; }

double SolarCollector::Stored() const { return Block().Stored(e_.state().Collector(), e_.Now()); }

std::int64_t SolarCollector::StoredWhole() const { return Block().StoredWhole(e_.state().Collector(), e_.Now()); }

bool SolarCollector::IsFull() const { return Block().IsFull(e_.state().Collector(), e_.Now()); }

double SolarCollector::SecondsUntilFull() const { return Block().SecondsUntilFull(e_.state().Collector(), e_.Now()); }

void SolarCollector::StartIfNeeded() {
  CollectorStore s = e_.state().Collector();
  if (!IdleCollector::Start(s, e_.Now())) return;
  e_.state().SetCollector(s);
  Changed.Emit();
}

// Call this before the stop number advances, because IntervalSeconds reads the stop count at the
// moment of the call.
void SolarCollector::Settle() {
  CollectorStore s = e_.state().Collector();
  if (Block().Settle(s, e_.Now())) e_.state().SetCollector(s);
}

// The emptied collector is written before the gems are paid, so a listener on the gem signal
// cannot see the same gems still stored. The payout is income: 10 stored gems with a multiplier of
// 1.5 pay 15.
std::int64_t SolarCollector::Collect() {
  CollectorStore s = e_.state().Collector();
  const std::int64_t whole = Block().Collect(s, e_.Now());
  if (whole <= 0) return 0;
  e_.state().SetCollector(s);
  e_.state().CountCollect();
  const std::int64_t paid = e_.gems.AwardIncome(static_cast<double>(whole));
  Changed.Emit();
  return paid;
}

// --- ship upgrades ---

const SolarShipUpgradeDef* SolarShipUpgrades::Def(SolarShipUpgradeKind kind) const {
  return e_.config().ShipUpgrade(kind);
}

// Levels are keyed by the enum's numeric value, so renumbering the kinds would attach existing
// levels to other upgrades.
std::int32_t SolarShipUpgrades::Level(SolarShipUpgradeKind kind) const {
  return e_.state().UpgradeLevel(static_cast<std::int32_t>(kind));
}

// A kind without a definition counts as maxed, which keeps it from being bought and lets NextCost
// use Def without a null check. A MaxLevel below 1 means there is no limit.
bool SolarShipUpgrades::IsMaxed(SolarShipUpgradeKind kind) const {
  const SolarShipUpgradeDef* d = Def(kind);
  if (!d) return true;
  return d->MaxLevel >= 1 && Level(kind) >= d->MaxLevel;
}

std::int64_t SolarShipUpgrades::NextCost(SolarShipUpgradeKind kind) const {
  if (IsMaxed(kind)) return std::numeric_limits<std::int64_t>::max();
  return Def(kind)->CostOfLevel(Level(kind) + 1);
}

bool SolarShipUpgrades::CanAfford(SolarShipUpgradeKind kind) const {
  return !IsMaxed(kind) && e_.gems.Balance() >= NextCost(kind);
}

bool SolarShipUpgrades::TryBuy(SolarShipUpgradeKind kind) {
  if (IsMaxed(kind)) return false;
  const std::int64_t cost = NextCost(kind);
  // The 64-bit maximum is the price of a level past any sum: never paid.
  if (cost == std::numeric_limits<std::int64_t>::max() || !e_.gems.TrySpend(cost)) return false;
  // The gem signal has already fired inside TrySpend, so its listeners still read the old level;
  // this part's own signal comes after the new one is stored.
  e_.state().SetUpgradeLevel(static_cast<std::int32_t>(kind), Level(kind) + 1);
  // Runs after the level is stored, so SlotCap already includes the slot just bought.
  if (kind == SolarShipUpgradeKind::WeaponSlots && e_.host().set_slot_cap) e_.host().set_slot_cap(SlotCap());
  Changed.Emit();
  e_.BoostChanged();
  return true;
}

// Without a definition the answer is neutral: no extra slots, or a multiplier of 1.
double SolarShipUpgrades::ValueAt(SolarShipUpgradeKind kind, std::int32_t level) const {
  if (const SolarShipUpgradeDef* d = Def(kind)) return d->ValueAt(level);
  return kind == SolarShipUpgradeKind::WeaponSlots ? 0 : 1;
}

double SolarShipUpgrades::Value(SolarShipUpgradeKind kind) const {
  const auto k = static_cast<std::int32_t>(kind);
  if (k < 0 || k >= kSolarShipUpgradeKinds) return 1;
  const double v = ValueAt(kind, Level(kind));
  return std::isfinite(v) ? v : 1;
}

double SolarShipUpgrades::Live(SolarShipUpgradeKind kind) const { return e_.InEventEconomy() ? Value(kind) : 1; }

// Rounds to the nearest slot, so 2.6 gives 3, and clamps before the cast to keep the value within
// 32 bits.
std::int32_t SolarShipUpgrades::BonusSlots() const {
  const double v = std::nearbyint(Value(SolarShipUpgradeKind::WeaponSlots));
  return static_cast<std::int32_t>(std::clamp(v, 0.0, 1000.0));
}

std::int32_t SolarShipUpgrades::SlotCap() const { return std::max(1, e_.config()->WeaponSlots + BonusSlots()); }

// --- boosts ---

double SolarBoosts::Multiplier(bool x5) const { return x5 ? e_.config()->BoostX5Multiplier : e_.config()->BoostX2Multiplier; }

float SolarBoosts::SecondsLeft(bool x5) const { return e_.state().Boosts().Left(x5); }

std::int32_t SolarBoosts::DurationSeconds(bool x5) const {
  return x5 ? e_.config()->BoostX5Seconds : e_.config()->BoostX2Seconds;
}

std::int32_t SolarBoosts::Cost(bool x5) const { return x5 ? e_.config()->BoostX5Cost : e_.config()->BoostX2Cost; }

double SolarBoosts::CreditMultiplier() const { return e_.state().Boosts().Multiplier(Multiplier(false), Multiplier(true)); }

// A missing callback counts as a refusal. The key comparison stops gems left in an earlier
// window's run from being spent during a new window.
bool SolarBoosts::CanUseNow() const {
  const SolarEconomyHost& h = e_.host();
  if (!h.window_active || !h.window_active() || !h.joined || !h.joined() || !h.window_key) return false;
  const std::string key = h.window_key();
  return !key.empty() && key == e_.state().RunKey();
}

bool SolarBoosts::CanAfford(bool x5) const { return e_.gems.CanAfford(Cost(x5)); }

// Both refusals come before TrySpend, so a boost that cannot start costs nothing.
bool SolarBoosts::TryUse(bool x5) {
  if (!CanUseNow() || IsActive(x5)) return false;
  if (!e_.gems.TrySpend(Cost(x5))) return false;
  e_.state().AddBoostPurchase(x5, static_cast<float>(DurationSeconds(x5)));
  if (e_.host().booster_granted)
    e_.host().booster_granted(x5 ? "boost_x5" : "boost_x2", e_.state().RunKey(), e_.state().Stop());
  Changed.Emit();
  e_.BoostChanged();
  return true;
}

void SolarBoosts::Tick(float dt) {
  if (!(dt > 0) || !e_.state().Boosts().AnyActive()) return;
  if (!e_.state().TickBoosts(dt)) return;
  Changed.Emit();
  e_.BoostChanged();
}

// --- shop ---

bool SolarShop::IsShopProduct(const std::string& product) {
  // The search compares text, not pointers, because the product is a std::string.
  return IsBundle(product) || std::find(kPacks.begin(), kPacks.end(), product) != kPacks.end();
}

const SolarBundleDef& SolarShop::Bundle(bool second) const { return second ? e_.config()->BundleB : e_.config()->BundleA; }

// The indices follow the order of kPacks, so reordering that array would swap the packs' contents.
const SolarGemPackDef* SolarShop::Pack(const std::string& product) const {
  if (product == kPacks[0]) return &e_.config()->PackSmall;
  if (product == kPacks[1]) return &e_.config()->PackMedium;
  if (product == kPacks[2]) return &e_.config()->PackLarge;
  return nullptr;
}

bool SolarShop::OwnsBundle(bool second) const { return e_.state().HasBundle(second); }

double SolarShop::BundleScrMultiplier(bool second) const {
  return OwnsBundle(second) ? std::max(1.0, Bundle(second).ScrMultiplier) : 1.0;
}

double SolarShop::BundleIncomeMultiplier(bool second) const {
  return OwnsBundle(second) ? std::max(1.0, Bundle(second).SolarGemIncomeMultiplier) : 1.0;
}

// Only the event part depends on a window. Main-game gems are paid here straight away, and
// GrantToRun leaves them out, so applying a carried bundle later does not pay them twice.
bool SolarShop::Grant(const std::string& product) {
  if (!IsShopProduct(product)) return false;
  const SolarEconomyHost& h = e_.host();
  if (IsBundle(product)) {
    const SolarBundleDef& b = Bundle(product == kBundleB);
    if (b.Gems > 0 && h.award_gems) h.award_gems(b.Gems, "iap_purchase");
  }
  const bool running = h.window_active && h.window_active() && h.in_lineup && h.in_lineup() && h.window_key;
  const std::string key = running ? h.window_key() : std::string();
  if (!key.empty()) {
    // The run must be the window's before anything is granted, or the gems would go into an
    // earlier window's run.
    e_.state().EnsureRunFor(key);
    GrantToRun(product);
  } else if (e_.state().CarryGrant(product)) {
    log::Info(kOwner, product + " arrived with no event running — kept for the next one.");
  } else {
    log::Warn(kOwner, product + " arrived with no event running and could not be kept.");
  }
  Changed.Emit();
  e_.BoostChanged();
  return true;
}

// Owning a bundle is a flag set once, while its gems are multiplied by the count.
void SolarShop::GrantToRun(const std::string& product, std::int64_t count) {
  count = std::clamp<std::int64_t>(count, 0, CarriedGrants::kMaxCount);
  if (count == 0) return;
  // A count at once: many carried purchases are one write, not one each.
  const auto times = [count](std::int64_t gems) {
    // Dividing the limit first detects an overflow without performing it; 3 packs of 500 simply
    // give 1500.
    return gems > 0 && count > kMaxGems / gems ? kMaxGems : gems * count;
  };
  if (IsBundle(product)) {
    const bool second = product == kBundleB;
    e_.state().SetBundleOwned(second);
    e_.gems.AwardDirect(times(Bundle(second).SolarGems));
    return;
  }
  if (const SolarGemPackDef* p = Pack(product)) {
    e_.gems.AwardDirect(times(p->SolarGems));
    return;
  }
  log::Warn(kOwner, "No pack configured for " + product + ".");
}

// The run must already be the window's, so EnsureRunFor comes first. The checks stand before
// TakeCarriedGrants so that carried products stay put until they can be applied.
void SolarShop::ApplyCarriedGrants() {
  const SolarEconomyHost& h = e_.host();
  if (!h.window_active || !h.window_active() || !h.window_key) return;
  const std::string key = h.window_key();
  if (key.empty() || key != e_.state().RunKey()) return;
  const CarriedGrantCounts carried = e_.state().TakeCarriedGrants();
  if (carried.empty()) return;
  for (const auto& [product, count] : carried) GrantToRun(product, count);
  Changed.Emit();
  e_.BoostChanged();
}

// Configuration and state are held by reference and must outlive the economy; the host callbacks
// are moved in.
SolarEconomy::SolarEconomy(const SolarEventConfig& config, SolarEventState& state, SolarEconomyHost host)
    : config_(config), state_(state), host_(std::move(host)) {}

}  // namespace orv::events

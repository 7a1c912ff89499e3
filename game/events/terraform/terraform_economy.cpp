/*
 * Computes the terraform run's prices, payouts and rates on demand from the configuration and the
 * saved state, and raises signals when it changes that state. Tick turns frame time into finished
 * cycles and pays POP through Earn; POP buys stations and levels, which go through SetLevel. Maxed
 * stations, finished planets and the collector pay Terra Gems through AwardIncome, and these buy
 * the upgrades and boosts that raise later payouts. Since the collector's rate and cap are also
 * read live, its store has to be settled before the planet or the capacity changes.
 */
#include "game/events/terraform/terraform_economy.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>

#include "engine/platform/format.h"
#include "game/events/framework/economy/carried_income.h"
#include "game/events/framework/economy/timed_boosts.h"
#include "game/localization/localization.h"

namespace orv::events {
namespace {

// The price of something that cannot be bought; CanAfford refuses it, so callers need no separate
// check for a bad index or a maxed station.
constexpr double kInf = std::numeric_limits<double>::infinity();
using K = TerraformUpgradeKind;

// "0.##" in invariant digits.
std::string Short(double v) {
  std::string s = std::to_string(fmt::RoundHalfEven(v, 2));
  // to_string writes six decimals, so 1.5 arrives as "1.500000" and becomes "1.5", while 2 becomes
  // "2." and loses its point in the next step.
  s.erase(s.find_last_not_of('0') + 1);
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

}  // namespace

TerraformEconomy::TerraformEconomy(const TerraformEventConfig& config, TerraformEventState& state,
                                   TerraformEconomyHost host)
    : config_(&config), state_(state), host_(std::move(host)) {
  if (!host_.random) {
    // The generator sits behind a shared pointer because std::function copies its target; every
    // copy of the lambda then advances the same sequence.
    auto rng = std::make_shared<std::mt19937_64>(
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    host_.random = [rng] { return std::uniform_real_distribution<double>(0, 1)(*rng); };
  }
}

// --- stations ---

std::int32_t TerraformEconomy::NextStation() {
  // The scan starts at 0 and TryOpenNext opens only what it finds, which is what keeps the
  // stations opening in order.
  for (std::int32_t i = 0; i < StationCount(); ++i)
    if (!IsOpen(i)) return i;
  return -1;
}

bool TerraformEconomy::PlanetDone() {
  const std::int32_t n = StationCount();
  // A planet without stations never counts as done; otherwise the loop below would pass with
  // nothing checked.
  if (n < 1) return false;
  for (std::int32_t i = 0; i < n; ++i)
    if (!IsMaxed(i)) return false;
  return true;
}

std::int32_t TerraformEconomy::TotalLevels() {
  std::int32_t total = 0;
  for (std::int32_t i = 0; i < StationCount(); ++i) total += StationCap(i);
  return total;
}

std::int32_t TerraformEconomy::LevelsDone() {
  std::int32_t done = 0;
  // A saved level above the station's cap counts only up to the cap, so the sum cannot exceed
  // TotalLevels.
  for (std::int32_t i = 0; i < StationCount(); ++i) done += std::min(Level(i), StationCap(i));
  return done;
}

float TerraformEconomy::PlanetProgress01() {
  const std::int32_t total = TotalLevels();
  return total <= 0 ? 0.f : std::clamp(static_cast<float>(LevelsDone()) / static_cast<float>(total), 0.f, 1.f);
}

std::int32_t TerraformEconomy::NextDoublingLevel(std::int32_t station) {
  const std::int32_t d = config_->DoublingEvery();
  // With a doubling every 25 levels, level 24 gives 25 * (0 + 1) = 25 and level 25 gives 25 * (1 +
  // 1) = 50, so a level that is itself a doubling points to the next one. The product is taken in
  // 64 bits so that it cannot overflow before it is compared with the cap.
  const std::int64_t next = std::int64_t{d} * (Level(station) / d + 1);
  return next > StationCap(station) ? 0 : static_cast<std::int32_t>(next);
}

// --- prices, payouts and the wallet ---

double TerraformEconomy::OpenCost(std::int32_t station) {
  if (station < 0 || station >= StationCount()) return kInf;
  return config_->LevelCost(station, 0, Planet());
}

double TerraformEconomy::LevelCost(std::int32_t station) {
  if (station < 0 || station >= StationCount() || IsMaxed(station)) return kInf;
  return config_->LevelCost(station, Level(station), Planet());
}

double TerraformEconomy::BasePay(std::int32_t station) {
  if (station < 0 || station >= StationCount()) return 0;
  return config_->BasePayout(station, Level(station), Planet());
}

double TerraformEconomy::PopMultiplier() {
  return Amount(K::PopMultiplier) * (BundlePopMultiplier(false) * BundlePopMultiplier(true)) * BoostPopMultiplier() *
         AdPopMultiplier();
}

float TerraformEconomy::CycleSpeedMult() {
  return AdSpeedMultiplier() * static_cast<float>(Amount(K::CycleSpeed));
}

bool TerraformEconomy::CanAfford(double cost) {
  if (!std::isfinite(cost)) return false;
  return Wallet() >= BigDouble(cost);
}

void TerraformEconomy::Earn(double pop) {
  // Written as a negated comparison so that not-a-number is dropped along with zero and negative
  // amounts; nothing that is not finite reaches the wallet.
  if (!(pop > 0) || !std::isfinite(pop)) return;
  state_.AddPop(BigDouble(pop));
  // Only marks the wallet as changed. Changed is raised later by FlushWalletChanged, so many
  // payouts in one frame do not each notify the listeners.
  wallet_notice_.Mark();
}

void TerraformEconomy::FlushWalletChanged() {
  if (wallet_notice_.Flush(Now())) Changed();
}

bool TerraformEconomy::TryOpenNext() {
  const std::int32_t station = NextStation();
  if (station < 0) return false;
  const double cost = OpenCost(station);
  // CanAfford runs first because it rejects an infinite cost before that is turned into a
  // BigDouble; the level is raised only once the spend has succeeded.
  if (!CanAfford(cost) || !state_.TrySpendPop(BigDouble(cost))) return false;
  SetLevel(station, 1, true);
  Track("generator_opened", {std::int64_t{Planet()}, std::int64_t{station}});
  Changed();
  return true;
}

bool TerraformEconomy::TryLevelUp(std::int32_t station) {
  if (!IsOpen(station) || IsMaxed(station)) return false;
  const double cost = LevelCost(station);
  if (!CanAfford(cost) || !state_.TrySpendPop(BigDouble(cost))) return false;
  SetLevel(station, Level(station) + 1, true);
  Changed();
  return true;
}

// Every level change of a single station comes through here, so the opening, doubling and maxing
// signals follow from comparing the old level with the new one. The state is written before the
// first signal, and listeners therefore read the new level.
void TerraformEconomy::SetLevel(std::int32_t station, std::int32_t level, bool pay_gems) {
  if (station < 0 || station >= StationCount()) return;
  const std::int32_t cap = StationCap(station);
  const std::int32_t old = Level(station);
  const std::int32_t next = std::clamp(level, 0, cap);
  if (next == old) return;
  // True only on the step that crosses into the cap: with a cap of 50, going from 49 to 60 is held
  // to 50 and counts, while a second call at 50 has already returned above and cannot pay again.
  const bool reached_max = next >= cap && old < cap;
  state_.SetLevel(station, next, reached_max);
  if (old == 0 && next > 0) {
    GeneratorOpened(station);
    GeneratorsChanged();
  }
  // A jump over several doublings raises one signal with the final count, not one for each
  // doubling passed.
  if (config_->Doublings(next) > config_->Doublings(old)) Doubled(station, config_->Doublings(next));
  // OnGeneratorMaxed pays while the argument is evaluated, so GemsChanged comes before
  // GeneratorMaxed and the balance already includes the amount reported.
  if (pay_gems && reached_max) GeneratorMaxed(station, OnGeneratorMaxed());
}

void TerraformEconomy::StartPlanet(std::int32_t planet) {
  planet = std::max(1, planet);
  state_.StartPlanet(planet, config_->StationCount(planet), BigDouble(config_->StartingPop(planet)));
  PlanetStarted();
  GeneratorsChanged();
  Changed();
}

bool TerraformEconomy::CompletePlanet() {
  if (!PlanetDone()) return false;
  const std::int32_t planet = Planet();
  // A completion replayed after a restart pays its reward once.
  if (state_.Run().PlanetsRewarded < planet) {
    AwardIncome(config_->PlanetGemReward(planet));
    state_.SetPlanetsRewarded(planet);
  }
  // The interval depends on Planet(), so the time accrued so far has to be banked before
  // StartPlanet raises the planet number; afterwards it would be counted at the new planet's rate.
  SettleCollector();
  StartPlanet(planet + 1);
  CollectorChanged();
  return true;
}

void TerraformEconomy::RaiseMultiplierChanged() {
  MultiplierChanged();
  Changed();
}

// --- the cycle clock ---

void TerraformEconomy::ResetClock() {
  clock_ = 0;
  instant_at_.clear();
}

float TerraformEconomy::CycleSeconds(std::int32_t station) {
  return BaseCycleSeconds(station) / std::max(0.01f, CycleSpeedMult());
}

bool TerraformEconomy::IsFast(std::int32_t station) {
  // The small tolerance keeps a station whose cycle equals the threshold from turning fast through
  // single-precision rounding.
  return CycleSeconds(station) < (*config_)->FastCycleSeconds - 1e-6f;
}

double TerraformEconomy::PerSecond(std::int32_t station) {
  return IsOpen(station) ? Payout(station) / CycleSeconds(station) : 0;
}

float TerraformEconomy::Progress01(std::int32_t station) {
  if (!IsOpen(station)) return 0;
  if (IsFast(station) || InstantShowing(station)) return 1;
  // The shared clock runs in base-cycle seconds, with speed already applied as it advances, so it
  // is divided by the base length and not by CycleSeconds. A speed change therefore alters the
  // pace without making the progress jump.
  const double cycles = clock_ / BaseCycleSeconds(station);
  return static_cast<float>(cycles - std::floor(cycles));
}

bool TerraformEconomy::InstantShowing(std::int32_t station) {
  if (station < 0 || station >= static_cast<std::int32_t>(instant_at_.size())) return false;
  const double at = instant_at_[static_cast<std::size_t>(station)];
  // A time of 0 marks a station that has had no instant cycle since the last reset.
  return at > 0 && Now() - at < kInstantFlashSeconds;
}

void TerraformEconomy::Tick(double dt) {
  if (!(dt > 0) || !std::isfinite(dt)) return;
  const double old = clock_;
  // The step is taken in single precision, as the frame's time is.
  clock_ = old + static_cast<double>(CycleSpeedMult() * static_cast<float>(dt));
  // Both chances are read once, so all stations in this tick roll against the same values even if
  // a Cycled listener changes an upgrade.
  const double lucky_chance = LuckyChance(), instant_chance = InstantChance();
  for (std::int32_t i = 0; i < StationCount(); ++i) {
    if (!IsOpen(i)) continue;
    const double b = BaseCycleSeconds(i);
    // Counts the cycle boundaries crossed: with a base cycle of 4, moving the clock from 7 to 13
    // gives 3 - 1 = 2 cycles, so a long frame loses none. The boundaries belong to the shared
    // clock, so a newly opened station may finish its first cycle early.
    const auto n = static_cast<std::int64_t>(std::floor(clock_ / b) - std::floor(old / b));
    if (n < 1) continue;
    const std::int64_t instant = Chained(n, instant_chance);
    // Instant cycles can be lucky too. With n = 10, 2 instant and 3 lucky, the station is paid 3 +
    // 2 + 10 = 15 times, each lucky cycle being counted a second time.
    const std::int64_t lucky = Successes(n + instant, lucky_chance);
    const double pop = Payout(i) * static_cast<double>(lucky + instant + n);
    Earn(pop);
    if (instant > 0) {
      if (static_cast<std::int32_t>(instant_at_.size()) <= i) instant_at_.resize(static_cast<std::size_t>(i) + 1, 0);
      instant_at_[static_cast<std::size_t>(i)] = Now();
    }
    Cycled(i, pop, lucky, instant);
  }
}

double TerraformEconomy::Draw() { return host_.random(); }

std::int64_t TerraformEconomy::Rounded(double expected) {
  const double u = Draw();
  const double whole = std::floor(expected);
  // An expected 3.25 gives 4 for a draw of 0.1 and 3 for a draw of 0.25 or more.
  return static_cast<std::int64_t>(whole) + (u < expected - whole ? 1 : 0);
}

std::int64_t TerraformEconomy::Chained(std::int64_t n, double p) {
  if (n < 1 || !(p > 0)) return 0;
  // The ceiling keeps 1 - p away from zero in the formula below; at 0.95 a cycle brings 19 extra
  // ones on average. For 40 cycles at p = 0.2 the formula gives 40 * 0.2 / 0.8 = 10.
  p = std::min(p, 0.95);
  if (n > kRolledCycles) return Rounded(static_cast<double>(n) * p / (1 - p));
  std::int64_t extra = 0;
  for (std::int64_t i = 0; i < n; ++i)
    for (std::int32_t chain = 0; chain < kMaxChain && Draw() < p; ++chain) ++extra;
  return extra;
}

std::int64_t TerraformEconomy::Successes(std::int64_t n, double p) {
  if (n < 1 || !(p > 0)) return 0;
  if (n > kRolledCycles) return Rounded(static_cast<double>(n) * p);
  std::int64_t hits = 0;
  for (std::int64_t i = 0; i < n; ++i)
    if (Draw() < p) ++hits;
  return hits;
}

// --- Terra Gems ---

std::int64_t TerraformEconomy::AwardIncome(double base) {
  if (!(base > 0)) return 0;
  const auto paid = CarriedIncome::Award(base, GemIncomeMultiplier(), state_.Run().TerraGemFraction);
  const std::int64_t balance = Gems();
  // Holds the balance to kNoPrice, the largest 64-bit value, instead of letting it overflow; the
  // returned amount is what was really added.
  const std::int64_t whole = std::min(paid.whole, kNoPrice - balance);
  state_.SetTerraGems(balance + whole, paid.fraction);
  if (whole > 0) GemsChanged();
  return whole;
}

std::int64_t TerraformEconomy::PreviewIncome(double base) {
  return CarriedIncome::Preview(base, GemIncomeMultiplier(), state_.Run().TerraGemFraction);
}

void TerraformEconomy::AwardDirect(std::int64_t amount) {
  if (amount < 1) return;
  const std::int64_t balance = Gems();
  state_.SetTerraGems(balance + std::min(amount, kNoPrice - balance), state_.Run().TerraGemFraction);
  GemsChanged();
}

bool TerraformEconomy::TrySpendGems(std::int64_t cost) {
  // kNoPrice is tested by itself because a balance held at that maximum would otherwise cover it.
  // A cost of zero or less succeeds without changing the balance, yet still raises GemsChanged.
  if (cost == kNoPrice || cost > Gems()) return false;
  if (cost > 0) state_.SetTerraGems(Gems() - cost, state_.Run().TerraGemFraction);
  GemsChanged();
  return true;
}

std::int64_t TerraformEconomy::OnGeneratorMaxed() {
  const std::int32_t gems = (*config_)->GemsPerMaxedGenerator;
  return gems < 1 ? 0 : AwardIncome(gems);
}

// --- upgrades ---

bool TerraformEconomy::UpgradeMaxed(TerraformUpgradeKind kind) {
  const TerraformUpgradeDef* def = UpgradeDef(kind);
  // A kind with no definition in the configuration counts as maxed, so it has no price and cannot
  // be bought; UpgradeNextCost relies on this when it dereferences the definition.
  return !def || def->IsMaxed(UpgradeLevel(kind));
}

std::int64_t TerraformEconomy::UpgradeNextCost(TerraformUpgradeKind kind) {
  if (UpgradeMaxed(kind)) return kNoPrice;
  return UpgradeDef(kind)->CostOfLevel(UpgradeLevel(kind) + 1);
}

bool TerraformEconomy::CanAffordUpgrade(TerraformUpgradeKind kind) {
  if (UpgradeMaxed(kind)) return false;
  const std::int64_t cost = UpgradeNextCost(kind);
  return cost != kNoPrice && Gems() >= cost;
}

bool TerraformEconomy::TryBuyUpgrade(TerraformUpgradeKind kind) {
  // The spend raises GemsChanged before the level is stored, so its listeners still see the old
  // level; UpgradesChanged follows once the new one is in place.
  if (UpgradeMaxed(kind) || !TrySpendGems(UpgradeNextCost(kind))) return false;
  // What accrued so far counts under the old capacity.
  if (kind == K::CollectorCapacity) SettleCollector();
  const std::int32_t level = UpgradeLevel(kind) + 1;
  state_.SetUpgradeLevel(kind, level);
  Track("upgrade_bought", {std::string(TerraformUpgradeKindName(kind)), std::int64_t{level}});
  UpgradesChanged();
  if (kind == K::CollectorCapacity) CollectorChanged();
  RaiseMultiplierChanged();
  return true;
}

// Each kind is held to a usable range whatever the configuration says: chances to 0..0.95,
// capacity and multipliers to at least 1, so an upgrade can never lower a payout below its base.
double TerraformEconomy::AmountAt(TerraformUpgradeKind kind, std::int32_t level) const {
  const TerraformUpgradeDef* def = UpgradeDef(kind);
  switch (kind) {
    case K::LuckyCycle:
    case K::InstantCycle:
      return level < 1 || !def ? 0 : std::clamp(def->ValueAt(level), 0.0, 0.95);
    case K::CollectorCapacity:
      // The first level replaces the base capacity.
      if (level < 1 || !def) return std::max(1, (*config_)->CollectorCap);
      return std::max(1.0, def->ValueAt(level));
    case K::PopMultiplier:
    case K::CycleSpeed:
      return def ? std::max(1.0, def->ValueAt(level)) : 1;
  }
  return 1;
}

std::int32_t TerraformEconomy::CollectorCapacity() {
  const double v = fmt::RoundHalfEven(Amount(K::CollectorCapacity));
  // Clamped before the cast, because converting a double outside the 32-bit range is undefined.
  return static_cast<std::int32_t>(std::clamp(v, 1.0, 1e9));
}

std::string TerraformEconomy::FormatAmount(TerraformUpgradeKind kind, std::int32_t level) const {
  const double amount = AmountAt(kind, level);
  if (IsChance(kind))
    return Loc::Get("Events.Terraform.Percent", static_cast<std::int64_t>(fmt::RoundHalfEven(amount * 100)));
  if (kind == K::CollectorCapacity) return std::to_string(static_cast<std::int64_t>(fmt::RoundHalfEven(amount)));
  return "\u00D7" + Short(amount);
}

bool TerraformEconomy::AnythingAffordable() {
  for (const auto& u : (*config_)->Upgrades)
    if (CanAffordUpgrade(u.Kind)) return true;
  return false;
}

// --- paid boosts ---

float TerraformEconomy::BoostMultiplier(bool x5) const {
  return x5 ? (*config_)->BoostX5Multiplier : (*config_)->BoostX2Multiplier;
}

double TerraformEconomy::BoostPopMultiplier() {
  return state_.Boosts().Multiplier(BoostMultiplier(false), BoostMultiplier(true));
}

bool TerraformEconomy::TryUseBoost(bool x5) {
  // A running boost is neither extended nor stacked.
  if (!CanUseBoostNow() || BoostActive(x5)) return false;
  if (!TrySpendGems(BoostCost(x5))) return false;
  state_.AddBoostSeconds(x5, static_cast<float>(x5 ? (*config_)->BoostX5Seconds : (*config_)->BoostX2Seconds));
  Track("booster_granted", {std::string(x5 ? "boost_x5" : "boost_x2"), std::int64_t{Planet()}});
  BoostsChanged();
  RaiseMultiplierChanged();
  return true;
}

void TerraformEconomy::TickBoosts(double dt) {
  if (!(dt > 0) || !state_.Boosts().AnyActive()) return;
  if (state_.TickBoosts(static_cast<float>(dt))) {
    BoostsChanged();
    RaiseMultiplierChanged();
  }
}

// --- the rewarded-ad boost ---

double TerraformEconomy::AdSecondsLeft() { return ExpiryBoost::SecondsLeft(state_.Run().AdBoostExpiryMs, NowMs()); }

float TerraformEconomy::AdPopMultiplier() {
  const float m = state_.Run().AdBoostPopMult;
  return AdActive() && m > 1 ? m : 1.f;
}

void TerraformEconomy::GrantAdBoost(double ad_multiplier) {
  const std::int64_t now = NowMs();
  const std::int64_t expiry = ExpiryBoost::Extend(state_.Run().AdBoostExpiryMs, now, (*config_)->AdBoostSecondsPerAd,
                                                  (*config_)->AdBoostMaxSeconds);
  // A multiplier that is not finite counts as 1, and the upper limit keeps the value well within
  // single precision.
  const double m = std::isfinite(ad_multiplier) ? std::clamp(ad_multiplier, 1.0, 1e6) : 1.0;
  state_.SetAdBoost(expiry, static_cast<float>(m));
  // Set here so that the next TickAdBoost does not announce the same start a second time.
  ad_active_ = true;
  AdBoostChanged();
  RaiseMultiplierChanged();
}

void TerraformEconomy::TickAdBoost() {
  const bool active = AdActive();
  // Signals are raised only when the boost starts or ends. The flag begins as false, so a boost
  // still running from an earlier session is announced on the first tick.
  if (active == ad_active_) return;
  ad_active_ = active;
  AdBoostChanged();
  RaiseMultiplierChanged();
}

// --- the collector ---

double TerraformEconomy::CollectorIntervalSeconds() {
  const auto& d = config_->data();
  const double per_planet = std::max(0.0, static_cast<double>(d.CollectorRateBonusPerPlanet)) * std::max(0, Planet() - 1);
  // With 10 minutes per gem and a bonus of 0.1 per planet, planet 3 gives 600 / (1 + 0.2) = 500
  // seconds. The lower limits keep the interval positive.
  return std::max(0.1, static_cast<double>(d.CollectorMinutesPerGem)) * 60 / (1 + per_planet);
}

IdleCollector TerraformEconomy::CollectorBlock() {
  return {.IntervalSeconds = CollectorIntervalSeconds(), .Cap = static_cast<double>(CollectorCapacity())};
}

double TerraformEconomy::CollectorStored() { return CollectorBlock().Stored(state_.Collector(), NowSeconds()); }

void TerraformEconomy::StartCollectorIfNeeded() {
  CollectorStore c = state_.Collector();
  if (!IdleCollector::Start(c, NowSeconds())) return;
  state_.SetCollector(c);
  CollectorChanged();
}

void TerraformEconomy::SettleCollector() {
  CollectorStore c = state_.Collector();
  if (CollectorBlock().Settle(c, NowSeconds())) state_.SetCollector(c);
}

std::int64_t TerraformEconomy::Collect() {
  CollectorStore c = state_.Collector();
  const std::int64_t whole = CollectorBlock().Collect(c, NowSeconds());
  if (whole <= 0) return 0;
  // The emptied store is saved before AwardIncome, so a GemsChanged listener cannot see the same
  // gems both in the collector and in the balance.
  state_.SetCollector(c);
  state_.CountCollect();
  const std::int64_t paid = AwardIncome(static_cast<double>(whole));
  CollectorChanged();
  return paid;
}

// --- bundles ---

double TerraformEconomy::BundlePopMultiplier(bool second) {
  if (!state_.HasBundle(second)) return 1;
  // A bundle configured below 1 is treated as 1, so owning it never reduces the payout.
  return std::max(1.0, (second ? (*config_)->BundleB : (*config_)->BundleA).PopMultiplier);
}

double TerraformEconomy::BundleIncomeMultiplier(bool second) {
  if (!state_.HasBundle(second)) return 1;
  return std::max(1.0, (second ? (*config_)->BundleB : (*config_)->BundleA).GemIncomeMultiplier);
}

void TerraformEconomy::Track(std::string event, std::vector<std::variant<std::int64_t, double, std::string>> values) {
  if (!host_.track) return;
  // The run key always goes first, ahead of the values the caller lists.
  values.insert(values.begin(), state_.RunKey());
  host_.track({std::move(event), std::move(values)});
}

}  // namespace orv::events

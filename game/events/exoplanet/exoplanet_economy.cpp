#include "game/events/exoplanet/exoplanet_economy.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/state/notation.h"

namespace orv::events {
namespace {

// Without a stored configuration: the built-in values, no planets and no upgrade definitions.
const ExoplanetEventConfig& Absent() {
  static const ExoplanetEventConfig absent = [] {
    ExoplanetEventConfigData d;
    d.Planets.clear();
    d.Upgrades.clear();
    return ExoplanetEventConfig(std::move(d));
  }();
  return absent;
}

std::int32_t KindValue(ExoplanetUpgradeKind k) { return static_cast<std::int32_t>(k); }

}  // namespace

ExoplanetEconomy::ExoplanetEconomy(const ExoplanetEventConfig* config, ExoplanetEventState& state, ExoplanetEconomyHost host)
    : config_(config ? config : &Absent()), state_(state), host_(std::move(host)) {}

void ExoplanetEconomy::SetConfig(const ExoplanetEventConfig* config) { config_ = config ? config : &Absent(); }

std::int64_t ExoplanetEconomy::Now() const { return host_.now ? host_.now() : 0; }

void ExoplanetEconomy::Track(std::string event, std::vector<std::variant<std::int64_t, double, std::string>> values) const {
  if (!host_.track) return;
  values.insert(values.begin(), St().RunKey());
  host_.track({std::move(event), std::move(values)});
}

// --- The frame ---

void ExoplanetEconomy::Tick(float dt) {
  if (!(dt > 0) || !std::isfinite(dt)) return;
  TickBoosts(dt);
  ExoplanetRunRecord& run = St().Run();
  paid_.clear();
  const double clock =
      Ladder().Advance(run.GeneratorClock, SpeedMultiplier(), dt, run.GeneratorLevels,
                       OutputMultiplier() * BoostMultiplier(), paid_);
  St().SetGeneratorClock(clock);
  for (const CyclePayout& p : paid_) {
    St().EarnEcr(p.amount);
    St().AddGeneratorPayout(p.index, p.cycles, p.amount);
    Paid(p.index, p.amount);
  }
  if (!paid_.empty()) CreditsChanged();
}

double ExoplanetEconomy::Score() const {
  return PrestigeCurve::Score(St().Run().PrestigeEpPaid, PrestigeGain()).ToDouble();
}

// --- Credits ---

BigDouble ExoplanetEconomy::Credits() const { return St().Run().Ecr; }
BigDouble ExoplanetEconomy::CreditsThisEvent() const { return St().Run().EcrTotal; }

void ExoplanetEconomy::EarnCredits(const BigDouble& amount) {
  if (amount.Sign() <= 0) return;
  St().EarnEcr(amount);
  CreditsChanged();
}

bool ExoplanetEconomy::TrySpendCredits(const BigDouble& cost) {
  if (cost.Sign() < 0 || cost > Credits()) return false;
  St().SetEcr(Credits() - cost);
  CreditsChanged();
  return true;
}

std::string ExoplanetEconomy::FormatCredits(const BigDouble& amount) { return Methods::NotateInt(amount, 2) + " ECR"; }

// --- Points ---

BigDouble ExoplanetEconomy::Points() const { return St().Run().Ep; }

void ExoplanetEconomy::AddPoints(const BigDouble& amount) {
  if (amount.Sign() <= 0) return;
  St().SetEp(Points() + amount);
  PointsChanged();
}

bool ExoplanetEconomy::TrySpendPoints(const BigDouble& cost) {
  if (cost.Sign() < 0 || cost > Points()) return false;
  St().SetEp(Points() - cost);
  PointsChanged();
  return true;
}

std::string ExoplanetEconomy::FormatPoints(const BigDouble& amount) { return "<sprite=0>" + Methods::NotateInt(amount, 2); }

// --- Generators ---

std::int32_t ExoplanetEconomy::Level(std::int32_t index) const { return St().GeneratorLevel(index); }

std::int32_t ExoplanetEconomy::PlanetsBuilt() const {
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < GeneratorCount(); ++i) n += IsBuilt(i) ? 1 : 0;
  return n;
}

bool ExoplanetEconomy::IsUnlocked(std::int32_t index) const {
  return config_->Generator(index) && index < Orbits();
}

BigDouble ExoplanetEconomy::CostOf(std::int32_t index, std::int32_t levels) const {
  return Ladder().CostOf(index, Level(index), levels);
}

std::int32_t ExoplanetEconomy::MaxBuyable(std::int32_t index) const {
  return IsUnlocked(index) ? Ladder().MaxAffordable(index, Level(index), Credits()) : 0;
}

bool ExoplanetEconomy::TryBuy(std::int32_t index, std::int32_t levels) {
  if (levels <= 0 || !IsUnlocked(index)) return false;
  const std::int32_t level = Level(index);
  if (levels > std::numeric_limits<std::int32_t>::max() - level) return false;
  if (!TrySpendCredits(CostOf(index, levels))) return false;
  St().SetGeneratorLevel(index, level + levels);
  Track("planet_bought", {std::int64_t{index}, std::int64_t{level + levels}});
  GeneratorsChanged();
  return true;
}

BigDouble ExoplanetEconomy::Payout(std::int32_t index) const {
  return Ladder().Payout(index, Level(index), OutputMultiplier() * BoostMultiplier());
}

BigDouble ExoplanetEconomy::PerSecond(std::int32_t index) const {
  return Ladder().PerSecond(index, Level(index), OutputMultiplier() * BoostMultiplier(), SpeedMultiplier());
}

BigDouble ExoplanetEconomy::IncomePerSecond(bool with_boosts) const {
  const double boost = BoostMultiplier();
  const BigDouble sum =
      Ladder().IncomePerSecond(St().Run().GeneratorLevels, OutputMultiplier() * boost, SpeedMultiplier());
  return !with_boosts && boost > 1 ? sum / BigDouble(boost) : sum;
}

BigDouble ExoplanetEconomy::IncomeForHours(double hours) const {
  return AwayStorage::Cap(IncomePerSecond(false), hours);
}

float ExoplanetEconomy::Progress01(std::int32_t index) const {
  return Ladder().Progress01(index, Level(index), St().Run().GeneratorClock, SpeedMultiplier());
}

void ExoplanetEconomy::ResetToStart() {
  if (GeneratorCount() > 0 && Level(0) < 1) St().SetGeneratorLevel(0, 1);
  GeneratorsChanged();
}

// --- Upgrades ---

std::int32_t ExoplanetEconomy::UpgradeLevel(ExoplanetUpgradeKind kind) const { return St().UpgradeLevel(KindValue(kind)); }

double ExoplanetEconomy::Step(ExoplanetUpgradeKind kind) const {
  const ExoplanetUpgradeDef* d = UpgradeDef(kind);
  return d ? d->Step : 1;
}

std::int32_t ExoplanetEconomy::Orbits() const {
  const std::int64_t open = std::int64_t{UpgradeLevel(ExoplanetUpgradeKind::NewOrbit)} + 1;
  return static_cast<std::int32_t>(std::min<std::int64_t>(std::max(1, GeneratorCount()), open));
}

UpgradeLadder ExoplanetEconomy::LadderOf(ExoplanetUpgradeKind kind) const {
  const ExoplanetUpgradeDef* d = UpgradeDef(kind);
  // Without a definition: no price, no cap, a step of 1.
  return d ? UpgradeLadder{d->BaseCost, d->CostGrowth, d->Step, d->MaxLevel} : UpgradeLadder{0, 1, 1, 0};
}

bool ExoplanetEconomy::IsMaxed(ExoplanetUpgradeKind kind) const {
  // Orbits are capped by the planets there are, not by a level.
  if (kind == ExoplanetUpgradeKind::NewOrbit) return Orbits() >= GeneratorCount();
  return UpgradeDef(kind) && LadderOf(kind).IsMaxed(UpgradeLevel(kind));
}

BigDouble ExoplanetEconomy::UpgradeCost(ExoplanetUpgradeKind kind) const {
  if (kind == ExoplanetUpgradeKind::NewOrbit) {
    const ExoplanetGeneratorDef* next = config_->Generator(Orbits());
    return next ? BigDouble(next->OrbitCost) : BigDouble();
  }
  return UpgradeDef(kind) ? LadderOf(kind).Cost(UpgradeLevel(kind)) : BigDouble();
}

bool ExoplanetEconomy::CanAffordUpgrade(ExoplanetUpgradeKind kind) const {
  return !IsMaxed(kind) && CanAffordPoints(UpgradeCost(kind));
}

void ExoplanetEconomy::SetLevel(ExoplanetUpgradeKind kind, std::int32_t level) {
  St().SetUpgradeLevel(KindValue(kind), level);
  Track("upgrade_bought", {std::string(ExoplanetUpgradeKindName(kind)), std::int64_t{level}});
  UpgradesChanged();
}

bool ExoplanetEconomy::TryBuyUpgrade(ExoplanetUpgradeKind kind) {
  if (!CanAffordUpgrade(kind)) return false;
  if (!TrySpendPoints(UpgradeCost(kind))) return false;
  SetLevel(kind, UpgradeLevel(kind) + 1);
  // Payouts, cycle times and the planets that may be bought change.
  GeneratorsChanged();
  return true;
}

double ExoplanetEconomy::OutputMultiplier() const {
  return LadderOf(ExoplanetUpgradeKind::Output).Multiplier(UpgradeLevel(ExoplanetUpgradeKind::Output));
}

double ExoplanetEconomy::SpeedMultiplier() const {
  return LadderOf(ExoplanetUpgradeKind::Speed).Multiplier(UpgradeLevel(ExoplanetUpgradeKind::Speed));
}

double ExoplanetEconomy::StorageHours() const {
  const double hours = (*config_)->StorageBaseHours + Step(ExoplanetUpgradeKind::Storage) * UpgradeLevel(ExoplanetUpgradeKind::Storage);
  return std::max(0.0, hours);
}

// --- Prestige ---

double ExoplanetEconomy::PrestigeMultiplier() const {
  const double m = host_.prestige_multiplier ? host_.prestige_multiplier() : 1.0;
  return std::isfinite(m) && m >= 1 ? m : 1.0;
}

BigDouble ExoplanetEconomy::PrestigeTotal() const { return config_->Prestige().Total(St().Run().EcrTotal); }

BigDouble ExoplanetEconomy::PrestigeBaseGain() const {
  return config_->Prestige().BaseGain(St().Run().EcrTotal, St().Run().PrestigeEpClaimed);
}

BigDouble ExoplanetEconomy::PrestigeGain() const { return PrestigeCurve::Gain(PrestigeBaseGain(), PrestigeMultiplier()); }

bool ExoplanetEconomy::TryPrestige() {
  const BigDouble gain = PrestigeGain();
  if (gain < BigDouble(1)) return false;
  const BigDouble base = PrestigeBaseGain();
  const double multiplier = PrestigeMultiplier();
  AddPoints(gain);
  St().ResetForPrestige(base, gain);
  ResetToStart();
  CreditsChanged();
  Track("prestiged", {std::int64_t{St().Run().PrestigeCount}, gain.ToDouble(), base.ToDouble(), multiplier});
  PrestigePerformed();
  return true;
}

// --- Boosts ---

double ExoplanetEconomy::BoostMultiplier() const {
  return St().Boosts().Multiplier((*config_)->BoostX2Multiplier, (*config_)->BoostX5Multiplier);
}

float ExoplanetEconomy::BoostSecondsLeft(bool x5) const { return St().Boosts().Left(x5); }

std::int32_t ExoplanetEconomy::FreeBoosts(bool x5) const { return x5 ? St().Run().FreeBoostX5 : St().Run().FreeBoostX2; }

std::int32_t ExoplanetEconomy::BoostDuration(bool x5) const {
  return x5 ? (*config_)->BoostX5Seconds : (*config_)->BoostX2Seconds;
}

std::int32_t ExoplanetEconomy::BoostGemCost(bool x5) const {
  return x5 ? (*config_)->BoostX5GemCost : (*config_)->BoostX2GemCost;
}

bool ExoplanetEconomy::CanUseBoostNow() const { return host_.boosts_usable && host_.boosts_usable(); }

bool ExoplanetEconomy::CanAffordBoost(bool x5) const {
  return FreeBoosts(x5) > 0 || (host_.gems ? host_.gems() : 0) >= BoostGemCost(x5);
}

bool ExoplanetEconomy::TryUseBoost(bool x5) {
  if (!CanUseBoostNow()) return false;
  std::int64_t spent = 0;
  if (FreeBoosts(x5) < 1) {
    const std::int64_t cost = BoostGemCost(x5);
    if (!host_.spend_gems || !host_.spend_gems(cost, x5 ? "exoplanet_boost_x5" : "exoplanet_boost_x2")) return false;
    spent = cost;
  } else {
    St().AddFreeBoosts(x5 ? 0 : -1, x5 ? -1 : 0);
  }
  St().AddBoostSeconds(x5, static_cast<float>(BoostDuration(x5)));
  Track("booster_used", {std::string(x5 ? "boost_x5" : "boost_x2"), spent});
  BoostsChanged();
  GeneratorsChanged();
  return true;
}

void ExoplanetEconomy::TickBoosts(float dt) {
  if (!(dt > 0) || !St().Boosts().AnyActive()) return;
  if (St().TickBoosts(dt)) {
    BoostsChanged();
    GeneratorsChanged();
  }
}

// --- Away storage ---

BigDouble ExoplanetEconomy::StorageCap() const { return AwayStorage::Cap(St().Run().StorageRate, StorageHours()); }

BigDouble ExoplanetEconomy::Stored() const { return AwayStorage::StoredAt(St().Storage(), Now(), StorageCap()); }

bool ExoplanetEconomy::StorageFull() const { return AwayStorage::IsFull(St().Storage(), Now(), StorageCap()); }

void ExoplanetEconomy::BeginAway() {
  AwayStore s = St().Storage();
  if (!storage_.BeginAway(s, Now(), StorageHours(), IncomePerSecond(false))) return;
  St().SetStorage(s);
  StorageChanged();
}

void ExoplanetEconomy::EndAway() {
  AwayStore s = St().Storage();
  if (!storage_.EndAway(s, Now(), StorageHours())) return;
  St().SetStorage(s);
  StorageChanged();
}

BigDouble ExoplanetEconomy::CollectStorage() {
  AwayStore s = St().Storage();
  const BigDouble amount = storage_.Collect(s, Now(), StorageHours());
  if (amount.Sign() <= 0) return {};
  St().SetStorage(s);
  EarnCredits(amount);
  Track("storage_collected", {amount.ToDouble()});
  StorageChanged();
  return amount;
}

}  // namespace orv::events

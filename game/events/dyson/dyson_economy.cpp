#include "game/events/dyson/dyson_economy.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/state/notation.h"

namespace orv::events {
namespace {

// Without a stored configuration: the built-in values, no generators and no upgrade definitions.
const DysonEventConfig& Absent() {
  static const DysonEventConfig absent = [] {
    DysonEventConfigData d;
    d.Generators.clear();
    d.Upgrades.clear();
    return DysonEventConfig(std::move(d));
  }();
  return absent;
}

std::int32_t KindValue(DysonUpgradeKind k) { return static_cast<std::int32_t>(k); }

}  // namespace

DysonEconomy::DysonEconomy(const DysonEventConfig* config, DysonEventState& state, DysonEconomyHost host)
    : config_(config ? config : &Absent()), state_(state), host_(std::move(host)) {}

void DysonEconomy::SetConfig(const DysonEventConfig* config) { config_ = config ? config : &Absent(); }

std::int64_t DysonEconomy::Now() const { return host_.now ? host_.now() : 0; }

void DysonEconomy::Track(std::string event, std::vector<std::variant<std::int64_t, double, std::string>> values) const {
  if (!host_.track) return;
  values.insert(values.begin(), St().RunKey());
  host_.track({std::move(event), std::move(values)});
}

// --- The frame ---

void DysonEconomy::Tick(float dt) {
  if (!(dt > 0) || !std::isfinite(dt)) return;
  TickBoosts(dt);
  DysonRunRecord& run = St().Run();
  paid_.clear();
  const double clock =
      Ladder().Advance(run.GeneratorClock, SpeedMultiplier(), dt, run.GeneratorLevels,
                       OutputMultiplier() * BoostMultiplier(), paid_);
  St().SetGeneratorClock(clock);
  for (const CyclePayout& p : paid_) {
    St().EarnDcr(p.amount);
    St().AddGeneratorPayout(p.index, p.cycles, p.amount);
    Paid(p.index, p.amount);
  }
  if (!paid_.empty()) CreditsChanged();
}

std::int64_t DysonEconomy::Enter() {
  EndAway();
  ResetToStart();
  if (!DrainStarted()) StartDrain(0, Now());
  return AwaySeconds();
}

void DysonEconomy::Leave() { BeginAway(); }

double DysonEconomy::Score() const {
  return PrestigeCurve::Score(St().Run().PrestigeDpPaid, PrestigeGain()).ToDouble();
}

// --- Credits ---

BigDouble DysonEconomy::Credits() const { return St().Run().Dcr; }
BigDouble DysonEconomy::CreditsThisEvent() const { return St().Run().DcrTotal; }

void DysonEconomy::EarnCredits(const BigDouble& amount) {
  if (amount.Sign() <= 0) return;
  St().EarnDcr(amount);
  CreditsChanged();
}

bool DysonEconomy::TrySpendCredits(const BigDouble& cost) {
  if (cost.Sign() < 0 || cost > Credits()) return false;
  St().SetDcr(Credits() - cost);
  CreditsChanged();
  return true;
}

std::string DysonEconomy::FormatCredits(const BigDouble& amount) { return Methods::NotateInt(amount, 2) + " DCR"; }

// --- Points ---

BigDouble DysonEconomy::Points() const { return St().Run().Dp; }

void DysonEconomy::AddPoints(const BigDouble& amount) {
  if (amount.Sign() <= 0) return;
  St().SetDp(Points() + amount);
  PointsChanged();
}

bool DysonEconomy::TrySpendPoints(const BigDouble& cost) {
  if (cost.Sign() < 0 || cost > Points()) return false;
  St().SetDp(Points() - cost);
  PointsChanged();
  return true;
}

std::string DysonEconomy::FormatPoints(const BigDouble& amount) { return "<sprite=0>" + Methods::NotateInt(amount, 2); }

// --- Generators ---

std::int32_t DysonEconomy::Level(std::int32_t index) const { return St().GeneratorLevel(index); }

std::int32_t DysonEconomy::CellsMissing(std::int32_t index) const {
  const DysonGeneratorDef* d = config_->Generator(index);
  return d ? std::max(0, d->UnlockCells - Cells()) : 0;
}

bool DysonEconomy::IsUnlocked(std::int32_t index) const {
  return config_->Generator(index) && CellsMissing(index) == 0;
}

std::int32_t DysonEconomy::NextLocked() const {
  for (std::int32_t i = 0; i < GeneratorCount(); ++i)
    if (!IsUnlocked(i)) return i;
  return -1;
}

double DysonEconomy::CellPrice(std::int32_t cell) const {
  const std::int32_t n = GeneratorCount();
  if (n < 2) return 1;
  // The first generator's band is never priced: cells up to its unlock are the start.
  for (std::int32_t i = 1; i < n; ++i)
    if (config_->Generator(i)->UnlockCells >= cell) return config_->Generator(i)->DpPerCell;
  return config_->Generator(n - 1)->DpPerCell;
}

BigDouble DysonEconomy::CostOf(std::int32_t index, std::int32_t levels) const {
  return Ladder().CostOf(index, Level(index), levels);
}

std::int32_t DysonEconomy::MaxBuyable(std::int32_t index) const {
  return IsUnlocked(index) ? Ladder().MaxAffordable(index, Level(index), Credits()) : 0;
}

bool DysonEconomy::TryBuy(std::int32_t index, std::int32_t levels) {
  if (levels <= 0 || !IsUnlocked(index)) return false;
  const std::int32_t level = Level(index);
  if (levels > std::numeric_limits<std::int32_t>::max() - level) return false;
  if (!TrySpendCredits(CostOf(index, levels))) return false;
  St().SetGeneratorLevel(index, level + levels);
  Track("generator_bought", {std::int64_t{index}, std::int64_t{level + levels}});
  GeneratorsChanged();
  return true;
}

BigDouble DysonEconomy::Payout(std::int32_t index) const {
  return Ladder().Payout(index, Level(index), OutputMultiplier() * BoostMultiplier());
}

BigDouble DysonEconomy::PerSecond(std::int32_t index) const {
  return Ladder().PerSecond(index, Level(index), OutputMultiplier() * BoostMultiplier(), SpeedMultiplier());
}

BigDouble DysonEconomy::IncomePerSecond(bool with_boosts) const {
  const double boost = BoostMultiplier();
  const BigDouble sum =
      Ladder().IncomePerSecond(St().Run().GeneratorLevels, OutputMultiplier() * boost, SpeedMultiplier());
  return !with_boosts && boost > 1 ? sum / BigDouble(boost) : sum;
}

BigDouble DysonEconomy::IncomeForHours(double hours) const {
  return AwayStorage::Cap(IncomePerSecond(false), hours);
}

float DysonEconomy::Progress01(std::int32_t index) const {
  return Ladder().Progress01(index, Level(index), St().Run().GeneratorClock, SpeedMultiplier());
}

void DysonEconomy::ResetToStart() {
  if (GeneratorCount() > 0 && Level(0) < 1) St().SetGeneratorLevel(0, 1);
  GeneratorsChanged();
}

// --- Upgrades ---

std::int32_t DysonEconomy::UpgradeLevel(DysonUpgradeKind kind) const { return St().UpgradeLevel(KindValue(kind)); }

double DysonEconomy::Step(DysonUpgradeKind kind) const {
  const DysonUpgradeDef* d = UpgradeDef(kind);
  return d ? d->Step : 1;
}

std::int32_t DysonEconomy::Cells() const {
  const std::int32_t start = (*config_)->StartCells < 2 ? 1 : (*config_)->StartCells;
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(std::int64_t{start} + UpgradeLevel(DysonUpgradeKind::Expand), 1'000'000'000));
}

UpgradeLadder DysonEconomy::LadderOf(DysonUpgradeKind kind) const {
  const DysonUpgradeDef* d = UpgradeDef(kind);
  // Without a definition: no price, no cap, a step of 1.
  return d ? UpgradeLadder{d->BaseCost, d->CostGrowth, d->Step, d->MaxLevel} : UpgradeLadder{0, 1, 1, 0};
}

bool DysonEconomy::IsMaxed(DysonUpgradeKind kind) const { return LadderOf(kind).IsMaxed(UpgradeLevel(kind)); }

BigDouble DysonEconomy::UpgradeCost(DysonUpgradeKind kind) const {
  if (kind == DysonUpgradeKind::Expand) return CellPrice(Cells() + 1);
  return UpgradeDef(kind) ? LadderOf(kind).Cost(UpgradeLevel(kind)) : BigDouble();
}

bool DysonEconomy::CanAffordUpgrade(DysonUpgradeKind kind) const {
  return !IsMaxed(kind) && CanAffordPoints(UpgradeCost(kind));
}

void DysonEconomy::SetLevel(DysonUpgradeKind kind, std::int32_t level) {
  St().SetUpgradeLevel(KindValue(kind), level);
  Track("upgrade_bought", {std::string(DysonUpgradeKindName(kind)), std::int64_t{level}});
  UpgradesChanged();
}

bool DysonEconomy::TryBuyUpgrade(DysonUpgradeKind kind) {
  if (kind == DysonUpgradeKind::Expand || !CanAffordUpgrade(kind)) return false;
  if (!TrySpendPoints(UpgradeCost(kind))) return false;
  SetLevel(kind, UpgradeLevel(kind) + 1);
  if (kind == DysonUpgradeKind::Speed || kind == DysonUpgradeKind::Output) GeneratorsChanged();
  return true;
}

bool DysonEconomy::BuyExpand() {
  if (!CanAffordUpgrade(DysonUpgradeKind::Expand)) return false;
  // Time already passed drains at the old cell count.
  BeforeRateChange();
  if (!TrySpendPoints(UpgradeCost(DysonUpgradeKind::Expand))) return false;
  SetLevel(DysonUpgradeKind::Expand, UpgradeLevel(DysonUpgradeKind::Expand) + 1);
  DrainRateChanged();
  GeneratorsChanged();
  return true;
}

double DysonEconomy::OutputMultiplier() const {
  return LadderOf(DysonUpgradeKind::Output).Multiplier(UpgradeLevel(DysonUpgradeKind::Output));
}

double DysonEconomy::SpeedMultiplier() const {
  return LadderOf(DysonUpgradeKind::Speed).Multiplier(UpgradeLevel(DysonUpgradeKind::Speed));
}

double DysonEconomy::StorageHours() const {
  const double hours = (*config_)->StorageBaseHours + Step(DysonUpgradeKind::Storage) * UpgradeLevel(DysonUpgradeKind::Storage);
  return std::max(0.0, hours);
}

// --- Prestige ---

double DysonEconomy::PrestigeMultiplier() const {
  const double m = host_.prestige_multiplier ? host_.prestige_multiplier() : 1.0;
  return std::isfinite(m) && m >= 1 ? m : 1.0;
}

BigDouble DysonEconomy::PrestigeTotal() const { return config_->Prestige().Total(St().Run().DcrTotal); }

BigDouble DysonEconomy::PrestigeBaseGain() const {
  return config_->Prestige().BaseGain(St().Run().DcrTotal, St().Run().PrestigeDpClaimed);
}

BigDouble DysonEconomy::PrestigeGain() const { return PrestigeCurve::Gain(PrestigeBaseGain(), PrestigeMultiplier()); }

bool DysonEconomy::TryPrestige() {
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

double DysonEconomy::BoostMultiplier() const {
  return St().Boosts().Multiplier((*config_)->BoostX2Multiplier, (*config_)->BoostX5Multiplier);
}

float DysonEconomy::BoostSecondsLeft(bool x5) const { return St().Boosts().Left(x5); }

std::int32_t DysonEconomy::FreeBoosts(bool x5) const { return x5 ? St().Run().FreeBoostX5 : St().Run().FreeBoostX2; }

std::int32_t DysonEconomy::BoostDuration(bool x5) const {
  return x5 ? (*config_)->BoostX5Seconds : (*config_)->BoostX2Seconds;
}

std::int32_t DysonEconomy::BoostGemCost(bool x5) const {
  return x5 ? (*config_)->BoostX5GemCost : (*config_)->BoostX2GemCost;
}

bool DysonEconomy::CanUseBoostNow() const { return host_.boosts_usable && host_.boosts_usable(); }

bool DysonEconomy::CanAffordBoost(bool x5) const {
  return FreeBoosts(x5) > 0 || (host_.gems ? host_.gems() : 0) >= BoostGemCost(x5);
}

bool DysonEconomy::TryUseBoost(bool x5) {
  if (!CanUseBoostNow()) return false;
  std::int64_t spent = 0;
  if (FreeBoosts(x5) < 1) {
    const std::int64_t cost = BoostGemCost(x5);
    if (!host_.spend_gems || !host_.spend_gems(cost, x5 ? "dyson_boost_x5" : "dyson_boost_x2")) return false;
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

void DysonEconomy::TickBoosts(float dt) {
  if (!(dt > 0) || !St().Boosts().AnyActive()) return;
  if (St().TickBoosts(dt)) {
    BoostsChanged();
    GeneratorsChanged();
  }
}

// --- Drain ---

bool DysonEconomy::DrainStarted() const { return St().Run().DrainStarted; }

std::int64_t DysonEconomy::DrainEndsAt() const {
  const std::int64_t end = host_.window_end ? host_.window_end(St().RunKey()) : 0;
  return end > 0 ? end : 0;
}

double DysonEconomy::DrainedAt(std::int64_t time) const {
  const DysonRunRecord& run = St().Run();
  if (!run.DrainStarted) return 0;
  const std::int64_t end = DrainEndsAt();
  if (end > 0) time = std::min(time, end);
  const double elapsed = time > run.DrainAnchorAt ? static_cast<double>(SaturatingSub(time, run.DrainAnchorAt)) : 0;
  return run.DrainedAnchor + static_cast<double>(Cells()) * elapsed;
}

void DysonEconomy::StartDrain(double drained, std::int64_t at) {
  if (DrainStarted() && !(drained > Drained())) return;
  St().SetDrainAnchor(drained, at);
  DrainRateChanged();
}

void DysonEconomy::BeforeRateChange() {
  if (!DrainStarted()) return;
  const std::int64_t now = Now(), end = DrainEndsAt();
  const std::int64_t at = std::max(end < 1 ? now : std::min(now, end), St().Run().DrainAnchorAt);
  St().SetDrainAnchor(DrainedAt(now), at);
}

bool DysonEconomy::ReportDue() const {
  if (!DrainStarted()) return false;
  const double cells = Cells();
  return std::abs(cells - St().Run().ReportedRate) > std::max(1.0, cells) * 1e-9 ||
         Cells() != St().Run().ReportedCells;
}

// --- Away storage ---

BigDouble DysonEconomy::StorageCap() const { return AwayStorage::Cap(St().Run().StorageRate, StorageHours()); }

BigDouble DysonEconomy::Stored() const { return AwayStorage::StoredAt(St().Storage(), Now(), StorageCap()); }

bool DysonEconomy::StorageFull() const { return AwayStorage::IsFull(St().Storage(), Now(), StorageCap()); }

void DysonEconomy::BeginAway() {
  AwayStore s = St().Storage();
  if (!storage_.BeginAway(s, Now(), StorageHours(), IncomePerSecond(false))) return;
  St().SetStorage(s);
  StorageChanged();
}

void DysonEconomy::EndAway() {
  AwayStore s = St().Storage();
  if (!storage_.EndAway(s, Now(), StorageHours())) return;
  St().SetStorage(s);
  StorageChanged();
}

BigDouble DysonEconomy::CollectStorage() {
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

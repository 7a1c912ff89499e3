/*
 * Adds the ring's own rules to the shared idle economy: the cell count unlocks generators, prices
 * the next cell and sets how fast the star drains. The drained amount is not ticked but computed
 * from a stored anchor plus cells times elapsed seconds. Code that changes the cell count must
 * therefore move the anchor first, as BuyExpand does.
 */
#include "game/events/dyson/dyson_economy.h"

#include <algorithm>
#include <cmath>

#include "wire/events/mode_descriptor.h"

namespace orv::events {
namespace {

constexpr std::int32_t kExpand = static_cast<std::int32_t>(DysonUpgradeKind::Expand);

}  // namespace

std::int64_t DysonEconomy::Enter() {
  EndAway();
  ResetToStart();
  if (!DrainStarted()) StartDrain(0, Now());
  return AwaySeconds();
}

void DysonEconomy::Leave() { BeginAway(); }

// --- Generators by the ring ---

std::int32_t DysonEconomy::CellsMissing(std::int32_t index) const {
  const DysonGeneratorDef* d = config().Generator(index);
  return d ? std::max(0, d->UnlockCells - Cells()) : 0;
}

// CellsMissing returns 0 for an unknown index too, so the generator's existence is tested
// separately.
bool DysonEconomy::IsUnlocked(std::int32_t index) const {
  return config().Generator(index) && CellsMissing(index) == 0;
}

std::int32_t DysonEconomy::NextLocked() const {
  for (std::int32_t i = 0; i < GeneratorCount(); ++i)
    if (!IsUnlocked(i)) return i;
  return -1;
}

// With the built-in list, cell 6 lies past the unlocks at 3 and 5, so the one at 14 prices it at 5
// points; cells beyond 56 keep the last price.
double DysonEconomy::CellPrice(std::int32_t cell) const {
  const std::int32_t n = GeneratorCount();
  if (n < 2) return 1;
  // The first generator's band is never priced: cells up to its unlock are the start.
  for (std::int32_t i = 1; i < n; ++i)
    if (config().Generator(i)->UnlockCells >= cell) return config().Generator(i)->DpPerCell;
  return config().Generator(n - 1)->DpPerCell;
}

std::int32_t DysonEconomy::Cells() const {
  const std::int32_t start = config()->StartCells < 2 ? 1 : config()->StartCells;
  // The sum is 64-bit so that it cannot overflow before the cap applies.
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(std::int64_t{start} + UpgradeLevel(DysonUpgradeKind::Expand), kDysonMaxCells));
}

BigDouble DysonEconomy::KindCost(std::int32_t kind) const {
  return kind == kExpand ? BigDouble(CellPrice(Cells() + 1)) : IdleEconomyOf::KindCost(kind);
}

// Refusing Expand here keeps the generic purchase path from skipping the drain anchor.
bool DysonEconomy::KindBuy(std::int32_t kind) { return kind != kExpand && IdleEconomyOf::KindBuy(kind); }

// After 100 seconds at 3 cells the anchor takes 300; paying first would count that time at 4
// cells, as 400.
bool DysonEconomy::BuyExpand() {
  if (!KindAffordable(kExpand)) return false;
  // Time already passed drains at the old cell count.
  BeforeRateChange();
  if (!PayForLevel(kExpand)) return false;
  DrainRateChanged();
  GeneratorsChanged();
  return true;
}

// --- Drain ---

bool DysonEconomy::DrainStarted() const { return Run().DrainStarted; }

// 0 means no known end, and the drain is then not frozen.
std::int64_t DysonEconomy::DrainEndsAt() const {
  const std::int64_t end = host().window_end ? host().window_end(St().RunKey()) : 0;
  return end > 0 ? end : 0;
}

double DysonEconomy::DrainedAt(std::int64_t time) const {
  const DysonRunRecord& run = Run();
  if (!run.DrainStarted) return 0;
  const std::int64_t end = DrainEndsAt();
  if (end > 0) time = std::min(time, end);
  // A time before the anchor counts as no elapsed time, so a clock set back cannot lower the
  // total.
  const double elapsed = time > run.DrainAnchorAt ? static_cast<double>(SaturatingSub(time, run.DrainAnchorAt)) : 0;
  return run.DrainedAnchor + static_cast<double>(Cells()) * elapsed;
}

void DysonEconomy::StartDrain(double drained, std::int64_t at) {
  // The negated comparison also refuses NaN once the drain has started.
  if (DrainStarted() && !(drained > Drained())) return;
  state().SetDrainAnchor(drained, at);
  DrainRateChanged();
}

void DysonEconomy::BeforeRateChange() {
  if (!DrainStarted()) return;
  const std::int64_t now = Now(), end = DrainEndsAt();
  // The anchor never moves back: with it at 1000 and the clock at 990 it stays at 1000, or those
  // 10 seconds would drain twice.
  const std::int64_t at = std::max(end < 1 ? now : std::min(now, end), Run().DrainAnchorAt);
  state().SetDrainAnchor(DrainedAt(now), at);
}

bool DysonEconomy::ReportDue() const {
  if (!DrainStarted()) return false;
  const double cells = Cells();
  // The server keeps the most cells reported: fewer than it holds are no news.
  return std::abs(cells - Run().ReportedRate) > std::max(1.0, cells) * 1e-9 || Cells() > Run().ReportedCells;
}

}  // namespace orv::events

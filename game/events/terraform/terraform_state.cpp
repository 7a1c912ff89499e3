/*
 * Holds the progress of one window's run in the saved record and bounds its values both on loading
 * and on writing. NormaliseTerraformRecord, given to the stored-state base, and the setters share
 * the same limits for planets, levels and list lengths. StartRunFor wipes the run for a new window
 * key, StartPlanet resets only the per-planet part, and FitLevels brings the levels in line with
 * the caps it is given. The mutators here change the record in place and then call Save or
 * MarkDirty.
 */
#include "game/events/terraform/terraform_state.h"

#include <algorithm>
#include <cmath>

#include "game/events/framework/economy/carried_income.h"
#include "game/events/framework/input_bounds.h"

namespace orv::events {

void NormaliseTerraformRecord(TerraformRecord& r) {
  using bounds::Cap;
  using bounds::Positive;
  TerraformRunRecord& run = r.Run;
  run.Planet = std::clamp(run.Planet, 1, kTerraformMaxPlanet);
  for (BigDouble* b : {&run.Wallet, &run.Earned, &run.PlanetStartScore}) *b = Positive(*b);
  run.PlanetsRewarded = std::clamp(run.PlanetsRewarded, 0, kTerraformMaxPlanet);
  run.PlanetSeconds = bounds::Finite0(run.PlanetSeconds);
  for (auto* list : {&run.Levels, &run.UpgradeLevels}) {
    // The length is cut before the values are clamped. These limits only catch damage; the caps of
    // the stations themselves are applied separately by FitLevels.
    Cap(*list, kTerraformMaxList);
    for (auto& v : *list) v = std::clamp(v, 0, kTerraformMaxLevel);
  }
  run.BoostX2Seconds = BoostTimers::Clean(run.BoostX2Seconds);
  run.BoostX5Seconds = BoostTimers::Clean(run.BoostX5Seconds);
  for (std::int32_t* v : {&run.PurchaseCount, &run.AdBoostWatches, &run.CollectCount, &run.Entries, &run.MemberCount,
                          &run.LastRank})
    *v = std::max(0, *v);
  run.AdBoostExpiryMs = std::max<std::int64_t>(0, run.AdBoostExpiryMs);
  run.AdBoostPopMult = bounds::Finite0(run.AdBoostPopMult);
  run.TerraGems = std::max<std::int64_t>(0, run.TerraGems);
  run.TerraGemFraction = CarriedIncome::Clean(run.TerraGemFraction);
  // The collector's three fields go through a temporary CollectorStore so that loading applies the
  // same Normalise as SetCollector.
  CollectorStore c{run.CollectorStarted, run.CollectorStored, run.CollectorAnchor};
  IdleCollector::Normalise(c);
  run.CollectorStored = c.Stored;
  run.CollectorAnchor = std::max<std::int64_t>(0, c.Anchor);
}

TerraformEventState::TerraformEventState(std::string key)
    : StoredEventState<TerraformRecord>(std::move(key), "TerraformEvent", NormaliseTerraformRecord,
                                        TerraformSavedKeys::kWriterSlot) {}

bool TerraformEventState::StartRunFor(const std::string& key, const TerraformEventConfig& config) {
  if (key.empty() || key == Run().RunKey) return false;
  // Assigning an empty record clears the old run's bundles, boosts, upgrades and counters along
  // with its planet; the carried purchases sit outside Run and survive. The key test above keeps a
  // repeated call from wiping progress.
  TerraformRunRecord& run = Record().Run = {};
  run.RunKey = key;
  run.Planet = 1;
  run.Wallet = BigDouble(config.StartingPop(1));
  run.Levels.assign(static_cast<std::size_t>(std::min<std::int32_t>(config.StationCount(1), kTerraformMaxList)), 0);
  run.TerraGems = std::max<std::int64_t>(0, config->StartingGems);
  Save();
  return true;
}

void TerraformEventState::AddPop(const BigDouble& amount) {
  if (amount.Sign() <= 0) return;
  // Spending takes from Wallet alone, so it does not lower the score: earning 100 and then
  // spending 40 leaves 60 in the wallet and 100 earned.
  Run().Wallet = Run().Wallet + amount;
  Run().Earned = Run().Earned + amount;
  MarkDirty();
}

bool TerraformEventState::TrySpendPop(const BigDouble& cost) {
  if (cost.Sign() < 0 || cost > Run().Wallet) return false;
  Run().Wallet = bounds::Positive(Run().Wallet - cost);
  MarkDirty();
  return true;
}

std::int32_t TerraformEventState::Level(std::int32_t station) {
  const auto& levels = Run().Levels;
  if (station < 0 || station >= static_cast<std::int32_t>(levels.size())) return 0;
  return std::max(0, levels[static_cast<std::size_t>(station)]);
}

void TerraformEventState::SetLevel(std::int32_t station, std::int32_t level, bool save_now) {
  if (station < 0 || station >= static_cast<std::int32_t>(kTerraformMaxList)) return;
  // The list has to reach this station before it is indexed; the check above keeps a bad index
  // from growing it past 64 entries.
  bounds::Grow(Run().Levels, station);
  Run().Levels[static_cast<std::size_t>(station)] = std::clamp(level, 0, kTerraformMaxLevel);
  if (save_now) Save();
  else MarkDirty();
}

void TerraformEventState::FitLevels(const std::vector<std::int32_t>& caps) {
  auto& levels = Run().Levels;
  const std::size_t n = std::min(caps.size(), kTerraformMaxList);
  bool changed = levels.size() != n;
  levels.resize(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    // With caps {10, 0}, stored levels {12, 3, 5} become {10, 1}: the third station is dropped and
    // the second stays open at 1. Raising the cap to 1 also keeps clamp's upper bound from falling
    // below its lower one, which would be undefined behaviour.
    const std::int32_t fitted = std::clamp(levels[i], 0, std::max(1, caps[i]));
    changed |= fitted != levels[i];
    levels[i] = fitted;
  }
  if (changed) Save();
}

void TerraformEventState::StartPlanet(std::int32_t planet, std::int32_t stations, const BigDouble& wallet) {
  TerraformRunRecord& run = Run();
  run.Planet = std::clamp(planet, 1, kTerraformMaxPlanet);
  run.Levels.assign(static_cast<std::size_t>(std::clamp<std::int32_t>(stations, 0, kTerraformMaxList)), 0);
  run.Wallet = bounds::Positive(wallet);
  // Earned runs on across planets, so its value here marks where the new planet began: a start
  // score of 5000 and 5600 earned later mean 600 on this planet.
  run.PlanetStartScore = run.Earned;
  run.PlanetSeconds = 0;
  Save();
}

void TerraformEventState::SetPlanetsRewarded(std::int32_t planet) {
  if (planet <= Run().PlanetsRewarded) return;
  Run().PlanetsRewarded = std::min(planet, kTerraformMaxPlanet);
  Save();
}

void TerraformEventState::AddPlanetSeconds(float dt) {
  // The negated comparison also rejects a NaN, for which dt > 0 is false; isfinite then stops
  // positive infinity.
  if (!(dt > 0) || !std::isfinite(dt)) return;
  Run().PlanetSeconds += dt;
  MarkDirty();
}

std::int32_t TerraformEventState::CountEntry() {
  Run().Entries = Run().Entries < 0 ? 1 : Run().Entries + 1;
  Save();
  return Run().Entries;
}

std::int32_t TerraformEventState::UpgradeLevel(TerraformUpgradeKind kind) {
  const auto i = static_cast<std::int32_t>(kind);
  const auto& levels = Run().UpgradeLevels;
  if (i < 0 || i >= static_cast<std::int32_t>(levels.size())) return 0;
  return std::max(0, levels[static_cast<std::size_t>(i)]);
}

void TerraformEventState::SetUpgradeLevel(TerraformUpgradeKind kind, std::int32_t level) {
  // The kind's numeric value is the index in the saved list, so renumbering the kinds would hand
  // stored levels to other upgrades.
  const auto i = static_cast<std::int32_t>(kind);
  if (i < 0 || i >= kTerraformUpgradeKinds) return;
  bounds::Grow(Run().UpgradeLevels, i);
  Run().UpgradeLevels[static_cast<std::size_t>(i)] = std::clamp(level, 0, kTerraformMaxLevel);
  Save();
}

void TerraformEventState::SetTerraGems(std::int64_t amount, double fraction) {
  Run().TerraGems = std::max<std::int64_t>(0, amount);
  Run().TerraGemFraction = CarriedIncome::Clean(fraction);
  Save();
}

void TerraformEventState::SetBundleOwned(bool second) {
  (second ? Run().BundleB : Run().BundleA) = true;
  Save();
}

BoostTimers TerraformEventState::Boosts() { return {Run().BoostX2Seconds, Run().BoostX5Seconds}; }

void TerraformEventState::AddBoostSeconds(bool x5, float seconds) {
  BoostTimers t = Boosts();
  t.Add(x5, seconds);
  Run().BoostX2Seconds = t.X2Seconds;
  Run().BoostX5Seconds = t.X5Seconds;
  ++Run().PurchaseCount;
  Save();
}

bool TerraformEventState::TickBoosts(float dt) {
  // Boosts returns a copy, so the ticked times have to be written back to the run below.
  BoostTimers t = Boosts();
  if (!t.AnyActive()) return false;
  const bool ended = t.Tick(dt);
  Run().BoostX2Seconds = t.X2Seconds;
  Run().BoostX5Seconds = t.X5Seconds;
  if (ended) Save();
  else MarkDirty();
  return ended;
}

void TerraformEventState::SetAdBoost(std::int64_t expiry_ms, float pop_multiplier) {
  Run().AdBoostExpiryMs = std::max<std::int64_t>(0, expiry_ms);
  Run().AdBoostPopMult = bounds::Finite0(pop_multiplier);
  Save();
}

void TerraformEventState::AddAdBoostWatch() {
  ++Run().AdBoostWatches;
  Save();
}

CollectorStore TerraformEventState::Collector() {
  return {Run().CollectorStarted, Run().CollectorStored, Run().CollectorAnchor};
}

void TerraformEventState::SetCollector(const CollectorStore& c) {
  CollectorStore clean = c;
  IdleCollector::Normalise(clean);
  Run().CollectorStarted = clean.Started;
  Run().CollectorStored = clean.Stored;
  Run().CollectorAnchor = clean.Anchor;
  Save();
}

void TerraformEventState::CountCollect() {
  ++Run().CollectCount;
  Save();
}

}  // namespace orv::events

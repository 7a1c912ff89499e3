#include "game/events/exoplanet/exoplanet_state.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/events/framework/input_bounds.h"

namespace orv::events {
namespace {

using bounds::Cap;
using bounds::Finite0;
using bounds::Grow;
using bounds::Positive;

// Longer than any configuration's lists (planets are at most 32, upgrade kinds 5).
constexpr std::size_t kMaxList = 64;
// A level no purchase reaches; a stored larger one is a damaged save.
constexpr std::int32_t kMaxLevel = 1'000'000;

}  // namespace

void NormaliseExoplanetRecord(ExoplanetRecord& r) {
  ExoplanetRunRecord& run = r.Run;
  run.Seat = std::max(-1, run.Seat);
  for (auto* v : {&run.JoinedAt, &run.StorageAnchor}) *v = std::max<std::int64_t>(0, *v);
  run.ReportedPoints = Finite0(run.ReportedPoints);
  for (auto* v : {&run.ReportedOrbits, &run.ReportedPlanets, &run.PrestigeCount, &run.FreeBoostX2,
                  &run.FreeBoostX5, &run.PurchaseCount, &run.Entries})
    *v = std::max(0, *v);
  for (auto* b : {&run.Ecr, &run.EcrThisRun, &run.EcrTotal, &run.PrestigeEpClaimed, &run.PrestigeEpPaid, &run.Ep,
                  &run.StorageStored, &run.StorageRate})
    *b = Positive(*b);
  for (auto* v : {&run.GeneratorLevels, &run.UpgradeLevels}) {
    Cap(*v, kMaxList);
    for (auto& x : *v) x = std::clamp(x, 0, kMaxLevel);
  }
  Cap(run.GeneratorEarned, kMaxList);
  for (auto& b : run.GeneratorEarned) b = Positive(b);
  Cap(run.GeneratorCycles, kMaxList);
  for (auto& c : run.GeneratorCycles) c = Finite0(c);
  run.GeneratorClock = Finite0(run.GeneratorClock);
  run.BoostX2Seconds = Finite0(run.BoostX2Seconds);
  run.BoostX5Seconds = Finite0(run.BoostX5Seconds);
  if (!run.StorageStarted) run.Away = false;
}

ExoplanetEventState::ExoplanetEventState(std::string key)
    : StoredEventState<ExoplanetRecord>(std::move(key), "ExoplanetEvent", NormaliseExoplanetRecord, ExoplanetSavedKeys::kWriterSlot) {}

void ExoplanetEventState::ApplyServerState(const std::string& key, const ExoplanetPlayerRow* row) {
  EventRecord& layer = Layer();
  const std::string joined = row && row->joined && !key.empty() ? key : std::string();
  const bool key_changed = joined != layer.JoinedKey;
  layer.JoinedKey = joined;
  if (joined.empty()) {
    if (key_changed) Save();
    return;
  }
  ExoplanetRunRecord& run = Run();
  const double points = Finite0(row->points);
  const std::int32_t seat = std::max(-1, row->seat), orbits = std::max(0, row->orbits),
                     planets = std::max(0, row->planets);
  const std::int64_t joined_at = std::max<std::int64_t>(0, row->joined_at);
  const bool write = layer.LastJoinedKey != key || key_changed || run.Seat != seat || run.JoinedAt != joined_at ||
                     run.ReportedOrbits != orbits || run.ReportedPlanets != planets || run.ReportedPoints != points;
  layer.LastJoinedKey = key;
  run.Seat = seat;
  run.JoinedAt = joined_at;
  run.ReportedOrbits = orbits;
  run.ReportedPlanets = planets;
  run.ReportedPoints = points;
  if (write) Save();
}

void ExoplanetEventState::SetBundleOwned(bool second) {
  (second ? Run().BundleB : Run().BundleA) = true;
  Save();
}

std::int32_t ExoplanetEventState::CountEntry() {
  std::int32_t& e = Run().Entries;
  e = e < 0 ? 1 : (e < INT32_MAX ? e + 1 : INT32_MAX);
  Save();
  return Run().Entries;
}

void ExoplanetEventState::MarkPrestigeBadgeSeen() {
  if (Run().PrestigeBadgeSeen) return;
  Run().PrestigeBadgeSeen = true;
  Save();
}

void ExoplanetEventState::MarkFirstEntryDone() {
  if (Run().FirstEntryDone) return;
  Run().FirstEntryDone = true;
  Save();
}

void ExoplanetEventState::EarnEcr(const BigDouble& amount) {
  if (amount.Sign() <= 0) return;
  Run().Ecr += amount;
  Run().EcrThisRun += amount;
  Run().EcrTotal += amount;
  MarkDirty();
}

void ExoplanetEventState::SetEcr(const BigDouble& amount) {
  Run().Ecr = Positive(amount);
  Save();
}

void ExoplanetEventState::SetEp(const BigDouble& amount) {
  Run().Ep = Positive(amount);
  Save();
}

void ExoplanetEventState::ResetForPrestige(const BigDouble& claimed, const BigDouble& paid) {
  ExoplanetRunRecord& run = Run();
  run.Ecr = {};
  run.EcrThisRun = {};
  run.GeneratorLevels.clear();
  run.GeneratorClock = 0;
  run.PrestigeEpClaimed += Positive(claimed);
  run.PrestigeEpPaid += Positive(paid);
  run.PrestigeCount = run.PrestigeCount < INT32_MAX ? run.PrestigeCount + 1 : INT32_MAX;
  run.PrestigeBadgeSeen = false;
  Save();
}

std::int32_t ExoplanetEventState::GeneratorLevel(std::int32_t index) {
  const auto& v = Run().GeneratorLevels;
  return index >= 0 && index < static_cast<std::int32_t>(v.size()) ? std::max(0, v[index]) : 0;
}

std::int32_t ExoplanetEventState::UpgradeLevel(std::int32_t kind) {
  const auto& v = Run().UpgradeLevels;
  return kind >= 0 && kind < static_cast<std::int32_t>(v.size()) ? std::max(0, v[kind]) : 0;
}

void ExoplanetEventState::SetGeneratorLevel(std::int32_t index, std::int32_t level) {
  if (index < 0 || index >= static_cast<std::int32_t>(kMaxList)) return;
  Grow(Run().GeneratorLevels, index);
  Run().GeneratorLevels[index] = std::clamp(level, 0, kMaxLevel);
  Save();
}

void ExoplanetEventState::SetUpgradeLevel(std::int32_t kind, std::int32_t level) {
  if (kind < 0 || kind >= static_cast<std::int32_t>(kMaxList)) return;
  Grow(Run().UpgradeLevels, kind);
  Run().UpgradeLevels[kind] = std::clamp(level, 0, kMaxLevel);
  Save();
}

void ExoplanetEventState::SetGeneratorClock(double seconds) {
  Run().GeneratorClock = Finite0(seconds);
  MarkDirty();
}

void ExoplanetEventState::AddGeneratorPayout(std::int32_t index, double cycles, const BigDouble& amount) {
  if (index < 0 || index >= static_cast<std::int32_t>(kMaxList)) return;
  Grow(Run().GeneratorEarned, index);
  Grow(Run().GeneratorCycles, index);
  Run().GeneratorEarned[index] += Positive(amount);
  Run().GeneratorCycles[index] += Finite0(cycles);
  MarkDirty();
}

BigDouble ExoplanetEventState::GeneratorEarned(std::int32_t index) {
  const auto& v = Run().GeneratorEarned;
  return index >= 0 && index < static_cast<std::int32_t>(v.size()) ? v[index] : BigDouble();
}

double ExoplanetEventState::GeneratorCycles(std::int32_t index) {
  const auto& v = Run().GeneratorCycles;
  return index >= 0 && index < static_cast<std::int32_t>(v.size()) ? v[index] : 0;
}

AwayStore ExoplanetEventState::Storage() {
  const ExoplanetRunRecord& run = Run();
  return {run.StorageStarted, run.Away, run.StorageStored, run.StorageAnchor, run.StorageRate};
}

void ExoplanetEventState::SetStorage(const AwayStore& s) {
  ExoplanetRunRecord& run = Run();
  run.StorageStarted = true;
  run.Away = s.Away;
  run.StorageStored = Positive(s.Stored);
  run.StorageAnchor = s.Anchor;
  run.StorageRate = Positive(s.Rate);
  Save();
}

void ExoplanetEventState::AddFreeBoosts(std::int32_t x2, std::int32_t x5) {
  const auto add = [](std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{a} + b, 0, INT32_MAX));
  };
  Run().FreeBoostX2 = add(Run().FreeBoostX2, x2);
  Run().FreeBoostX5 = add(Run().FreeBoostX5, x5);
  Save();
}

void ExoplanetEventState::AddBoostSeconds(bool x5, float seconds) {
  BoostTimers t = Boosts();
  t.Add(x5, seconds);
  Run().BoostX2Seconds = t.X2Seconds;
  Run().BoostX5Seconds = t.X5Seconds;
  Run().PurchaseCount = Run().PurchaseCount < INT32_MAX ? Run().PurchaseCount + 1 : INT32_MAX;
  Save();
}

bool ExoplanetEventState::TickBoosts(float dt) {
  BoostTimers t = Boosts();
  if (!t.AnyActive()) return false;
  const bool ended = t.Tick(dt);
  Run().BoostX2Seconds = t.X2Seconds;
  Run().BoostX5Seconds = t.X5Seconds;
  if (ended) {
    Save();
    return true;
  }
  MarkDirty();
  return false;
}

}  // namespace orv::events

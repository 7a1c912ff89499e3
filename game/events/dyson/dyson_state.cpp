#include "game/events/dyson/dyson_state.h"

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

// Longer than any configuration's lists (generators are at most 32, upgrade kinds 5).
constexpr std::size_t kMaxList = 64;
// A level no purchase reaches; a stored larger one is a damaged save.
constexpr std::int32_t kMaxLevel = 1'000'000;

}  // namespace

void NormaliseDysonRecord(DysonRecord& r) {
  DysonRunRecord& run = r.Run;
  run.Seat = std::max(-1, run.Seat);
  for (auto* v : {&run.ClaimL, &run.ClaimR, &run.JoinedAt, &run.DrainAnchorAt, &run.StorageAnchor})
    *v = std::max<std::int64_t>(0, *v);
  run.ReportedRate = Finite0(run.ReportedRate);
  run.ReportedPoints = Finite0(run.ReportedPoints);
  for (auto* v : {&run.ReportedCells, &run.PrestigeCount, &run.FreeBoostX2,
                  &run.FreeBoostX5, &run.PurchaseCount, &run.Entries})
    *v = std::max(0, *v);
  for (auto* b : {&run.Dcr, &run.DcrThisRun, &run.DcrTotal, &run.PrestigeDpClaimed, &run.PrestigeDpPaid, &run.Dp,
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
  run.DrainedAnchor = Finite0(run.DrainedAnchor);
  run.PlanetSeen = std::max(1, run.PlanetSeen);
  run.BoostX2Seconds = Finite0(run.BoostX2Seconds);
  run.BoostX5Seconds = Finite0(run.BoostX5Seconds);
  if (!run.StorageStarted) run.Away = false;
}

DysonEventState::DysonEventState(std::string key)
    : StoredEventState<DysonRecord>(std::move(key), "DysonEvent", NormaliseDysonRecord, DysonSavedKeys::kWriterSlot) {}

void DysonEventState::ApplyServerState(const std::string& key, const DysonPlayerRow* row) {
  EventRecord& layer = Layer();
  const std::string joined = row && row->joined && !key.empty() ? key : std::string();
  const bool key_changed = joined != layer.JoinedKey;
  layer.JoinedKey = joined;
  if (joined.empty()) {
    if (key_changed) Save();
    return;
  }
  DysonRunRecord& run = Run();
  const std::int64_t claim_l = std::max(run.ClaimL, std::max<std::int64_t>(0, row->claim_l));
  const std::int64_t claim_r = std::max(run.ClaimR, std::max<std::int64_t>(0, row->claim_r));
  const double rate = Finite0(row->rate), points = Finite0(row->points);
  const std::int32_t seat = std::max(-1, row->seat), cells = std::max(0, row->cells);
  const std::int64_t joined_at = std::max<std::int64_t>(0, row->joined_at);
  const bool write = layer.LastJoinedKey != key || key_changed || run.Seat != seat || run.JoinedAt != joined_at ||
                     run.ClaimL != claim_l || run.ClaimR != claim_r || run.ReportedRate != rate ||
                     run.ReportedCells != cells || run.ReportedPoints != points;
  layer.LastJoinedKey = key;
  run.Seat = seat;
  run.JoinedAt = joined_at;
  run.ClaimL = claim_l;
  run.ClaimR = claim_r;
  run.ReportedRate = rate;
  run.ReportedCells = cells;
  run.ReportedPoints = points;
  if (write) Save();
}

void DysonEventState::SetBundleOwned(bool second) {
  (second ? Run().BundleB : Run().BundleA) = true;
  Save();
}

std::int32_t DysonEventState::CountEntry() {
  std::int32_t& e = Run().Entries;
  e = e < 0 ? 1 : (e < INT32_MAX ? e + 1 : INT32_MAX);
  Save();
  return Run().Entries;
}

void DysonEventState::MarkPrestigeBadgeSeen() {
  if (Run().PrestigeBadgeSeen) return;
  Run().PrestigeBadgeSeen = true;
  Save();
}

void DysonEventState::AdoptPlanet(std::int32_t star) {
  Run().PlanetKnown = true;
  Run().PlanetSeen = std::max(PlanetSeen(), star);
  Save();
}

void DysonEventState::SetPlanetSeen(std::int32_t star) {
  if (star <= PlanetSeen()) return;
  Run().PlanetSeen = star;
  Save();
}

void DysonEventState::EarnDcr(const BigDouble& amount) {
  if (amount.Sign() <= 0) return;
  Run().Dcr += amount;
  Run().DcrThisRun += amount;
  Run().DcrTotal += amount;
  MarkDirty();
}

void DysonEventState::SetDcr(const BigDouble& amount) {
  Run().Dcr = Positive(amount);
  Save();
}

void DysonEventState::SetDp(const BigDouble& amount) {
  Run().Dp = Positive(amount);
  Save();
}

void DysonEventState::ResetForPrestige(const BigDouble& base_gain, const BigDouble& paid_gain) {
  DysonRunRecord& run = Run();
  run.Dcr = {};
  run.DcrThisRun = {};
  run.GeneratorLevels.clear();
  run.GeneratorClock = 0;
  run.PrestigeDpClaimed += Positive(base_gain);
  run.PrestigeDpPaid += Positive(paid_gain);
  run.PrestigeCount = run.PrestigeCount < INT32_MAX ? run.PrestigeCount + 1 : INT32_MAX;
  run.PrestigeBadgeSeen = false;
  Save();
}

std::int32_t DysonEventState::GeneratorLevel(std::int32_t index) {
  const auto& v = Run().GeneratorLevels;
  return index >= 0 && index < static_cast<std::int32_t>(v.size()) ? std::max(0, v[index]) : 0;
}

std::int32_t DysonEventState::UpgradeLevel(std::int32_t kind) {
  const auto& v = Run().UpgradeLevels;
  return kind >= 0 && kind < static_cast<std::int32_t>(v.size()) ? std::max(0, v[kind]) : 0;
}

void DysonEventState::SetGeneratorLevel(std::int32_t index, std::int32_t level) {
  if (index < 0 || index >= static_cast<std::int32_t>(kMaxList)) return;
  Grow(Run().GeneratorLevels, index);
  Run().GeneratorLevels[index] = std::clamp(level, 0, kMaxLevel);
  Save();
}

void DysonEventState::SetUpgradeLevel(std::int32_t kind, std::int32_t level) {
  if (kind < 0 || kind >= static_cast<std::int32_t>(kMaxList)) return;
  Grow(Run().UpgradeLevels, kind);
  Run().UpgradeLevels[kind] = std::clamp(level, 0, kMaxLevel);
  Save();
}

void DysonEventState::SetGeneratorClock(double seconds) {
  Run().GeneratorClock = Finite0(seconds);
  MarkDirty();
}

void DysonEventState::AddGeneratorPayout(std::int32_t index, double cycles, const BigDouble& amount) {
  if (index < 0 || index >= static_cast<std::int32_t>(kMaxList)) return;
  Grow(Run().GeneratorEarned, index);
  Grow(Run().GeneratorCycles, index);
  Run().GeneratorEarned[index] += Positive(amount);
  Run().GeneratorCycles[index] += Finite0(cycles);
  MarkDirty();
}

BigDouble DysonEventState::GeneratorEarned(std::int32_t index) {
  const auto& v = Run().GeneratorEarned;
  return index >= 0 && index < static_cast<std::int32_t>(v.size()) ? v[index] : BigDouble();
}

double DysonEventState::GeneratorCycles(std::int32_t index) {
  const auto& v = Run().GeneratorCycles;
  return index >= 0 && index < static_cast<std::int32_t>(v.size()) ? v[index] : 0;
}

void DysonEventState::SetDrainAnchor(double drained, std::int64_t at) {
  Run().DrainStarted = true;
  Run().DrainedAnchor = Finite0(drained);
  Run().DrainAnchorAt = at;
  Save();
}

AwayStore DysonEventState::Storage() {
  const DysonRunRecord& run = Run();
  return {run.StorageStarted, run.Away, run.StorageStored, run.StorageAnchor, run.StorageRate};
}

void DysonEventState::SetStorage(const AwayStore& s) {
  DysonRunRecord& run = Run();
  run.StorageStarted = true;
  run.Away = s.Away;
  run.StorageStored = Positive(s.Stored);
  run.StorageAnchor = s.Anchor;
  run.StorageRate = Positive(s.Rate);
  Save();
}

void DysonEventState::AddFreeBoosts(std::int32_t x2, std::int32_t x5) {
  const auto add = [](std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{a} + b, 0, INT32_MAX));
  };
  Run().FreeBoostX2 = add(Run().FreeBoostX2, x2);
  Run().FreeBoostX5 = add(Run().FreeBoostX5, x5);
  Save();
}

void DysonEventState::AddBoostSeconds(bool x5, float seconds) {
  BoostTimers t = Boosts();
  t.Add(x5, seconds);
  Run().BoostX2Seconds = t.X2Seconds;
  Run().BoostX5Seconds = t.X5Seconds;
  Run().PurchaseCount = Run().PurchaseCount < INT32_MAX ? Run().PurchaseCount + 1 : INT32_MAX;
  Save();
}

bool DysonEventState::TickBoosts(float dt) {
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

/*
 * Keeps one run's progress in the stored record and bounds what is read back from the save. The
 * constructor hands the normalising function to the base class, and the methods then read and
 * change the record through Run(). Changes end either in Save, for steps that must not be lost, or
 * in MarkDirty, for frequent ones that can wait. The planet flag, its three cell lists and the
 * ship flag belong together, so the code that drops a planet resets them as a group.
 */
#include "game/events/solar/solar_state.h"

#include <algorithm>
#include <cmath>

#include "game/events/framework/input_bounds.h"
#include "wire/events/mode_descriptor.h"

namespace orv::events {
namespace {

using bounds::Cap;
using bounds::Finite0;
using bounds::Grow;
using bounds::Positive;

// Longer than any configuration's lists (seven upgrade kinds, a few dozen weapon kinds).
constexpr std::size_t kMaxList = 64;
// A level no purchase reaches; a stored larger one is a damaged save.
constexpr std::int32_t kMaxLevel = 1'000'000;
constexpr std::int32_t kMaxStop = kMaxRunStage;  // the server takes no further stop

// Only NaN and infinities become 0; negative values pass, as a heading needs them.
float Finite(float f) { return std::isfinite(f) ? f : 0; }

}  // namespace

void NormaliseSolarRecord(SolarRecord& r) {
  SolarRunRecord& run = r.Run;
  run.Stop = std::clamp(run.Stop, 1, kMaxStop);
  run.MilestonesPaidThrough = std::clamp(run.MilestonesPaidThrough, 0, kMaxStop);
  run.Economy.Credits = Positive(run.Economy.Credits);
  run.Economy.Earned = Positive(run.Economy.Earned);
  run.Economy.GlobalUnlockCount = std::max(0, run.Economy.GlobalUnlockCount);
  Cap(run.Economy.AttackStates, kMaxList);
  Cap(run.Economy.PendingUnlockPicks, kMaxList);
  run.StopStartScore = Positive(run.StopStartScore);
  run.Eaten = Positive(run.Eaten);
  for (auto* v : {&run.WeaponDamage, &run.WeaponBestHit}) {
    Cap(*v, kMaxList);
    for (auto& b : *v) b = Positive(b);
  }
  Cap(run.WeaponBlocks, kMaxList);
  for (auto& b : run.WeaponBlocks) b = std::max<std::int64_t>(0, b);
  // A snapshot whose lists disagree, or that is too long, is not one the run wrote: dropped.
  const std::size_t cells = run.CellIdx.size();
  if (cells > SolarEventState::kMaxSnapshotCells || run.CellHp.size() != cells || run.CellKind.size() != cells ||
      std::any_of(run.CellIdx.begin(), run.CellIdx.end(), [](std::int32_t i) { return i < 0; }))
    run.HasPlanet = false;
  for (double& hp : run.CellHp) hp = Finite0(hp);
  // Reached for a snapshot rejected above and for a record stored without a planet, so neither
  // leftover cells nor a ship pose outlive the flag.
  if (!run.HasPlanet) {
    run.CellIdx.clear();
    run.CellHp.clear();
    run.CellKind.clear();
    run.HasShip = false;
  }
  for (float* f : {&run.ShipX, &run.ShipY, &run.HeadingX, &run.HeadingY}) *f = Finite(*f);
  run.BoostX2Seconds = Finite0(run.BoostX2Seconds);
  run.BoostX5Seconds = Finite0(run.BoostX5Seconds);
  for (auto* v : {&run.PurchaseCount, &run.AdBoostWatches, &run.CollectCount, &run.Entries}) *v = std::max(0, *v);
  run.SolarGems = std::max<std::int64_t>(0, run.SolarGems);
  // A fraction of 1 or more is dropped, not carried into the balance: 1.5 becomes 0.
  run.SolarGemFraction = Finite0(run.SolarGemFraction) < 1 ? Finite0(run.SolarGemFraction) : 0;
  Cap(run.UpgradeLevels, kMaxList);
  for (auto& x : run.UpgradeLevels) x = std::clamp(x, 0, kMaxLevel);
  run.CollectorStored = Finite0(run.CollectorStored);
  run.CollectorAnchor = std::max<std::int64_t>(0, run.CollectorAnchor);
}

SolarEventState::SolarEventState(std::string key)
    : StoredEventState<SolarRecord>(std::move(key), "SolarEvent", NormaliseSolarRecord, SolarSavedKeys::kWriterSlot) {}

bool SolarEventState::LastReadUnreadable() { return Stored().last_read() == StoredRead::Unreadable; }

std::int32_t SolarEventState::CountEntry() {
  // Capping before the addition makes the counter stop at 1,000,000 instead of overflowing:
  // 999,999 and 1,000,000 both give 1,000,000. The other counters here work the same way.
  Run().Entries = std::min(Run().Entries, kMaxLevel - 1) + 1;
  Save();
  return Run().Entries;
}

// The pointer aims at the economy inside the record but shares ownership of anchor_ only.
// Releasing the last copy therefore never deletes the economy, and holding a copy does not keep
// this state alive.
std::shared_ptr<WeaponEconomy> SolarEventState::Economy() {
  // The record lives in the stored record's optional storage: a reload constructs it in place.
  return std::shared_ptr<WeaponEconomy>(anchor_, &Run().Economy);
}

void SolarEventState::OnEconomyChanged(bool immediate) {
  if (immediate) Stored().Write();
  else MarkDirty();
}

void SolarEventState::AdvanceStop() {
  SolarRunRecord& run = Run();
  // Stop 4 becomes 5, while the last stop stays where it is. Even then the start score moves up to
  // the credits earned and the planet is dropped, all in one save.
  run.Stop = std::min(Stop(), kMaxStop - 1) + 1;
  run.StopStartScore = Positive(run.Economy.Earned);
  run.HasPlanet = false;
  run.PlanetStop = 0;
  run.CellIdx.clear();
  run.CellHp.clear();
  run.CellKind.clear();
  run.HasShip = false;
  Save();
}

void SolarEventState::SetMilestonesPaidThrough(std::int32_t stop) {
  stop = std::clamp(stop, 0, kMaxStop);
  // An unchanged value costs no write. A lower one is accepted, so this is a plain setter and not
  // a running maximum.
  if (Run().MilestonesPaidThrough == stop) return;
  Run().MilestonesPaidThrough = stop;
  Save();
}

void SolarEventState::AddEaten(double hp) {
  // The negated comparison also rejects NaN, which would otherwise spoil the running total for
  // good.
  if (!(hp > 0) || !std::isfinite(hp)) return;
  Run().Eaten += hp;
  MarkDirty();
}

// The kind's value is the index into three parallel lists, so each is grown before it is used, and
// kinds outside 0 to 63 are ignored. Damage and blocks add up while the best hit is a maximum: 30
// damage with a best hit of 12, on top of 50 and 10, leaves 80 and 12.
void SolarEventState::AddWeaponStats(std::int32_t kind, const BigDouble& damage, const BigDouble& best_hit,
                                     std::int64_t blocks) {
  if (kind < 0 || kind >= static_cast<std::int32_t>(kMaxList)) return;
  SolarRunRecord& run = Run();
  Grow(run.WeaponDamage, kind);
  Grow(run.WeaponBestHit, kind);
  Grow(run.WeaponBlocks, kind);
  if (damage.Sign() > 0) run.WeaponDamage[kind] += damage;
  if (best_hit > run.WeaponBestHit[kind]) run.WeaponBestHit[kind] = best_hit;
  if (blocks > 0) run.WeaponBlocks[kind] += blocks;
  MarkDirty();
}

void SolarEventState::CapturePlanet(const SolarPlanetSnapshot& s) {
  const std::size_t n = s.cell_index.size();
  // Checked before the record is touched, so a rejected snapshot leaves the earlier one in place.
  if (n > kMaxSnapshotCells || s.cell_hp.size() != n || s.cell_kind.size() != n) return;
  SolarRunRecord& run = Run();
  run.HasPlanet = true;
  run.PlanetStop = s.stop;
  run.CellIdx = s.cell_index;
  run.CellHp = s.cell_hp;
  run.CellKind = s.cell_kind;
  run.HasShip = s.has_ship;
  run.ShipX = Finite(s.ship_x);
  run.ShipY = Finite(s.ship_y);
  run.HeadingX = Finite(s.heading_x);
  run.HeadingY = Finite(s.heading_y);
  Save();
}

std::optional<SolarPlanetSnapshot> SolarEventState::PlanetFor(std::int32_t stop) {
  const SolarRunRecord& run = Run();
  if (!run.HasPlanet || run.PlanetStop != stop) return std::nullopt;
  // The lists are copied, so the result stays usable after ClearPlanet or AdvanceStop. The values
  // are positional and must follow the field order of the struct.
  return SolarPlanetSnapshot{run.PlanetStop, run.CellIdx, run.CellHp, run.CellKind, run.HasShip,
                             run.ShipX,      run.ShipY,   run.HeadingX, run.HeadingY};
}

void SolarEventState::ClearPlanet() {
  if (!Run().HasPlanet) return;
  Run().HasPlanet = false;
  Run().CellIdx.clear();
  Run().CellHp.clear();
  Run().CellKind.clear();
  Run().HasShip = false;
  Save();
}

void SolarEventState::SetSolarGems(std::int64_t balance, double fraction) {
  Run().SolarGems = std::max<std::int64_t>(0, balance);
  // A fraction outside 0 to 1 is discarded and the balance is not raised for it: 5 with 1.25 is
  // stored as 5 and 0. The caller has to move whole gems into the balance first.
  Run().SolarGemFraction = std::isfinite(fraction) && fraction > 0 && fraction < 1 ? fraction : 0;
  Save();
}

std::int32_t SolarEventState::UpgradeLevel(std::int32_t kind) {
  const auto& v = Run().UpgradeLevels;
  // The list grows only when a level is set, so a kind beyond its end counts as level 0.
  return kind >= 0 && kind < static_cast<std::int32_t>(v.size()) ? v[kind] : 0;
}

void SolarEventState::SetUpgradeLevel(std::int32_t kind, std::int32_t level) {
  if (kind < 0 || kind >= static_cast<std::int32_t>(kMaxList)) return;
  Grow(Run().UpgradeLevels, kind);
  Run().UpgradeLevels[kind] = std::clamp(level, 0, kMaxLevel);
  Save();
}

void SolarEventState::SetBundleOwned(bool second) {
  bool& owned = second ? Run().BundleB : Run().BundleA;
  if (owned) return;
  owned = true;
  Save();
}

CollectorStore SolarEventState::Collector() {
  return {Run().CollectorStarted, Run().CollectorStored, Run().CollectorAnchor};
}

void SolarEventState::SetCollector(const CollectorStore& c) {
  CollectorStore s = c;
  // Works on a copy, so the caller's collector is not altered by the bounds applied here.
  IdleCollector::Normalise(s);
  Run().CollectorStarted = s.Started;
  Run().CollectorStored = s.Stored;
  Run().CollectorAnchor = std::max<std::int64_t>(0, s.Anchor);
  Save();
}

void SolarEventState::CountCollect() {
  Run().CollectCount = std::min(Run().CollectCount, kMaxLevel - 1) + 1;
  Save();
}

// Boosts() returns a copy of the two timers, so both have to be written back. The time and the
// purchase count share one save, which keeps them in step.
void SolarEventState::AddBoostPurchase(bool x5, float seconds) {
  BoostTimers t = Boosts();
  t.Add(x5, seconds);
  Run().BoostX2Seconds = t.X2Seconds;
  Run().BoostX5Seconds = t.X5Seconds;
  Run().PurchaseCount = std::min(Run().PurchaseCount, kMaxLevel - 1) + 1;
  Save();
}

bool SolarEventState::TickBoosts(float dt) {
  BoostTimers t = Boosts();
  // A zero, negative or NaN step, or no running timer, leaves the record untouched and not dirty.
  if (!(dt > 0) || !t.AnyActive()) return false;
  const bool ended = t.Tick(dt);
  Run().BoostX2Seconds = t.X2Seconds;
  Run().BoostX5Seconds = t.X5Seconds;
  // The frame in which a timer runs out is saved at once, so a reload does not bring the ended
  // boost back; ordinary countdown frames wait for a later write.
  if (ended) Save();
  else MarkDirty();
  return ended;
}

void SolarEventState::CountAdBoostWatch() {
  Run().AdBoostWatches = std::min(Run().AdBoostWatches, kMaxLevel - 1) + 1;
  Save();
}

}  // namespace orv::events

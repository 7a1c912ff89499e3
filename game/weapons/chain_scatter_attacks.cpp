/*
 * Implements two weapons that strike cells at the moment of firing and leave timed visuals behind.
 * The chain arc hits one cell, then hops to nearby solid cells with fading damage; the scatter
 * burst sends a fan of piercing pellets along straight lines. Both take their counts from the
 * level spec and the prestige bonuses, and the same counts feed the target estimate that sets
 * damage per hit. Fire works in grid coordinates for searches and in world coordinates for ranges,
 * beams and spawn points. TickVisuals only ages what Fire recorded.
 */
#include "game/weapons/chain_scatter_attacks.h"

#include <algorithm>

#include "game/seams/progression_hooks.h"
#include "game/weapons/attack_math.h"

namespace orv::weapons {

namespace {
// Grows the list on demand and treats a negative index as 0. The reference is valid only until the
// list grows again, so use it before asking for another slot.
template <typename T>
T& SlotAt(std::vector<T>& list, int index) {
  const auto i = static_cast<std::size_t>(std::max(0, index));
  if (list.size() <= i) list.resize(i + 1);
  return list[i];
}
}  // namespace

// --- Chain arc --------------------------------------------------------------------------------


float ChainArcAttack::ComputeEffectiveTargetsPerSecond() const {
  // Counts the chain in full hits: 2 bounces at falloff 0.5 weigh 1 + 0.5 + 0.25 = 1.75 per shot.
  // Damage divides by this, so a complete chain deals the intended total.
  return RefShotsPerSecond() * FalloffWeightedCount(Tuning.DamageFalloff, std::max(0, BounceCount));
}

void ChainArcAttack::ApplyStarSpec() {
  const ChainArcLevel* spec = wmath::SpecFor(LevelSpecs, Stars());
  // Without specs the current values stay as they are.
  if (!spec) return;
  BounceCount = PrestigeWeaponEffects::Count(static_cast<std::int32_t>(Kind), WeaponParamId::BounceCount, spec->BounceCount);
  MinIslandSize = spec->MinIslandSize;
}

void ChainArcAttack::Fire(const AttackOrigin& origin, int index, PlayerShip& ship, const PlanetFrame& planet,
                          CreditEconomy* credit) {
  (void)ship;
  (void)credit;
  run::MiningGrid* grid = planet.Grid();
  if (!grid) return;
  const Vec2 start = planet.WorldToCell(origin.Position);
  // A given direction takes the first hit of a ray twice the grid's size, which is longer than its
  // diagonal; otherwise the nearest solid cell is the target.
  const auto target = origin.HasDirection()
                          ? grid->Raycast(start, origin.Direction, 2.0f * static_cast<float>(grid->Size()))
                          : grid->FindNearestSolid(start, -1);
  if (!target) return;
  const Vec2 target_world = planet.CellCenterToWorld(*target);
  // Measured in world units, before any state changes, so an out-of-range target leaves the
  // previous bolt as it was.
  if (Vec2::Distance(target_world, origin.Position) > origin.Range) return;

  BoltShot& bolt = SlotAt(bolts_, index);
  bolt.Nodes.clear();
  // A chain cannot strike more cells than the grid holds, whatever its bounce count.
  const auto cells = static_cast<std::size_t>(grid->Size()) * static_cast<std::size_t>(grid->Size());
  // The 2 extra nodes are the origin and the first target.
  bolt.Nodes.reserve(std::min(static_cast<std::size_t>(std::max(0, BounceCount)), cells) + 2);
  visited_.clear();
  bolt.Nodes.push_back(origin.Position);
  // Struck cells may still be solid, so they are recorded and the set is passed to each hop search
  // to keep the chain from returning to them.
  visited_.insert(grid->Index(target->x, target->y));
  bolt.Nodes.push_back(target_world);

  int broken = grid->StampPoint(target->x, target->y, Damage()) ? 1 : 0;
  AddSpawnPoint(target_world, {});
  impacts_.Flash(target_world, Tuning.Beam.Tint, 0.7f);

  double damage = Damage();
  run::Cell current = *target;
  const int rings = std::max(1, Tuning.MaxHopCells);
  for (std::int32_t hop = 1; hop <= BounceCount; ++hop) {
    // Each search starts from the cell struck last, not from the ship. When nothing is found the
    // chain ends early and its remaining bounces are lost.
    const auto next = grid->FindNearestSolid(wmath::CellCentre(current), rings, &visited_);
    if (!next) break;
    visited_.insert(grid->Index(next->x, next->y));
    damage *= static_cast<double>(Tuning.DamageFalloff);
    // From 100 damage at falloff 0.5, the hops deal 50, then 25. The minimum of 1 applies to the
    // stamp only; the running value keeps shrinking.
    if (grid->StampPoint(next->x, next->y, std::max(1.0, damage))) ++broken;
    const Vec2 at = planet.CellCenterToWorld(*next);
    bolt.Nodes.push_back(at);
    AddSpawnPoint(at, {});
    impacts_.Flash(at, Tuning.Beam.Tint, 0.55f);
    current = *next;
  }
  // Runs once after the whole chain, and only if a cell broke, since otherwise no new island can
  // have formed.
  if (broken > 0 && MinIslandSize > 1) grid->RemoveSmallIslands(MinIslandSize);
  bolt.Remaining = Tuning.Beam.Duration;
  ++bolt.Shot;
}

void ChainArcAttack::TickVisuals(float dt) {
  for (auto& b : bolts_)
    if (b.Remaining > 0) b.Remaining = std::max(0.0f, b.Remaining - dt);
  impacts_.Tick(dt);
}

// --- Scatter burst ----------------------------------------------------------------------------


float ScatterBurstAttack::ComputeEffectiveTargetsPerSecond() const {
  // Assumes every pellet uses its full pierce: 5 pellets with pierce 2 count as 10 targets per
  // shot, so pellets that miss lower the real output.
  return RefShotsPerSecond() * static_cast<float>(std::max(1, PelletCount)) * static_cast<float>(std::max(1, PiercePerPellet));
}

void ScatterBurstAttack::ApplyStarSpec() {
  const ScatterBurstLevel* spec = wmath::SpecFor(LevelSpecs, Stars());
  if (!spec) return;
  const auto kind = static_cast<std::int32_t>(Kind);
  PelletCount = PrestigeWeaponEffects::Count(kind, WeaponParamId::PelletCount, spec->PelletCount);
  PiercePerPellet = PrestigeWeaponEffects::Count(kind, WeaponParamId::PiercePerPellet, spec->PiercePerPellet);
}

std::vector<float> ScatterBurstAttack::PelletAngles(float aim_deg, std::int32_t pellet_count, float spread_deg) {
  const int count = std::max(1, pellet_count);
  std::vector<float> out;
  out.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // Offsets run evenly from -0.5 to 0.5 of the spread: 3 pellets over 30 degrees aimed at 90
    // give 75, 90 and 105. A lone pellet goes straight, avoiding a division by zero.
    const float offset =
        pellet_count < 2 ? 0.0f : static_cast<float>(i) / static_cast<float>(count - 1) - 0.5f;
    out.push_back(aim_deg + offset * spread_deg);
  }
  return out;
}

void ScatterBurstAttack::Fire(const AttackOrigin& origin, int index, PlayerShip& ship, const PlanetFrame& planet,
                              CreditEconomy* credit) {
  (void)credit;
  run::MiningGrid* grid = planet.Grid();
  if (!grid) return;
  const Vec2 start = planet.WorldToCell(origin.Position);
  Vec2 aim;
  // The aim comes from the origin's direction, then the ship's external intent, then the nearest
  // solid cell. Only the last is checked against the range.
  if (origin.HasDirection()) {
    aim = origin.Direction;
  } else if (ship.ExternalIntent.sqrMagnitude() > 0.0001f) {
    aim = ship.ExternalIntent.normalized();
  } else {
    const auto target = grid->FindNearestSolid(start, -1);
    if (!target) return;
    if (Vec2::Distance(planet.CellCenterToWorld(*target), origin.Position) > origin.Range) return;
    const Vec2 d = wmath::CellCentre(*target) - start;
    // A start on the target's centre has no direction to normalise, so a fixed one is used.
    aim = d.sqrMagnitude() > 0.000001f ? d.normalized() : Vec2{0, 1};
  }
  // The pellet pool grows to the largest burst; beam slots are count x index + pellet.
  const std::int32_t count = std::max(1, PelletCount);
  const float base = wmath::Atan2(aim.y, aim.x) * wmath::kRadToDeg;
  const std::vector<float> angles = PelletAngles(base, PelletCount, Tuning.SpreadDegrees);
  const int pierce = std::max(1, PiercePerPellet);
  const float cell = planet.CellSize();
  for (int i = 0; i < count; ++i) {
    const Vec2 dir = wmath::FromAngleDeg(angles[static_cast<std::size_t>(i)]);
    const LineWalk walk = WalkLine(*grid, start, dir, pierce, [this] { return Damage(); });
    // A pellet that hits nothing still shows a beam 6 cells long.
    const Vec2 end = walk.last_hit ? planet.CellCenterToWorld(*walk.last_hit) : origin.Position + dir * (6.0f * cell);
    // With 5 pellets, index 0 uses slots 0 to 4 and index 1 uses 5 to 9, so different indices do
    // not overwrite each other's beams.
    BeamShot& beam = SlotAt(beams_, count * std::max(0, index) + i);
    // The whole beam is replaced, so its old shot count is read and carried on here.
    beam = BeamShot{origin.Position, end, Tuning.Beam.Duration, beam.Shot + 1};
    // Only hits add a spawn point, so a burst that misses entirely plays no fire sound in Tick.
    if (walk.last_hit) AddSpawnPoint(end, dir);
  }
}

void ScatterBurstAttack::TickVisuals(float dt) {
  for (auto& b : beams_)
    if (b.Remaining > 0) b.Remaining = std::max(0.0f, b.Remaining - dt);
}

}  // namespace orv::weapons

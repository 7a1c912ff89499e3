/*
 * Launches shells that do their damage on landing, not when fired. Fire picks and buries the
 * impact cell, then copies all the shell needs into a slot; AdvanceShells carries it through
 * flight, blast and linger until the slot is free again. The grid pointer stored at launch ties a
 * shell to its planet. The arc and ring functions only derive drawing values from the shell's
 * timers.
 */
#include "game/weapons/mortar_attack.h"

#include <algorithm>

#include "game/seams/progression_hooks.h"
#include "game/weapons/attack_math.h"
#include "game/weapons/weapon_damage_attribution.h"

namespace orv::weapons {

Vec2 MortarShell::ArcPoint(float t) const {
  const float c = std::clamp(t, 0.0f, 1.0f);
  Vec2 p = Vec2::LerpUnclamped(From, Target, c);
  // The lift is zero at both ends and peaks at ArcHeight halfway: with a height of 1.5, t = 0.25
  // adds 1.125.
  p.y += 4 * ArcHeight * t * (1 - t);
  return p;
}

namespace {
// The ring opens fast and slows down while it fades evenly: at t = 0.5 it has 75% of its full
// radius and half its brightness. Before the blast, or once t reaches 1, it stays hidden.
MortarShell::Ring RingAt(const MortarShell& s, float t, float max_radius, float brightness) {
  MortarShell::Ring r;
  if (!s.Exploded || t < 0 || t >= 1) return r;
  const float u = 1 - t;
  r.Visible = true;
  r.Radius = (1 - u * u) * max_radius;
  r.Tint = wmath::WithAlpha(s.BlastColor, u * brightness * s.BlastColor.a);
  return r;
}
}  // namespace

MortarShell::Ring MortarShell::BlastRing() const {
  // The extra half cell carries the radius from the impact cell's centre to the outer edge of the
  // disc: 5 cells of 0.2 give 1.1.
  const float r = CellSize * (static_cast<float>(RadiusCells) + 0.5f);
  return RingAt(*this, SinceBlast / kRingTime, r, 1);
}

MortarShell::Ring MortarShell::PressureRing() const {
  const float r = CellSize * (static_cast<float>(RadiusCells) + 0.5f);
  return RingAt(*this, SinceBlast / kRing2Time, 1.35f * r, 0.55f);
}


float MortarAttack::ComputeEffectiveTargetsPerSecond() const {
  return wmath::DiscTargetsPerSecond(RefShotsPerSecond(), RadiusCells, Tuning.AreaFillFactor);
}

void MortarAttack::ApplyStarSpec() {
  const MortarLevel* spec = wmath::SpecFor(LevelSpecs, Stars());
  if (!spec) return;
  RadiusCells = PrestigeWeaponEffects::Count(static_cast<std::int32_t>(Kind), WeaponParamId::Radius, spec->RadiusCells);
  MinIslandSize = spec->MinIslandSize;
}

run::Cell MortarAttack::BuryCell(const PlanetFrame& planet, run::Cell target) const {
  const run::MiningGrid* grid = planet.Grid();
  run::Cell impact = target;
  const Vec2 to_centre = planet.WorldCenter() - planet.CellCenterToWorld(target);
  if (!grid || to_centre.sqrMagnitude() <= 1e-6f) return impact;
  const Vec2 step = to_centre.normalized();
  Vec2 p = wmath::CellCentre(target);
  for (std::int32_t i = 0; i < Tuning.BuryDepthCells; ++i) {
    p += step;
    const run::Cell c = wmath::CellUnder(p);
    // A gap does not stop the search: if steps 1 and 3 are solid and 2 and 4 empty, the cell of
    // step 3 wins. With no solid step the target itself is kept.
    if (grid->IsSolid(c.x, c.y)) impact = c;
  }
  return impact;
}

void MortarAttack::Fire(const AttackOrigin& origin, int index, PlayerShip& ship, const PlanetFrame& planet,
                        CreditEconomy* credit) {
  (void)index;
  (void)ship;
  (void)credit;
  const run::MiningGrid* grid = planet.Grid();
  if (!grid) return;
  const auto target = grid->FindNearestSolid(planet.WorldToCell(origin.Position), -1);
  if (!target) return;
  // Range is checked against the aimed cell before burying, so the impact cell may lie beyond it.
  if (Vec2::Distance(planet.CellCenterToWorld(*target), origin.Position) > origin.Range) return;
  const run::Cell impact = BuryCell(planet, *target);

  auto slot = std::find_if(shells_.begin(), shells_.end(), [](const MortarShell& s) { return !s.Live; });
  // Inserting can move the shells, so the reference below is taken only afterwards.
  if (slot == shells_.end()) slot = shells_.insert(shells_.end(), MortarShell{});
  MortarShell& s = *slot;
  // A reused slot still holds the timers and the exploded flag of its last shell, so everything is
  // reset first.
  s = MortarShell{};
  s.Live = true;
  s.Grid = grid;
  s.From = origin.Position;
  s.ImpactCell = impact;
  s.Target = planet.CellCenterToWorld(impact);
  // The floor keeps the divisions by flight time finite.
  s.FlightTime = std::max(Tuning.FlightTime, 0.05f);
  s.ArcHeight = Tuning.ArcHeight;
  s.RadiusCells = std::max(RadiusCells, 0);
  // Damage is fixed at launch, so a change during the flight affects later shells only.
  s.Damage = std::max(1.0, Damage());
  s.MinIslandSize = MinIslandSize;
  s.CellSize = planet.CellSize();
  s.ShellColor = Tuning.ShellColor;
  s.BlastColor = wmath::Toward(Tuning.ShellColor, Color{1, 0.3f, 0.1f, 1}, 0.6f);
  AddSpawnPoint(s.Target, {});
}

void MortarAttack::Explode(MortarShell& s, const PlanetFrame& planet) {
  s.Exploded = true;
  s.SinceBlast = 0;
  s.BlastAt = s.Target;
  run::MiningGrid* grid = planet.Grid();
  {
    // The scope covers the island sweep as well as the disc, so both count for this weapon.
    AttributionScope scope(Kind);
    grid->StampCircle(s.ImpactCell.x, s.ImpactCell.y, s.RadiusCells, s.Damage);
    if (s.MinIslandSize > 1) grid->RemoveSmallIslands(s.MinIslandSize);
  }
  WeaponFeedback::Shake(MortarShell::kImpactShake);
  WeaponFeedback::Impact(Kind);
  impacts_.Burst(s.BlastAt, s.BlastColor, 2.2f, 14);
}

void MortarAttack::AdvanceShells(float dt, const PlanetFrame& planet) {
  for (auto& s : shells_) {
    if (!s.Live) continue;
    // A rebuilt planet ends the shells launched at the old one.
    if (planet.Grid() != s.Grid || !planet.Grid()) {
      // The shell ends without a blast, because its impact cell refers to the old grid.
      s.Live = false;
      continue;
    }
    if (!s.Exploded) {
      s.T01 += dt / s.FlightTime;
      // Refreshed before the landing check, so that the blast is placed where the cell is now.
      s.Target = planet.CellCenterToWorld(s.ImpactCell);
      if (s.T01 >= 1) Explode(s, planet);
      continue;
    }
    s.SinceBlast += dt;
    // The linger of 0.9 s outlasts both rings (0.18 s and 0.42 s), so neither is cut off when the
    // slot is freed.
    if (s.SinceBlast >= MortarShell::kLingerAfterBlast) s.Live = false;
  }
}

void MortarAttack::Tick(float dt, PlayerShip& ship, const PlanetFrame& planet, CreditEconomy* credit) {
  AdvanceShells(dt, planet);
  Attack::Tick(dt, ship, planet, credit);
}

}  // namespace orv::weapons

// What the run's scenarios set up that their measurements repeat.
#pragma once

#include <cstdint>
#include <vector>

#include "game/seams/record_kinds.h"

namespace orv::weapons {
class Attack;
}

namespace orv::run {

// The player owns the ten main-game weapon kinds at `level`, unlocked in their defined order, as
// buying and upgrading them would leave the records; the weapon list is told to rebuild.
void OwnMainGameKinds(std::int32_t level);

// Gives the gear's damage bonus of a player who reached the live planet: enough that a hit of
// `weapon`, shared over `cells_per_hit` cells as a ray's is, breaks a cell of the surface. A scenario's fresh save has none of the upgrades that
// carry a weapon to a late planet, where a bare hit leaves no mark. Only ever raises the bonus;
// nothing without a live planet.
void StrengthenToBreakSurface(const weapons::Attack& weapon, double cells_per_hit = 1);

// The frame-budget case: the largest planet (radius 60, planet 9) with the HUD, the player owning
// the ten main-game weapon kinds at level 200 (so the weapon list has ten rows), strong enough to
// break cells as the ship flies.
void OpenAllKinds();

// Logs, every second of the run, how many cells each of `kinds` has broken
// ("[Weapons] <name> broke <n>"), so a headless run shows that a scenario's weapon cuts the rock.
void ReportBrokenCells(std::vector<AttackKind> kinds);

}  // namespace orv::run

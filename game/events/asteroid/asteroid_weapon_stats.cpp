/*
 * Sums what one weapon removes while its scope is open, folds that into pending totals on End and
 * hands those to the state on Flush. The getters flush first, so they include shots already closed
 * but not one still open. The weapon's position is the index into the pending sums.
 */
#include "game/events/asteroid/asteroid_weapon_stats.h"

#include <algorithm>

#include "game/events/asteroid/asteroid_state.h"

namespace orv::events {

void AsteroidWeaponStats::Begin(std::int32_t weapon) {
  // Scopes do not nest: one still open is booked before the new one starts.
  End();
  open_ = true;
  weapon_ = weapon;
  damage_ = 0;
  cells_ = 0;
}

void AsteroidWeaponStats::End() {
  if (!open_) return;
  open_ = false;
  if ((damage_ <= 0 && cells_ <= 0) || weapon_ < 0 || weapon_ >= 64) return;
  const auto n = static_cast<std::size_t>(weapon_) + 1;
  if (pending_damage_.size() < n) {
    pending_damage_.resize(n, 0);
    pending_best_.resize(n, 0);
    pending_cells_.resize(n, 0);
  }
  pending_damage_[weapon_] += damage_;
  pending_best_[weapon_] = std::max(pending_best_[weapon_], damage_);
  pending_cells_[weapon_] += cells_;
  waiting_ = true;
}

void AsteroidWeaponStats::Flush() {
  if (!waiting_) return;
  // Cleared before Changed is raised, so a listener that reads a total does not flush again.
  waiting_ = false;
  for (std::size_t w = 0; w < pending_damage_.size(); ++w) {
    if (pending_damage_[w] <= 0 && pending_cells_[w] < 1) continue;
    state_.AddWeaponStats(static_cast<std::int32_t>(w), pending_damage_[w], pending_best_[w], pending_cells_[w]);
    pending_damage_[w] = pending_best_[w] = 0;
    pending_cells_[w] = 0;
  }
  Changed();
}

BigDouble AsteroidWeaponStats::Damage(std::int32_t weapon) {
  Flush();
  return state_.WeaponDamage(weapon);
}

BigDouble AsteroidWeaponStats::BestHit(std::int32_t weapon) {
  Flush();
  return state_.WeaponBestHit(weapon);
}

std::int64_t AsteroidWeaponStats::BlocksDestroyed(std::int32_t weapon) {
  Flush();
  return state_.WeaponBlocks(weapon);
}

void AsteroidWeaponStats::Reset() {
  // An open shot is dropped without being booked.
  open_ = waiting_ = false;
  pending_damage_.clear();
  pending_best_.clear();
  pending_cells_.clear();
}

}  // namespace orv::events

#pragma once
// Turns every destroyed cell of the main run into its reward: energy for energy blocks, credits
// and exotic shards for exotic blocks, boosted credits for gold blocks and plain credits for the
// rest, after the block-value factors of skills, prestige and the solar event. Announces each
// payment for the floating texts. Energy that the break effects' motes carry is held here and
// credited as they arrive, so every unit is paid exactly once and only by the router. One router
// per run build, detached before the next.
#include <cstdint>
#include <functional>

#include "engine/core/signal.h"
#include "engine/platform/bignum.h"
#include "game/seams/block_kind.h"
#include "game/seams/run_hooks.h"

namespace orv {
class CreditEconomy;
class EnergyEconomy;
}  // namespace orv

namespace orv::run {

class MiningGrid;

class RewardRouter {
 public:
  // True when the block break effects' motes carry an energy block's energy: the router then holds
  // it until they arrive.
  using DeferEnergy = std::function<bool(int x, int y, std::int64_t amount)>;

  RewardRouter(MiningGrid* grid, CreditEconomy* credit, EnergyEconomy* energy, std::int32_t gold_multiplier,
               std::int32_t energy_per_block, DeferEnergy defer_energy = nullptr);
  ~RewardRouter();
  RewardRouter(const RewardRouter&) = delete;
  RewardRouter& operator=(const RewardRouter&) = delete;

  // Stops listening to the grid, credits the energy still held and raises `Detached` (once).
  void Detach();

  // Energy won but held for the motes that carry it. Releasing credits up to `units` of it into
  // the energy economy (motes that arrived) and answers what was credited.
  std::int64_t HeldEnergy() const { return held_energy_; }
  std::int64_t ReleaseHeldEnergy(std::int64_t units);
  std::int64_t ReleaseAllHeldEnergy() { return ReleaseHeldEnergy(held_energy_); }

  std::int32_t GoldMultiplier() const { return gold_multiplier_; }
  std::int32_t EnergyPerBlock() const { return energy_per_block_; }

  static BigDouble CapitalBonus(const BigDouble& base_credits);
  // The energy of one energy block: s x (ep x per block) in single precision, halves to even,
  // at least 1; clamped before the conversion so that no factor can make it undefined.
  static std::int64_t EnergyAmount(float s, float ep, std::int32_t per_block);

  Signal<int, int, BigDouble, BlockKind> CreditAwarded;
  Signal<int, int, std::int64_t> EnergyAwarded;
  Signal<int, int, std::int64_t> ExoticAwarded;
  // Raised by Detach, after the held energy was credited: whoever keeps the router forgets it.
  Signal<> Detached;

  // The grid's listener; public so that tests and other grids can route a break directly.
  void OnCellDestroyed(int x, int y, double hp_awarded, BlockKind kind);

 private:
  void PayCredits(int x, int y, BigDouble amount, BlockKind kind);

  std::int64_t held_energy_ = 0;
  bool detached_ = false;

  std::int32_t gold_multiplier_;
  std::int32_t energy_per_block_;
  MiningGrid* grid_;
  CreditEconomy* credit_;
  EnergyEconomy* energy_;
  DeferEnergy defer_energy_;
  Connection subscription_;
  Connection multiplier_sources_;
};

}  // namespace orv::run

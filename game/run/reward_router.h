#pragma once
// Turns every destroyed cell of the main run into its reward: energy for energy blocks, credits
// and exotic shards for exotic blocks, boosted credits for gold blocks and plain credits for the
// rest, after the block-value factors of skills, prestige and the solar event. Announces each
// payment for the floating texts. One router per run build, detached before the next.
#include <cstdint>
#include <functional>

#include "engine/core/signal.h"
#include "engine/platform/bignum.h"
#include "game/run/block_kind.h"
#include "game/run/run_hooks.h"

namespace orv {
class CreditEconomy;
class EnergyEconomy;
}  // namespace orv

namespace orv::run {

class MiningGrid;

class RewardRouter {
 public:
  // True when the block break effects take the energy and pay it as their motes arrive.
  using DeferEnergy = std::function<bool(int x, int y, std::int64_t amount)>;

  RewardRouter(MiningGrid* grid, CreditEconomy* credit, EnergyEconomy* energy, std::int32_t gold_multiplier,
               std::int32_t energy_per_block, DeferEnergy defer_energy = nullptr);
  ~RewardRouter();
  RewardRouter(const RewardRouter&) = delete;
  RewardRouter& operator=(const RewardRouter&) = delete;

  void Detach();

  std::int32_t GoldMultiplier() const { return gold_multiplier_; }
  std::int32_t EnergyPerBlock() const { return energy_per_block_; }

  static BigDouble CapitalBonus(const BigDouble& base_credits);
  // The energy of one energy block: s x (ep x per block) in single precision, halves to even,
  // at least 1; clamped before the conversion so that no factor can make it undefined.
  static std::int64_t EnergyAmount(float s, float ep, std::int32_t per_block);

  Signal<int, int, BigDouble, BlockKind> CreditAwarded;
  Signal<int, int, std::int64_t> EnergyAwarded;
  Signal<int, int, std::int64_t> ExoticAwarded;

  // The grid's listener; public so that tests and other grids can route a break directly.
  void OnCellDestroyed(int x, int y, double hp_awarded, BlockKind kind);

 private:
  void PayCredits(int x, int y, BigDouble amount, BlockKind kind);
  void PayCredits(int x, int y, double amount, BlockKind kind);

  // Block values are fractions of the planet HP; credits are paid whole and the fraction is
  // carried to the next block, so the wallet holds whole numbers (exact in its arithmetic) and a
  // cleared planet pays exactly the sum of its blocks. The carry (below one credit) is not saved.
  double carry_ = 0;

  std::int32_t gold_multiplier_;
  std::int32_t energy_per_block_;
  MiningGrid* grid_;
  CreditEconomy* credit_;
  EnergyEconomy* energy_;
  DeferEnergy defer_energy_;
  Connection subscription_;
};

}  // namespace orv::run

#include "game/mining/reward_router.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "game/mining/credit_multiplier_sources.h"
#include "game/mining/mining_grid.h"
#include "game/seams/loadout_hooks.h"
#include "game/seams/progression_hooks.h"
#include "game/seams/event_run_hooks.h"
#include "game/seams/supernova_hooks.h"
#include "game/state/economy.h"
#include "game/state/records.h"

namespace orv::run {

RewardRouter::RewardRouter(MiningGrid* grid, CreditEconomy* credit, EnergyEconomy* energy,
                           std::int32_t gold_multiplier, std::int32_t energy_per_block, DeferEnergy defer_energy)
    : gold_multiplier_(std::max(1, gold_multiplier)),
      energy_per_block_(std::max(1, energy_per_block)),
      grid_(grid),
      credit_(credit),
      energy_(energy),
      defer_energy_(std::move(defer_energy)) {
  if (grid_) {
    subscription_ = grid_->CellDestroyed.Connect(
        [this](int x, int y, double hp, BlockKind kind) { OnCellDestroyed(x, y, hp, kind); });
  }
  // The economy keeps the credit multiplier for the frame; a source that changes mid-frame must
  // reach the next payment.
  if (credit_) multiplier_sources_ = CreditMultiplierSources::Changed().Connect([this] { credit_->InvalidateMultiplier(); });
}

RewardRouter::~RewardRouter() { Detach(); }

void RewardRouter::Detach() {
  subscription_.Disconnect();
  multiplier_sources_.Disconnect();
  if (std::exchange(detached_, true)) return;
  ReleaseAllHeldEnergy();
  Detached.Emit();
}

std::int64_t RewardRouter::ReleaseHeldEnergy(std::int64_t units) {
  const std::int64_t n = std::clamp<std::int64_t>(units, 0, held_energy_);
  held_energy_ -= n;
  if (n > 0 && energy_) energy_->Award(n);
  return n;
}

BigDouble RewardRouter::CapitalBonus(const BigDouble& base) {
  return CapitalYieldSkill::ComputeBonusHandler ? CapitalYieldSkill::ComputeBonusHandler(base) : BigDouble::Zero();
}

std::int64_t RewardRouter::EnergyAmount(float s, float ep, std::int32_t per_block) {
  const float e = s * (ep * static_cast<float>(per_block));
  if (!(e >= 1)) return 1;  // below one, zero, negative or not a number
  constexpr float kMax = 9.2233715e18f;  // the largest float below 2^63
  if (e >= kMax) return std::numeric_limits<std::int64_t>::max();
  return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::nearbyint(e)));
}

void RewardRouter::OnCellDestroyed(int x, int y, double hp_awarded, BlockKind kind) {
  if (!(hp_awarded > 0)) return;  // NaN included
  const float s = SkillBuffs::SpecialBlockEffectMultiplier();
  const float proc = RevenueProcSkill::ConsumePendingProcMultiplier();
  const float gp = PrestigeEffects::GoldBlockValueMult();
  const float gs = EventRunHooks::GoldBlockValueMult();
  const float ep = PrestigeEffects::EnergyBlockValueMult();
  switch (kind) {
    case BlockKind::Energy: {
      const std::int64_t e = EnergyAmount(s, ep, energy_per_block_);
      // Held only where it can be paid later: without an economy nothing is paid either way.
      if (energy_ && defer_energy_ && defer_energy_(x, y, e)) held_energy_ += e;
      else if (energy_) energy_->Award(e);
      EnergyAwarded.Emit(x, y, e);
      return;
    }
    case BlockKind::Exotic: {
      PayCredits(x, y, hp_awarded * static_cast<double>(proc), BlockKind::Exotic);
      const std::int64_t shards = ExoticHooks::OnBlockDestroyed();
      ExoticAwarded.Emit(x, y, shards);
      return;
    }
    case BlockKind::Gold: {
      const float g = gp * gs;
      const double amount = hp_awarded * static_cast<double>(gold_multiplier_) * static_cast<double>(g) *
                            static_cast<double>(s) * static_cast<double>(proc);
      if (std::isfinite(amount)) {
        PayCredits(x, y, amount, BlockKind::Gold);
      } else {
        // Past the range of a double the product is taken in the big number.
        PayCredits(x, y,
                   BigDouble(hp_awarded) * BigDouble(static_cast<double>(gold_multiplier_)) *
                       BigDouble(static_cast<double>(g)) * BigDouble(static_cast<double>(s)) *
                       BigDouble(static_cast<double>(proc)),
                   BlockKind::Gold);
      }
      return;
    }
    default:
      PayCredits(x, y, hp_awarded * static_cast<double>(proc), kind);
      return;
  }
}

// Paid as the big number it is: nothing is floored or carried, so the wallet keeps the fraction.
// Within a double's range a product of doubles equals the product of their big numbers.
void RewardRouter::PayCredits(int x, int y, BigDouble amount, BlockKind kind) {
  amount = amount + CapitalBonus(amount);
  if (!credit_) return;
  const BigDouble paid = credit_->Award(amount);
  if (paid > BigDouble::Zero()) CreditAwarded.Emit(x, y, paid, kind);
}

}  // namespace orv::run

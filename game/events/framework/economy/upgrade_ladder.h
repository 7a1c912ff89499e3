#pragma once
// One upgrade bought level by level with an event currency: a floored geometric price, an
// optional level cap and an additive effect per level (1 + step x level).
#include <cstdint>

#include "engine/platform/bignum.h"

namespace orv::events {

struct UpgradeLadder {
  double BaseCost = 1;
  double CostGrowth = 1.2;
  double Step = 1;
  std::int32_t MaxLevel = 0;  // 0 or less: no cap

  // The price of the level after `level`: floor(base x growth ^ level) (a negative level counts as 0).
  BigDouble Cost(std::int32_t level) const;
  bool IsMaxed(std::int32_t level) const { return MaxLevel >= 1 && level >= MaxLevel; }
  // 1 + max(0, step) x level: the multiplier of an upgrade that adds a share per level.
  double Multiplier(std::int32_t level) const;
};

}  // namespace orv::events

#pragma once
// Currency earnings and spendings reported by the player state. The analytics layer installs its
// listeners; with none installed a report does nothing.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/hook.h"

namespace orv {

struct GameEvents {
  // (currency, amount, source, balance after)
  using EarnListener = std::function<void(const std::string&, std::int64_t, const std::string&, std::int64_t)>;
  // (currency, amount, sink, balance after, upgrade id, level after, resource id); an absent
  // upgrade or resource id is not sent, an empty one is.
  using SpendListener =
      std::function<void(const std::string&, std::int64_t, const std::string&, std::int64_t,
                         const std::optional<std::string>&, std::int32_t, const std::optional<std::string>&)>;
  static inline Hook<void(const std::string&, std::int64_t, const std::string&, std::int64_t)> OnEarn{
      "GameEvents::OnEarn"};
  static inline Hook<void(const std::string&, std::int64_t, const std::string&, std::int64_t,
                          const std::optional<std::string>&, std::int32_t, const std::optional<std::string>&)>
      OnSpend{"GameEvents::OnSpend"};

  static void EarnVirtualCurrency(const std::string& currency, std::int64_t amount, const std::string& source,
                                  std::int64_t balance_after) {
    if (OnEarn) OnEarn(currency, amount, source, balance_after);
  }
  static void SpendVirtualCurrency(const std::string& currency, std::int64_t amount, const std::string& sink,
                                   std::int64_t balance_after, const std::optional<std::string>& upgrade_id = std::nullopt,
                                   std::int32_t level_after = 0,
                                   const std::optional<std::string>& resource_id = std::nullopt) {
    if (OnSpend) OnSpend(currency, amount, sink, balance_after, upgrade_id, level_after, resource_id);
  }
};

}  // namespace orv

#pragma once
// The tab bar's tabs by id. The values are stored (which tabs were opened), so they never change.
#include <cstdint>

namespace orv::gameui {

enum class TabIds : std::int32_t { Mine = 0, Upgrades = 1, Shop = 2, Drones = 3, Inventory = 4, Prestige = 5 };
constexpr int kTabCount = 6;

}  // namespace orv::gameui

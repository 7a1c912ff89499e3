#pragma once
// A cell of the drone-mining shaft: x the column (0 at the left), y the row (0 at the surface,
// growing downward).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace orv::drones {

struct MiningCell {
  std::int32_t x = 0, y = 0;
  friend constexpr bool operator==(MiningCell, MiningCell) = default;
  constexpr MiningCell operator+(MiningCell o) const { return {x + o.x, y + o.y}; }
};

struct MiningCellHash {
  std::size_t operator()(MiningCell c) const noexcept {
    const std::uint64_t k = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(c.x)) << 32) |
                            static_cast<std::uint32_t>(c.y);
    return std::hash<std::uint64_t>{}(k * 0x9E3779B97F4A7C15ull);
  }
};

using MiningPath = std::vector<MiningCell>;

}  // namespace orv::drones

#pragma once
// What a cell of the run's grid holds. The numbers are stored in run saves and content files.
#include <cstdint>

namespace orv {

enum class BlockKind : std::uint8_t { Normal = 0, Explosive = 1, Energy = 2, Gold = 3, Exotic = 4 };

}  // namespace orv

#pragma once
// A count of reparentings anywhere in any scene. Lookups that walk up the parent chain every
// frame keep their answer until it moves on.
#include <cstdint>

namespace orv::detail {
inline std::uint64_t parent_epoch = 1;
}  // namespace orv::detail

// What the run's scenarios set up that their measurements repeat.
#pragma once

#include <cstdint>

namespace orv::run {

// The player owns the ten main-game weapon kinds at `level`, unlocked in their defined order, as
// buying and upgrading them would leave the records; the weapon list is told to rebuild.
void OwnMainGameKinds(std::int32_t level);

}  // namespace orv::run

#include "game/events/asteroid/asteroid_saved_keys.h"

#include "game/state/save_payload.h"

namespace orv {
namespace {

const SavedKeyRegistration kAsteroidKeys{{
    SavedKey{.key = AsteroidSavedKeys::kRecord, .slot = AsteroidSavedKeys::kSlot},
    SavedKey{.key = AsteroidSavedKeys::kField, .slot = AsteroidSavedKeys::kFieldSlot},
    SavedKey{.key = AsteroidSavedKeys::kCollectorSeen},
}};

}  // namespace
}  // namespace orv

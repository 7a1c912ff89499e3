#include "game/events/asteroid/asteroid_saved_keys.h"

#include "game/state/remote_config_keys.h"
#include "wire/save/save_payload.h"

namespace orv {
namespace {

const SavedKeyRegistration kAsteroidKeys{{
    SavedKey{.key = AsteroidSavedKeys::kRecord, .slot = AsteroidSavedKeys::kSlot},
    SavedKey{.key = AsteroidSavedKeys::kField, .slot = AsteroidSavedKeys::kFieldSlot},
    SavedKey{.key = AsteroidSavedKeys::kCollectorSeen},
}};

// The planets to clear before the mode opens, as the remote configuration sends them.
const RemoteKeyRegistration kUnlockKey{{"asteroid_event_planets_to_unlock", RemoteKeyType::Int, RemoteRead::Server, std::nullopt, 0, false,
                                           RemoteConfigKeys::kEventUnlockMax, "planets of the main run"}};

}  // namespace
}  // namespace orv

#include "game/events/gates/gates_saved_keys.h"

#include "game/state/remote_config_keys.h"
#include "wire/save/save_payload.h"

namespace orv {
namespace {

const SavedKeyRegistration kGatesKeys{{
    SavedKey{.key = GatesSavedKeys::kRecord, .slot = GatesSavedKeys::kSlot},
}};

// The planets to clear before the mode opens, as the remote configuration sends them.
const RemoteKeyRegistration kUnlockKey{{"gates_event_planets_to_unlock", RemoteKeyType::Int, RemoteRead::Server, "10", 0, false,
                                           RemoteConfigKeys::kEventUnlockMax, "planets of the main run"}};
// The event's numbers over its shipped configuration, as JSON text (the shape of its asset file).
const RemoteKeyRegistration kConfigKey{{GatesSavedKeys::kRemoteConfig, RemoteKeyType::Text, RemoteRead::Server, std::nullopt, 0, false,
                                           std::nullopt, "JSON text over the event's configuration"}};

}  // namespace
}  // namespace orv

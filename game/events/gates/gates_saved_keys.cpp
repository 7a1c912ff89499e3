#include "game/events/gates/gates_saved_keys.h"

#include "game/state/remote_config_keys.h"
#include "game/state/save_payload.h"

namespace orv {
namespace {

const SavedKeyRegistration kGatesKeys{{
    SavedKey{.key = GatesSavedKeys::kRecord, .slot = GatesSavedKeys::kSlot},
}};

// The planets to clear before the mode opens, as the remote configuration sends them.
const RemoteKeyRegistration kUnlockKey{{"gates_event_planets_to_unlock", RemoteKeyType::Int, RemoteRead::Server, "10", 0, false,
                                           RemoteConfigKeys::kEventUnlockMax, "planets of the main run"}};

}  // namespace
}  // namespace orv

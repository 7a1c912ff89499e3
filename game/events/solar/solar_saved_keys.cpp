#include "game/events/solar/solar_saved_keys.h"

#include "game/seams/event_run_boosts.h"
#include "game/state/remote_config_keys.h"
#include "wire/save/save_payload.h"

namespace orv {
namespace {

const SavedKeyRegistration kSolarKeys{{
    SavedKey{.key = SolarSavedKeys::kRecord, .slot = SolarSavedKeys::kSlot},
}};
const EventRunBoostSourceRegistration kSolarBoost{SolarSavedKeys::kRunBoostSource};

// The planets to clear before the mode opens, as the remote configuration sends them.
const RemoteKeyRegistration kUnlockKey{{"solar_event_planets_to_unlock", RemoteKeyType::Int, RemoteRead::Server, "10", 0, false,
                                           RemoteConfigKeys::kEventUnlockMax, "planets of the main run"}};

}  // namespace
}  // namespace orv

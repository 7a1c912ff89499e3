#include "game/events/terraform/terraform_saved_keys.h"

#include "game/state/remote_config_keys.h"
#include "wire/save/save_payload.h"

namespace orv {
namespace {

const SavedKeyRegistration kTerraformKeys{{
    SavedKey{.key = TerraformSavedKeys::kRecord, .slot = TerraformSavedKeys::kSlot},
}};

// The planets to clear before the mode opens, as the remote configuration sends them.
const RemoteKeyRegistration kUnlockKey{{"terraform_event_planets_to_unlock", RemoteKeyType::Int, RemoteRead::Server, std::nullopt, 0, false,
                                           RemoteConfigKeys::kEventUnlockMax, "planets of the main run"}};
// The event's numbers over its shipped configuration, as JSON text (the shape of its asset file).
const RemoteKeyRegistration kConfigKey{{TerraformSavedKeys::kRemoteConfig, RemoteKeyType::Text, RemoteRead::Server, std::nullopt, 0, false,
                                           std::nullopt, "JSON text over the event's configuration"}};

}  // namespace
}  // namespace orv

/*
 * Registers the drone-mining record's key and save slot through one namespace-scope object.
 */
#include "game/drones/drone_saved_keys.h"

#include "wire/save/save_payload.h"

namespace orv {
namespace {

const SavedKeyRegistration kDroneKeys{{
    SavedKey{.key = DroneSavedKeys::kMining, .slot = DroneSavedKeys::kMiningSlot},
}};

}  // namespace
}  // namespace orv

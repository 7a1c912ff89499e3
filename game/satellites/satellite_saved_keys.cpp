/*
 * Declares the satellites' saved record, with its key and slot, during static initialization.
 */
#include "game/satellites/satellite_saved_keys.h"

#include "wire/save/save_payload.h"

namespace orv {
namespace {

const SavedKeyRegistration kSatelliteKeys{{
    SavedKey{.key = SatelliteSavedKeys::kRecord, .slot = SatelliteSavedKeys::kSlot},
}};

}  // namespace
}  // namespace orv

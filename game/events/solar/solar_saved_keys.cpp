#include "game/events/solar/solar_saved_keys.h"

#include "game/state/save_payload.h"

namespace orv {
namespace {

const SavedKeyRegistration kSolarKeys{{
    SavedKey{.key = SolarSavedKeys::kRecord, .slot = SolarSavedKeys::kSlot},
}};

}  // namespace
}  // namespace orv

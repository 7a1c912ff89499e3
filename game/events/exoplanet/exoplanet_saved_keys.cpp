/*
 * Registers the event's record key and cloud slot with the save payload during static
 * initialisation.
 */
#include "game/events/exoplanet/exoplanet_saved_keys.h"

#include "game/state/save_payload.h"

namespace orv {
namespace {

const SavedKeyRegistration kExoplanetKeys{{
    SavedKey{.key = ExoplanetSavedKeys::kRecord, .slot = ExoplanetSavedKeys::kSlot},
}};

}  // namespace
}  // namespace orv

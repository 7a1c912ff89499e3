/*
 * Registers the Dyson record's key with its save slot during static initialisation.
 */
#include "game/events/dyson/dyson_saved_keys.h"

#include "game/state/save_payload.h"

namespace orv {
namespace {

const SavedKeyRegistration kDysonKeys{{
    SavedKey{.key = DysonSavedKeys::kRecord, .slot = DysonSavedKeys::kSlot},
}};

}  // namespace
}  // namespace orv

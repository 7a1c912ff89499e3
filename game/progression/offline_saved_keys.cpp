/*
 * Registers the pending offline grant's key through a namespace-scope object's constructor.
 */
#include "game/progression/offline_saved_keys.h"

#include "wire/save/save_payload.h"

namespace orv {
namespace {

const SavedKeyRegistration kOfflineKeys{{
    SavedKey{.key = OfflineSavedKeys::kPending},
}};

}  // namespace
}  // namespace orv

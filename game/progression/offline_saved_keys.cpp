#include "game/progression/offline_saved_keys.h"

#include "game/state/save_payload.h"

namespace orv {
namespace {

const SavedKeyRegistration kOfflineKeys{{
    SavedKey{.key = OfflineSavedKeys::kPending},
}};

}  // namespace
}  // namespace orv

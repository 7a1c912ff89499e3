/*
 * Lists the local user record's two keys in one static SavedKeyRegistration object.
 */
#include "game/online/online_saved_keys.h"

#include "wire/save/save_payload.h"

namespace orv {
namespace {

const SavedKeyRegistration kOnlineKeys{{
    SavedKey{.key = OnlineSavedKeys::kUser},
    SavedKey{.key = OnlineSavedKeys::kUserHash},
}};

}  // namespace
}  // namespace orv

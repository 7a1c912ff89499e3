/*
 * A namespace-scope object registers the run's two saved keys; only the run state names a slot.
 */
#include "game/mining/run_saved_keys.h"

#include "wire/save/save_payload.h"

namespace orv {
namespace {

const SavedKeyRegistration kRunKeys{{
    SavedKey{.key = RunSavedKeys::kRunState, .slot = RunSavedKeys::kRunStateSlot},
    SavedKey{.key = RunSavedKeys::kOwedCompletion},
}};

}  // namespace
}  // namespace orv

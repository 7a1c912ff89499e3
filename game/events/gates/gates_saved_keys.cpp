#include "game/events/gates/gates_saved_keys.h"

#include "game/state/save_payload.h"

namespace orv {
namespace {

const SavedKeyRegistration kGatesKeys{{
    SavedKey{.key = GatesSavedKeys::kRecord, .slot = GatesSavedKeys::kSlot},
}};

}  // namespace
}  // namespace orv

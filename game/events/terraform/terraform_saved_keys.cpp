#include "game/events/terraform/terraform_saved_keys.h"

#include "game/state/save_payload.h"

namespace orv {
namespace {

const SavedKeyRegistration kTerraformKeys{{
    SavedKey{.key = TerraformSavedKeys::kRecord, .slot = TerraformSavedKeys::kSlot},
}};

}  // namespace
}  // namespace orv

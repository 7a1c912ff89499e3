/*
 * Builds one registration object at static initialisation, listing the shell's four save keys with
 * other SavedKey fields at their defaults.
 */
#include "game/shell/shell_saved_keys.h"

#include "wire/save/save_payload.h"

namespace orv {
namespace {

const SavedKeyRegistration kShellKeys{{
    SavedKey{.key = ShellSavedKeys::kSettings},
    SavedKey{.key = ShellSavedKeys::kStandInStoreLedger},
    SavedKey{.key = ShellSavedKeys::kAnalyticsQueue},
    SavedKey{.key = ShellSavedKeys::kConfirmedClock},
}};

}  // namespace
}  // namespace orv

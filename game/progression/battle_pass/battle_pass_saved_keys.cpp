/*
 * A constant built during static initialisation carries the battle pass's record key and slot into
 * registration.
 */
#include "game/progression/battle_pass/battle_pass_saved_keys.h"

#include "wire/save/save_payload.h"

namespace orv {
namespace {

const SavedKeyRegistration kBattlePassKeys{{
    SavedKey{.key = BattlePassSavedKeys::kRecord, .slot = BattlePassSavedKeys::kSlot},
}};

}  // namespace
}  // namespace orv

/*
 * Constructing this namespace-scope constant registers the free chest date with its slot and daily
 * rule.
 */
#include "game/items/item_saved_keys.h"

#include "wire/save/save_payload.h"

namespace orv {
namespace {

const SavedKeyRegistration kItemKeys{{
    SavedKey{.key = ItemSavedKeys::kFreeChestDate, .slot = ItemSavedKeys::kFreeChestDateSlot,
     .daily = DailyRule::kKeepTodaysDate},
}};

}  // namespace
}  // namespace orv

/*
 * Registers the quest record as a saved key and sends its merge through QuestMergeHooks, so the
 * save code needs no link to the quest system.
 */
#include "game/progression/quests/quest_saved_keys.h"

#include "game/seams/progression_hooks.h"
#include "wire/save/save_payload.h"

namespace orv {
namespace {

const SavedKeyRegistration kQuestKeys{{
    SavedKey{.key = QuestSavedKeys::kRecord,
     .slot = QuestSavedKeys::kSlot,
     .merge = [](const std::string& incoming, const std::string& local, const std::string& today) {
       return QuestMergeHooks::MergeTodayClaims(incoming, local, today);
     }},
}};

}  // namespace
}  // namespace orv

// The daily quests' entry of the gameplay scene's feature list: the quest system's hooks, the
// remote switches and the quest popup's template (the HUD's button comes with "hud-buttons").
#include "game/features/gameplay_features.h"
#include "game/progression/quests/daily_quest_popup.h"

namespace orv::progression {
namespace {

ORV_GAMEPLAY_FEATURE(Quests) {
  return {.name = "quests",
          .after = {"hud", "rating"},
          .install = [](features::GameplayParts& parts) { InstallQuestScreens(parts.hud, parts.remote_values); }};
}

}  // namespace
}  // namespace orv::progression

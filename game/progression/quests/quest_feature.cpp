// The daily quests' entry of the gameplay scene's feature list: the quest system's hooks, the
// remote switches and the quest popup's template (the HUD's button comes with "hud-buttons").
#include <memory>

#include "game/features/gameplay_features.h"
#include "game/progression/quests/daily_quest_popup.h"

namespace orv::progression {
namespace {

ORV_GAMEPLAY_FEATURE(Quests) {
  auto held = std::make_shared<HookHandles>();
  return {.name = "quests",
          .after = {"hud", "rating"},
          .install =
              [held](features::GameplayParts& parts) {
                if (parts.popups) *held += InstallQuestPopups(*parts.popups);
                InstallQuestScreens(parts.hud, parts.remote_values);
              },
          .teardown = [held] { held->Clear(); }};
}

}  // namespace
}  // namespace orv::progression

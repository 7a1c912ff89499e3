// The daily quests' entry of the gameplay scene's feature list: the quest system's hooks, the
// remote switches, the quest popup's template and the HUD's quest button.
#include <memory>

#include "game/features/gameplay_features.h"
#include "game/progression/quests/daily_quest_popup.h"

namespace orv::progression {
namespace {

ORV_GAMEPLAY_FEATURE(Quests) {
  auto held = std::make_shared<HookHandles>();
  return {.name = "quests",
          .after = {"hud", "rating", "onboarding-offline"},
          .install =
              [held](features::GameplayParts& parts) {
                if (parts.popups) *held += InstallQuestPopups(*parts.popups);
                InstallQuestScreens(parts.hud, parts.remote_values);
                *held += PlaceQuestButton(parts.hud);
              },
          .teardown = [held] { held->Clear(); }};
}

}  // namespace
}  // namespace orv::progression

// The prestige screens' entry of the gameplay scene's feature list: the Prestige tab's page goes
// into the tabs before the HUD is built.
#include "game/features/gameplay_features.h"
#include "game/progression/views/prestige_page.h"
#include "game/ui/hud/tab_bar_ui.h"

namespace orv::progression {
namespace {

ORV_GAMEPLAY_FEATURE(PrestigeScreens) {
  return {.name = "prestige-screens", .install = [](features::GameplayParts& parts) {
            if (parts.tabs) InstallPrestigeScreens(*parts.tabs);
          }};
}

}  // namespace
}  // namespace orv::progression

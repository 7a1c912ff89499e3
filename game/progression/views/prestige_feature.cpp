// The prestige screens' entry of the gameplay scene's feature list: the Prestige tab's page goes
// into the tabs before the HUD is built, and the prestige packs of the store are granted here.
#include <memory>

#include "game/features/gameplay_features.h"
#include "game/progression/prestige_system.h"
#include "game/progression/views/prestige_page.h"
#include "game/ui/hud/tab_bar_ui.h"

namespace orv::progression {
namespace {

ORV_GAMEPLAY_FEATURE(PrestigeScreens) {
  auto grants = std::make_shared<HookHandles>();
  auto popups = std::make_shared<HookHandles>();
  return {.name = "prestige-screens",
          .install =
              [grants, popups](features::GameplayParts& parts) {
                if (parts.popups) *popups = InstallPrestigePopups(*parts.popups);
                if (parts.tabs) InstallPrestigeScreens(*parts.tabs);
                *grants = PrestigeSystem::InstallProductGrants();
              },
          .teardown =
              [grants, popups] {
                grants->Clear();
                popups->Clear();
              }};
}

}  // namespace
}  // namespace orv::progression

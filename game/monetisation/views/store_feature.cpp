// The shop's entry of the gameplay scene's feature list: the Shop tab's page goes into the tabs
// before the HUD is built.
#include "game/features/gameplay_features.h"
#include "game/monetisation/views/store_tab_page.h"

namespace orv::monetisation {
namespace {

ORV_GAMEPLAY_FEATURE(StoreScreens) {
  return {.name = "store-screens", .install = [](features::GameplayParts& parts) {
            if (parts.tabs) InstallStoreScreens(*parts.tabs);
          }};
}

}  // namespace
}  // namespace orv::monetisation

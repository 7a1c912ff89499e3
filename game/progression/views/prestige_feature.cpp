// The prestige screens' entry of the gameplay scene's feature list: the Prestige tab's page goes
// into the tabs before the HUD is built, and the prestige packs of the store are granted here.
#include <memory>

#include "game/features/gameplay_features.h"
#include "game/progression/prestige_system.h"
#include "game/progression/views/prestige_page.h"
#include "game/mining/sector_progress.h"
#include "game/state/player_data.h"
#include "game/hud/hud_tabs.h"
#include "game/hud/tab_bar_ui.h"

namespace orv::progression {
namespace {

// The prestige tab's badge: a prestige is possible and the tab was not visited since it became so.
bool PrestigeBadgeWanted() { return PrestigeSystem::CanPrestige() && !PlayerData::PrestigeBadgeDismissed(); }

ORV_GAMEPLAY_FEATURE(PrestigeScreens) {
  auto grants = std::make_shared<HookHandles>();
  auto popups = std::make_shared<HookHandles>();
  auto badge = std::make_shared<HookHandles>();
  auto galaxy = std::make_shared<ScopedConnection>();
  return {.name = "prestige-screens",
          .install =
              [grants, popups, badge, galaxy](features::GameplayParts& parts) {
                if (parts.popups) *popups = InstallPrestigePopups(*parts.popups);
                if (parts.tabs) InstallPrestigeScreens(*parts.tabs);
                *grants = PrestigeSystem::InstallProductGrants();
                *badge += gameui::HudTabs::Badge(gameui::TabIds::Prestige, {.shown = &PrestigeBadgeWanted, .opened = [] {
                  if (PrestigeBadgeWanted()) PlayerData::SetPrestigeBadgeDismissed();
                }});
                *galaxy = run::SectorProgress::GalaxyChanged().Connect([] { gameui::HudTabs::Changed(); });
              },
          .teardown =
              [grants, popups, badge, galaxy] {
                galaxy->Disconnect();
                badge->Clear();
                grants->Clear();
                popups->Clear();
              }};
}

}  // namespace
}  // namespace orv::progression

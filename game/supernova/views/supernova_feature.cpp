// The supernova layer's entry of the gameplay scene's feature list: its rules answer the prestige
// reset, the weapon meta-upgrades, the prestige page's sub-tab and the HUD's badge; its popups join
// the factory; every run build re-reads the effects.
#include "engine/render/icon_sheet.h"
#include "game/features/gameplay_features.h"
#include "game/progression/views/prestige_page.h"
#include "game/state/player_data.h"
#include "game/supernova/supernova_effects.h"
#include "game/supernova/supernova_system.h"
#include "game/supernova/supernova_ui.h"
#include "game/supernova/views/supernova_info_popup.h"
#include "game/supernova/views/supernova_view.h"
#include "game/supernova/views/supernova_weapon_upgrade_popup.h"
#include "game/supernova/views/supernova_weapons_popup.h"
#include "game/hud/gameplay_ui.h"

namespace orv::supernova {
namespace {

using progression::PrestigePageHooks;

// The configuration the game ships: the built-in tuning with the dark-matter glyph of the icon set.
const SupernovaConfig& ShippedConfig() {
  static const SupernovaConfig cfg = [] {
    SupernovaConfig c;
    c.DarkMatterSpriteIndex = kIconDarkMatter;
    return c;
  }();
  return cfg;
}

HookHandles& Held() {
  static HookHandles held;
  return held;
}

// The grants of the products the supernova sells, held while the scene can grant them.
HookHandles& Grants() {
  static HookHandles grants;
  return grants;
}

ORV_GAMEPLAY_FEATURE(Supernova) {
  return {.name = "supernova",
          .after = {"prestige-screens"},
          .install =
              [](features::GameplayParts& parts) {
                if (!SupernovaSystem::Config) SupernovaSystem::Config = &ShippedConfig();
                SupernovaSystem::Install();
                SupernovaEffects::SetSuspended(false);
                InstallScreenReaders();
                Grants() = SupernovaSystem::InstallProductGrants();
                auto& held = Held();
                held.Clear();
                if (parts.shell.show_everything)
                  held += SupernovaSystem::ShowEverything.Install(parts.shell.show_everything);
                held += PrestigePageHooks::SupernovaEnabled.Install([] { return SupernovaSystem::Enabled(); });
                held += PrestigePageHooks::SupernovaUnlocked.Install([] { return SupernovaSystem::IsUnlocked(); });
                held += PrestigePageHooks::SupernovaHasUnseenUnlock.Install([] { return SupernovaSystem::HasUnseenUnlock(); });
                held += PrestigePageHooks::SupernovaMarkSeen.Install([] { SupernovaSystem::MarkSeen(); });
                held += PrestigePageHooks::SupernovaUnlockGalaxy.Install([] { return SupernovaSystem::UnlockGalaxy(); });
                held += PrestigePageHooks::BuildSupernovaView.Install(
                    [](GameObject* root, float list_top) { SupernovaView::Build(root, list_top); });
                held += gameui::HudTabs::Badge(gameui::TabIds::Prestige, {.shown = [] { return SupernovaSystem::HasUnseenUnlock(); }});
                held += ScopedConnection(SupernovaSystem::EnabledChanged.Connect([] { PrestigePageHooks::SupernovaEnabledChanged.Emit(); }));
                if (auto* popups = parts.popups) {
                  held += popups->Install(SupernovaInfoPopup::Kind, SupernovaInfoPopup::MakeTemplate());
                  held += popups->Install(SupernovaWeaponsPopup::Kind, SupernovaWeaponsPopup::MakeTemplate());
                  held += popups->Install(SupernovaWeaponUpgradePopup::Kind, SupernovaWeaponUpgradePopup::MakeTemplate());
                }
              },
          .on_build = [](run::PlanetRenderer*) { SupernovaEffects::Invalidate(); },
          .teardown =
              [] {
                Held().Clear();
                Grants().Clear();
                SupernovaEffects::SetSuspended(false);
              }};
}

}  // namespace
}  // namespace orv::supernova

// The exotic weapon's entry of the gameplay scene's feature list: the shipped tuning assigned, its
// rules installed behind the exotic hooks (seeding, shards, unlocks, the weapon bake), the remote
// switch applied at every run build, and the planet's exotic look and the mined-shard report tied
// to each built planet; its popups join the factory and its button the HUD's icon column. The
// store's exotic products are granted by the purchase's grant (ProductGrants).
#include "game/features/gameplay_features.h"
#include "game/localization/localization.h"
#include "game/run/fx/block_break_fx.h"
#include "game/mining/sector_progress.h"
#include "game/run/views/planet_renderer.h"
#include "game/state/remote_gameplay_overrides.h"
#include "game/supernova/exotic/exotic_system.h"
#include "game/supernova/exotic/views/exotic_button.h"
#include "game/supernova/exotic/views/exotic_calendar_popup.h"
#include "game/supernova/exotic/views/exotic_evolution_popup.h"
#include "game/supernova/exotic/views/exotic_weapons_popup.h"
#include "game/features/gameplay_parts.h"
#include "game/hud/gameplay_ui.h"
#include "game/hud/icons_ui.h"

namespace orv::exotic {
namespace {

const ExoticConfig& ShippedConfig() {
  static const ExoticConfig cfg = LoadExoticConfig(Loc::AssetDir());
  return cfg;
}

HookHandles& Held() {
  static HookHandles held;
  return held;
}

// The grants of the products the exotic event sells, held while the scene can grant them.
HookHandles& Grants() {
  static HookHandles grants;
  return grants;
}

ScopedConnection& PlanetLink() {
  static ScopedConnection link;
  return link;
}

ORV_GAMEPLAY_FEATURE(Exotic) {
  return {.name = "exotic",
          .after = {"hud-buttons"},
          .install =
              [](features::GameplayParts& parts) {
                if (!ExoticSystem::Config) ExoticSystem::Config = &ShippedConfig();
                ExoticSystem::Install();
                ExoticSystem::ApplyRemoteOverrides(RemoteGameplayOverrides::Values().ExoticEnabled);
                Grants() = ExoticSystem::InstallProductGrants();
                auto& held = Held();
                held.Clear();
                if (parts.shell.show_everything)
                  held += ExoticSystem::ShowEverything.Install(parts.shell.show_everything);
                held += run::BlockBreakFx::ExoticBlockIdleColor.Install([] { return ExoticSystem::Cfg().BlockIdleColor; });
                if (auto* popups = parts.popups) {
                  held += popups->Install(ExoticWeaponsPopup::Kind, ExoticWeaponsPopup::MakeTemplate());
                  held += popups->Install(ExoticEvolutionPopup::Kind, ExoticEvolutionPopup::MakeTemplate());
                  held += popups->Install(ExoticCalendarPopup::Kind, ExoticCalendarPopup::MakeTemplate());
                }
                // Polled too: the week's weapon changes with the date alone.
                held += gameui::HudIcons::Register(
                    kExoticIconSlot, {.visible = [] { return ExoticSystem::Enabled() && ExoticSystem::IsUnlocked(); },
                                      .polled = true});
                for (Signal<>* s : {&ExoticSystem::Changed, &run::SectorProgress::GalaxyChanged()})
                  held += ScopedConnection(s->Connect([] { gameui::HudIcons::Changed(kExoticIconSlot); }));
                if (parts.hud && parts.hud->Icons)
                  parts.hud->Icons->SetButton(kExoticIconSlot, ExoticButtonUI::Build());
              },
          .on_build =
              [](run::PlanetRenderer* planet) {
                ExoticSystem::ApplyRemoteOverrides(RemoteGameplayOverrides::Values().ExoticEnabled);
                if (!planet) return;
                planet->ExoticColor = ExoticSystem::Cfg().BlockColor;
                planet->ExoticHitFlash = ExoticSystem::Cfg().BlockHitFlash;
                // The shards mined on a planet are reported once it is cleared.
                if (run::MiningGrid* grid = planet->Grid())
                  PlanetLink() = ScopedConnection(grid->AllCleared.Connect([] { ExoticSystem::FlushMinedShardsAnalytics(); }));
              },
          .teardown =
              [] {
                ExoticSystem::FlushMinedShardsAnalytics();
                PlanetLink() = ScopedConnection();
                Held().Clear();
                Grants().Clear();
              }};
}

}  // namespace
}  // namespace orv::exotic

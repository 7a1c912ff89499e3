// The skills' entries of the gameplay scene's feature list: the skills page in the tabs before the
// HUD is built, then the run's skill hooks and the HUD's skill bar.
#include "game/features/gameplay_features.h"
#include "game/localization/localization.h"
#include "game/run/sector_progress.h"
#include "game/skills/ship_skills.h"
#include "game/run/views/planet_mining_setup.h"
#include "game/run/views/ship_view.h"
#include "game/skills/views/skill_aura_view.h"
#include "game/skills/views/skill_bar_ui.h"
#include "game/skills/views/skills_page.h"
#include "game/ui/hud/gameplay_ui.h"

namespace orv::skills {
namespace {

ORV_GAMEPLAY_FEATURE(SkillsScreens) {
  return {.name = "skills-screens", .install = [](features::GameplayParts& parts) {
            if (parts.tabs) InstallSkillsScreens(*parts.tabs);
          }};
}

ORV_GAMEPLAY_FEATURE(Skills) {
  return {.name = "skills",
          .after = {"hud"},
          .install =
              [](features::GameplayParts& parts) {
                ShipSkills::Install(Loc::AssetDir());
                SkillBarUI::SkillsRevealed = [] {
                  return !gameui::HudHooks::IsSkillsFeatureRevealed || gameui::HudHooks::IsSkillsFeatureRevealed();
                };
                SkillBarUI::CurrentSector = [] { return run::SectorProgress::Current(); };
                gameui::GameplayUI* hud = parts.hud;
                if (!hud) return;
                SkillBarUI* bar = BuildSkillBar(hud->transform(), 148 + 8);
                Ref<gameui::GameplayUI> ref(hud);
                // Hidden under pages and away from the own planet (the event modes run without skills).
                bar->Covered = [ref] {
                  return (ref && ref->IsMainPageHidden()) || gameui::GameplayUI::IsAwayFromOwnPlanet();
                };
                bar->Init([ref] {
                  if (ref) ref->OpenSkillsScreen();
                });
                hud->OnboardingSkillStrip = bar->gameObject();
              },
          // Each build makes a new ship object; its auras go with it.
          .on_build =
              [](run::PlanetRenderer*) {
                run::PlanetMiningSetup* d = run::PlanetMiningSetup::Instance;
                if (d && d->Ship()) SkillAuraView::On(d->Ship()->gameObject());
              },
          .teardown = [] {
            SkillBarUI::SkillsRevealed = nullptr;
            SkillBarUI::CurrentSector = nullptr;
          }};
}

}  // namespace
}  // namespace orv::skills

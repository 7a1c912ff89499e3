// The skills' entries of the gameplay scene's feature list: the skills page in the tabs before the
// HUD is built, then the run's skill hooks and the HUD's skill bar.
#include "game/analytics/analytics_events.h"
#include "game/features/gameplay_features.h"
#include "game/localization/localization.h"
#include "game/progression/onboarding/onboarding_controller.h"
#include "game/progression/quests/quest_tracker.h"
#include "game/mining/sector_progress.h"
#include "game/skills/ship_skills.h"
#include "game/run/views/planet_mining_setup.h"
#include "game/run/views/ship_view.h"
#include "game/run/fx/floating_text_manager.h"
#include "game/skills/active_skills.h"
#include "game/skills/views/skill_aura_fx.h"
#include "game/skills/views/skill_event_fx.h"
#include "game/skills/views/skill_indicator_view.h"
#include "game/skills/views/skill_bar_ui.h"
#include "game/skills/views/skill_claim_ui.h"
#include "game/skills/views/skills_view_hooks.h"
#include "game/ui/game_popup_controller.h"
#include "game/skills/views/skills_page.h"
#include "game/hud/gameplay_ui.h"

namespace orv::skills {
namespace {

using progression::OnboardingController;

// The skill screens' questions to onboarding, quests and the popup service.
void InstallViewHooks(HookHandles& h, std::vector<Connection>& links) {
  using H = SkillsViewHooks;
  h += H::IsFreeRollAvailable.Install([] { return OnboardingController::IsFreeSummonAvailable(); });
  h += H::FreeRollUsed.Install([] { OnboardingController::MarkFreeSummonUsed(); });
  h += H::ShouldPointRoll.Install([] { return OnboardingController::ShouldPointSkillsBuy(); });
  h += H::ShouldPointEquipBest.Install([] { return OnboardingController::ShouldPointSkillsEquipBest(); });
  h += H::ShouldPointActivate.Install([] { return OnboardingController::ShouldPointSkillActivate(); });
  h += H::SkillBought.Install([] { progression::QuestTracker::ReportSkillBought(); });
  h += H::PageClosed.Install([] { OnboardingController::NotifySkillsPageClosed(); });
  h += H::ShowWarning.Install([](const std::string& text) {
    if (auto* popups = gameui::GamePopupController::Instance()) popups->ShowWarning(text);
  });
  h += H::CurrencyShort.Install([](const std::string& currency, const std::string& sink, std::int64_t cost,
                                   std::int64_t balance) { AnalyticsEvents::CurrencyShort(currency, sink, cost, balance); });
  links.push_back(OnboardingController::Changed.Connect([] { H::OnboardingChanged.Emit(); }));
}

ORV_GAMEPLAY_FEATURE(SkillsScreens) {
  return {.name = "skills-screens", .install = [](features::GameplayParts& parts) {
            if (parts.tabs) InstallSkillsScreens(*parts.tabs);
          }};
}

ORV_GAMEPLAY_FEATURE(Skills) {
  auto held = std::make_shared<HookHandles>();
  auto links = std::make_shared<std::vector<Connection>>();
  auto proc_text = std::make_shared<ScopedConnection>();
  return {.name = "skills",
          .after = {"hud"},
          .install =
              [held, links](features::GameplayParts& parts) {
                ShipSkills::Install(Loc::AssetDir());
                InstallViewHooks(*held, *links);
                *held += SkillBarUI::SkillsRevealed.Install([] { return OnboardingController::IsSkillsFeatureRevealed(); });
                // The inventory tab leads to the skills page until a skill is equipped.
                *held += gameui::HudTabs::Pointer(gameui::TabIds::Inventory, [] { return OnboardingController::ShouldPointSkillsTab(); });
                *held += SkillBarUI::CurrentSector.Install([] { return run::SectorProgress::Current(); });
                *held += SkillIndicatorView::Readable.Install([](float points) {
                  const run::FloatingTextManager* t = run::FloatingTextManager::Instance;
                  return t ? t->Readable(points, t->Config().MinRewardPixels) : points;
                });
                gameui::GameplayUI* hud = parts.hud;
                if (!hud) return;
                SkillBarUI* bar = BuildSkillBar(hud->transform(), 148 + 8);
                Ref<gameui::GameplayUI> ref(hud);
                // Hidden while a page, a reveal or a popup covers the run, with the weapon list, and away
                // from the own planet (the event modes run without skills): drawn over a page it would
                // take the taps meant for the page's bottom buttons.
                bar->Covered = [ref] {
                  if (!ref || ref->IsMainPageHidden() || gameui::GameplayUI::IsAwayFromOwnPlanet()) return true;
                  if (gameui::GameplayUI::IsMainScreenCovered()) return true;
                  const gameui::GamePopupController* popups = gameui::GamePopupController::Instance();
                  return popups && popups->IsPopupShowing();
                };
                bar->Init([] {
                  if (SkillsViewHooks::OpenSkillsPage) SkillsViewHooks::OpenSkillsPage();
                });
                hud->BottomStrip = bar->gameObject();
                *held += gameui::HudTabs::RevealObject(hud->BottomStrip, [] { return OnboardingController::IsSkillsFeatureRevealed(); });
                // The roll's reveal, reused for every roll, over the HUD.
                SkillClaimUI* claim = BuildSkillClaimUI(hud->transform());
                hud->RevealPanels.push_back(Ref<GameObject>(claim->gameObject()));
                *held += SkillsViewHooks::ShowClaim.Install([ref = Ref<SkillClaimUI>(claim)](SkillKind kind) {
                  if (SkillClaimUI* c = ref.get()) c->Open(kind);
                });
              },
          // Each build makes a new ship object; its auras go with it.
          .on_build =
              [proc_text](run::PlanetRenderer*) {
                // Every build, the solar event's too (it builds no skills but the page stays open).
                SkillsContent::Shipped(Loc::AssetDir()).ApplyRollPrice();
                run::PlanetMiningSetup* d = run::PlanetMiningSetup::Instance;
                if (d && d->Ship()) {
                  GameObject* ship = d->Ship()->gameObject();
                  SkillAuraFx::On(ship, &d->Ship()->Logic());
                  SkillIndicatorView::On(ship, &d->Ship()->Logic());
                  SkillEventFx::On(ship);
                }
                // The proc's multiplier as a floating text at its block; the registry's reset
                // drops proc listeners, so each build listens again.
                *proc_text = ActiveSkills::RevenueProc.Connect([](Vec2 p, float m) {
                  if (run::FloatingTextManager* t = run::FloatingTextManager::Instance) t->OnRevenueProc({p.x, p.y, 0}, m);
                });
              },
          .teardown = [held, links, proc_text] {
            proc_text->Disconnect();
            held->Clear();
            for (auto& c : *links) c.Disconnect();
            links->clear();
          }};
}

}  // namespace
}  // namespace orv::skills

#include "game/shell/hud_feature_buttons.h"

#include "game/progression/battle_pass/battle_pass_system.h"
#include "game/progression/battle_pass/pass_ladder_view.h"
#include "game/progression/onboarding/onboarding_flow.h"
#include "game/progression/quests/quest_views.h"
#include "game/ui/hud/feature_buttons.h"
#include "game/ui/hud/gameplay_ui.h"

namespace orv {

void PlaceHudFeatureButtons(gameui::GameplayUI* hud) {
  using gameui::IconsHooks;
  using gameui::IconSlot;
  using progression::OnboardingController;
  if (!hud || !hud->Icons) return;
  gameui::IconsUI* column = hud->Icons.get();

  IconsHooks::BattlePassEnabled = [] { return progression::BattlePassSystem::Enabled(); };
  IconsHooks::BattlePassButtonVisible = [] { return OnboardingController::IsBattlePassButtonVisible(); };
  IconsHooks::TournamentButtonVisible = [] { return OnboardingController::IsTournamentButtonVisible(); };
  // The column refreshes its onboarding-gated buttons on this relay; bound to the column's life.
  OnboardingController::Changed.Connect(column, [] { IconsHooks::OnboardingChanged.Emit(); });

  if (auto* quests = progression::BuildDailyQuestButton(column->transform())) {
    column->SetButton(IconSlot::DailyQuest, quests->gameObject());
    // The quest button is the scene's: onboarding, not the column, decides when it shows.
    hud->OnboardingQuestButton = Ref<GameObject>(quests->gameObject());
  }
  if (auto* pass = progression::BuildBattlePassButton(column->transform()))
    column->SetButton(IconSlot::BattlePass, pass->gameObject());
  hud->ApplyOnboarding();
}

}  // namespace orv

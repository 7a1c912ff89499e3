// The quest button in the HUD's icon column, shown once onboarding reveals the quests.
#include "game/progression/onboarding/onboarding_controller.h"
#include "game/progression/quests/daily_quest_popup.h"
#include "game/hud/gameplay_ui.h"
#include "game/hud/hud_icons.h"
#include "game/hud/hud_tabs.h"
#include "game/hud/icons_ui.h"

namespace orv::progression {

HookHandles PlaceQuestButton(gameui::GameplayUI* hud) {
  HookHandles held;
  gameui::IconsUI* column = hud ? hud->Icons.get() : nullptr;
  if (!column) return held;
  // Onboarding, not the column, decides when the button shows: the slot's entry leaves it alone.
  HookHandle slot = gameui::HudIcons::Register(kQuestIconSlot, {});
  if (!slot.connected()) return held;
  held += std::move(slot);
  DailyQuestButtonUI* button = BuildDailyQuestButton(column->transform());
  if (!button) return held;
  column->SetButton(kQuestIconSlot, button->gameObject());
  held += gameui::HudTabs::RevealObject(Ref<GameObject>(button->gameObject()), [] { return OnboardingController::IsQuestButtonVisible(); });
  OnboardingController::Changed.Connect(button, [] { gameui::HudTabs::Changed(); });
  hud->ApplyOnboarding();
  return held;
}

}  // namespace orv::progression

// The battle pass button in the HUD's icon column: shown while the pass has a ladder, once
// onboarding reveals it.
#include "game/progression/battle_pass/battle_pass_popup.h"
#include "game/progression/battle_pass/battle_pass_system.h"
#include "game/progression/onboarding/onboarding_controller.h"
#include "game/hud/gameplay_ui.h"
#include "game/hud/hud_icons.h"
#include "game/hud/icons_ui.h"

namespace orv::progression {

HookHandles PlaceBattlePassButton(gameui::GameplayUI* hud) {
  HookHandles held;
  gameui::IconsUI* column = hud ? hud->Icons.get() : nullptr;
  if (!column) return held;
  HookHandle slot = gameui::HudIcons::Register(kBattlePassIconSlot, {.visible = [] { return BattlePassSystem::Enabled(); }});
  if (!slot.connected()) return held;
  held += std::move(slot);
  held += gameui::HudIcons::Reveal(kBattlePassIconSlot, [] { return OnboardingController::IsBattlePassButtonVisible(); });
  BattlePassButtonUI* button = BuildBattlePassButton(column->transform());
  if (!button) return held;
  column->SetButton(kBattlePassIconSlot, button->gameObject());
  OnboardingController::Changed.Connect(button, [] { gameui::HudIcons::Changed(kBattlePassIconSlot); });
  return held;
}

}  // namespace orv::progression

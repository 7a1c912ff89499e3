#pragma once
// Joins features that do not know each other: onboarding's gate on the tournament's button in the
// HUD's icon column, onboarding's answers to the prestige screens, the rewarded ads of the popups, and the HUD's
// credit hold over an offline claim. Entries of the gameplay scene's feature list call them once
// the HUD is built ("hud-buttons", "feature-seams").
// The features sit below the shell: what they take from it is handed over here.
#include "game/progression/onboarding/onboarding_install.h"
#include "engine/core/hook.h"

namespace orv::gameui {
class GameplayUI;
}

namespace orv {

// The tournament's column button waits for onboarding, and the column asks its reveals again on
// every onboarding change.
void GateHudColumnButtons(gameui::GameplayUI* hud);
// The seams' hooks are the caller's to hold; dropping them takes the seams out.
[[nodiscard]] HookHandles WireFeatureSeams(gameui::GameplayUI* hud);
// The shell's switches and time service as onboarding and the offline earnings ask for them.
progression::OnboardingShellServices OnboardingServices();

}  // namespace orv

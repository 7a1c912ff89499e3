#pragma once
// Joins features that do not know each other: the features' buttons in the HUD's icon column,
// onboarding's answers to the prestige screens, the rewarded ads of the popups, and the HUD's
// credit hold over an offline claim. The gameplay scene calls both once it has built its HUD.
// The features sit below the shell: what they take from it is handed over here.
#include "game/progression/onboarding/onboarding_install.h"

namespace orv::gameui {
class GameplayUI;
}

namespace orv {

void PlaceHudFeatureButtons(gameui::GameplayUI* hud);
void WireFeatureSeams(gameui::GameplayUI* hud);
// The shell's switches and time service as onboarding and the offline earnings ask for them.
progression::OnboardingShellServices OnboardingServices();

}  // namespace orv

#pragma once
// Puts onboarding and the offline earnings into the gameplay scene: the HUD's and the weapon
// list's onboarding hooks, the offline controller on the run driver's object with the time
// service, the income seams of the offline core and the welcome-back popup's template.
#include "engine/core/hook.h"
#include "game/features/gameplay_parts.h"

namespace orv {
namespace gameui {
class GameplayUI;
}
namespace run {
class PlanetMiningSetup;
}
}  // namespace orv

namespace orv::progression {

// What the shell lends: its developer switch that skips onboarding, the remote switch that shows
// every feature, and its time service.
using OnboardingShellServices = features::GameplayParts::ShellServices;

// The HUD's onboarding hooks are the caller's to hold; dropping them takes them out.
[[nodiscard]] HookHandles InstallOnboardingAndOffline(gameui::GameplayUI* hud, run::PlanetMiningSetup* run,
                                                      OnboardingShellServices shell);

}  // namespace orv::progression

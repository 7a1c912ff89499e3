#pragma once
// Puts onboarding and the offline earnings into the gameplay scene: the HUD's and the weapon
// list's onboarding hooks, the offline controller on the run driver's object with the time
// service, the income seams of the offline core and the welcome-back popup's template.
#include "engine/core/hook.h"

namespace orv {
class GameResources;
class TimeController;
namespace gameui {
class GameplayUI;
}
namespace run {
class PlanetMiningSetup;
}
}  // namespace orv

namespace orv::progression {

// The HUD's onboarding hooks are the caller's to hold; dropping them takes them out.
[[nodiscard]] HookHandles InstallOnboardingAndOffline(gameui::GameplayUI* hud, run::PlanetMiningSetup* run,
                                                      TimeController* time, GameResources* resources);

}  // namespace orv::progression

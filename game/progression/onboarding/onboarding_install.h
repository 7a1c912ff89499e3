#pragma once
// Puts onboarding and the offline earnings into the gameplay scene: the HUD's and the weapon
// list's onboarding hooks, the offline controller on the run driver's object with the time
// service, the income seams of the offline core and the welcome-back popup's template.
#include <functional>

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
// every feature, and its time service. Unset answers no.
struct OnboardingShellServices {
  std::function<bool()> skip_onboarding;
  std::function<bool()> show_everything;
  std::function<bool()> clock_trusted;  // the server's time was fetched
  // Fetches the server's time and answers through `done`; false when nothing can fetch it.
  std::function<bool(std::function<void(bool)>)> refresh_time;
};

void InstallOnboardingAndOffline(gameui::GameplayUI* hud, run::PlanetMiningSetup* run, OnboardingShellServices shell);

}  // namespace orv::progression

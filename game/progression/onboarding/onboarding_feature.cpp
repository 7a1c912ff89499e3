// Onboarding's and the offline earnings' entry of the gameplay scene's feature list. It follows
// the HUD's init (the tab buttons it shows and hides exist then) and the run's side screens (the
// special block introduction sits on the driver before the offline controller).
#include <memory>

#include "game/features/gameplay_features.h"
#include "game/progression/onboarding/onboarding_install.h"

namespace orv::progression {
namespace {

ORV_GAMEPLAY_FEATURE(OnboardingAndOffline) {
  auto held = std::make_shared<HookHandles>();
  return {.name = "onboarding-offline",
          .after = {"hud-init", "run", "run-side-screens"},
          .install =
              [held](features::GameplayParts& parts) {
                *held = InstallOnboardingAndOffline(parts.hud, parts.run, parts.shell);
              },
          .teardown = [held] { held->Clear(); }};
}

}  // namespace
}  // namespace orv::progression

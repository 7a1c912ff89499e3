// The store-rating prompt's entry of the gameplay scene's feature list.
#include <memory>

#include "game/features/gameplay_features.h"
#include "game/progression/rating/rate_us_prompt.h"
#include "game/ui/game_popup_controller.h"

namespace orv::progression {
namespace {

ORV_GAMEPLAY_FEATURE(Rating) {
  auto held = std::make_shared<HookHandles>();
  return {.name = "rating",
          .after = {"battle-pass"},
          .install =
              [held](features::GameplayParts& parts) {
                if (parts.popups) *held = RateUsPrompt::InstallHeld(parts.popups, parts.user);
              },
          .teardown = [held] { held->Clear(); }};
}

}  // namespace
}  // namespace orv::progression

// The store-rating prompt's entry of the gameplay scene's feature list.
#include "game/features/gameplay_features.h"
#include "game/progression/rating/rate_us_prompt.h"
#include "game/ui/game_popup_controller.h"

namespace orv::progression {
namespace {

ORV_GAMEPLAY_FEATURE(Rating) {
  return {.name = "rating", .after = {"battle-pass"}, .install = [](features::GameplayParts& parts) {
            if (parts.popups) RateUsPrompt::Install(parts.popups, parts.user);
          }};
}

}  // namespace
}  // namespace orv::progression

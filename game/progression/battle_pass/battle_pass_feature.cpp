// The battle pass's entry of the gameplay scene's feature list: the system and its ladder popup.
#include "game/features/gameplay_features.h"
#include "game/localization/localization.h"
#include "game/progression/battle_pass/battle_pass_popup.h"

namespace orv::progression {
namespace {

ORV_GAMEPLAY_FEATURE(BattlePass) {
  return {.name = "battle-pass", .after = {"onboarding-offline"}, .install = [](features::GameplayParts& parts) {
            if (parts.popups) InstallBattlePassScreens(parts.popups, Loc::AssetDir());
          }};
}

}  // namespace
}  // namespace orv::progression

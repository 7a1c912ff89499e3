// The battle pass's entry of the gameplay scene's feature list: the system, its ladder popup, its
// HUD button and the grant of the premium pass bought in the store.
#include <memory>

#include "game/features/gameplay_features.h"
#include "game/localization/localization.h"
#include "game/progression/battle_pass/battle_pass_popup.h"
#include "game/progression/battle_pass/battle_pass_system.h"

namespace orv::progression {
namespace {

ORV_GAMEPLAY_FEATURE(BattlePass) {
  auto grant = std::make_shared<HookHandle>();
  auto held = std::make_shared<HookHandles>();
  return {.name = "battle-pass",
          .after = {"hud", "onboarding-offline"},
          .install =
              [grant, held](features::GameplayParts& parts) {
                if (parts.popups) {
                  *held += InstallBattlePassPopups(*parts.popups);
                  InstallBattlePassScreens(parts.popups, Loc::AssetDir());
                }
                *grant = BattlePassSystem::InstallProductGrant();
                *held += PlaceBattlePassButton(parts.hud);
              },
          .teardown =
              [grant, held] {
                grant->Disconnect();
                held->Clear();
              }};
}

}  // namespace
}  // namespace orv::progression

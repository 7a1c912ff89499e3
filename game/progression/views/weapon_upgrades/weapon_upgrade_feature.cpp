// The weapon upgrade screens' entry of the gameplay scene's feature list. It installs the
// override cache, whose handler of `WeaponUpgradesChanged` must run before the run driver's
// re-levelling: the "run" entry follows this one.
#include <memory>

#include "game/features/gameplay_features.h"
#include "game/progression/views/weapon_upgrades/weapon_upgrade_popup.h"

namespace orv::progression {
namespace {

ORV_GAMEPLAY_FEATURE(WeaponUpgradeScreens) {
  auto held = std::make_shared<HookHandles>();
  return {.name = "weapon-upgrade-screens",
          .install = [held](features::GameplayParts& parts) { *held = InstallWeaponUpgradeScreens(parts.popups); },
          .teardown = [held] { held->Clear(); }};
}

}  // namespace
}  // namespace orv::progression

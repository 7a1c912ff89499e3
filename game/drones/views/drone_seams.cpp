#include "game/drones/views/drone_seams.h"

#include "game/drones/drone_mining_save.h"
#include "game/drones/drone_system.h"
#include "game/progression/battle_pass/battle_pass_system.h"
#include "game/progression/offline/offline_income.h"
#include "game/seams/drone_hooks.h"
#include "game/state/local_save.h"
#include "game/hud/hud_tabs.h"
#include "game/drones/drone_saved_keys.h"

namespace orv::drones {

void InstallDroneSeams(HookHandles& held) {
  held += DroneHooks::CreditMultPercentHandler.Install([] { return DroneSystem::GetTotalCreditMultPercent(); });
  held += gameui::HudTabs::Badge(gameui::TabIds::Drones, {.shown = [] { return DroneSystem::HasAnyNotification(); }});
  held += progression::BattlePassSystem::Installed.grant_tool_bundle.Install(
      [](std::int32_t lasers, std::int32_t missiles, std::int32_t novas) {
        DroneSystem::GrantToolBundle(lasers, missiles, novas);
      });
  held += progression::OfflineIncome::DronesDps.Install(
      [](double weapon_dps) { return DroneSystem::GetEquippedDronesDps(weapon_dps); });
  LocalSave::RegisterCacheDropper(DroneSavedKeys::kMiningCache, [] {
    DroneMiningSave::DropCache();
    DroneSystem::RaiseChanged();
  });
}

void RemoveDroneSeams(HookHandles& held) {
  held.Clear();
  LocalSave::UnregisterCacheDropper(DroneSavedKeys::kMiningCache);
}

}  // namespace orv::drones

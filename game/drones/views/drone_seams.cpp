/*
 * Connects the drones to the points where other systems ask for their numbers. The answers are
 * lambdas that read DroneSystem or DroneOmnium at the time of the call, so nothing is copied at
 * install. Hook handles gather in the caller's HookHandles, while the cache dropper is registered
 * by key, and RemoveDroneSeams has to undo both.
 */
#include "game/drones/views/drone_seams.h"

#include "game/drones/drone_mining_save.h"
#include "game/drones/drone_omnium.h"
#include "game/drones/drone_system.h"
#include "game/monetisation/offer_kinds.h"
#include "game/progression/battle_pass/battle_pass_system.h"
#include "game/progression/offline/offline_income.h"
#include "game/seams/drone_hooks.h"
#include "game/state/local_save.h"
#include "game/hud/hud_tabs.h"
#include "game/drones/drone_saved_keys.h"

namespace orv::drones {

void InstallDroneOfferAnswers(HookHandles& held) {
  held += monetisation::OfferHooks::DronesPageOpened.Install([] { return DroneSystem::DronesPageOpened(); });
  held += monetisation::OfferHooks::DroneOffers.Install([]() -> std::optional<monetisation::DroneOfferNumbers> {
    const DroneMiningConfig* m = DroneOmnium::Config();
    if (!m) return std::nullopt;
    // Without a config the answer is nullopt, so the caller can tell "no numbers yet" from offers
    // of zero.
    return monetisation::DroneOfferNumbers{.small_ore_multiplier = m->SmallOfferOreMultiplier,
                                           .large_ore_multiplier = m->LargeOfferOreMultiplier,
                                           .small_omnium = m->SmallOfferOmnium,
                                           .large_omnium = m->LargeOfferOmnium,
                                           .small_gems = m->SmallOfferGems,
                                           .large_gems = m->LargeOfferGems};
  });
}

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
    // The cache goes first, so listeners woken by RaiseChanged read the restored record and not
    // the old one.
    DroneMiningSave::DropCache();
    DroneSystem::RaiseChanged();
  });
}

void RemoveDroneSeams(HookHandles& held) {
  held.Clear();
  // The dropper has no handle in held, so clearing held does not end it; the key must match the
  // one used at registration.
  LocalSave::UnregisterCacheDropper(DroneSavedKeys::kMiningCache);
}

}  // namespace orv::drones

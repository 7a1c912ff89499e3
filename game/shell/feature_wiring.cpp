/*
 * Connects onboarding, ads, audio, haptics and the HUD by installing small callbacks into the
 * hooks each feature exposes. Three lifetimes meet here: hooks collected in the returned handles
 * last as long as the caller holds them, connections made with an owner follow that HUD object,
 * and function statics stay for the whole process. Controllers are looked up either when a
 * callback fires or once when the services are built, which decides whether a replaced controller
 * is noticed.
 */
#include "game/shell/feature_wiring.h"

#include <memory>

#include "game/core/server_clock.h"
#include "game/items/chest_controller.h"
#include "game/items/views/items_view_hooks.h"
#include "game/progression/offline/offline_earnings_popup.h"
#include "game/progression/offline_earnings.h"
#include "game/progression/onboarding/onboarding_controller.h"
#include "game/progression/quests/quest_tracker.h"
#include "game/progression/views/prestige_info_popup.h"
#include "game/progression/views/prestige_page.h"
#include "game/progression/views/weapon_upgrades/weapon_upgrade_popup.h"
#include "game/shell/audio_controller.h"
#include "game/shell/controller_manager.h"
#include "game/shell/game_resources.h"
#include "game/shell/shell_util.h"
#include "game/shell/time_controller.h"
#include "game/shell/vibration_controller.h"
#include "game/state/player_data.h"
#include "game/hud/gameplay_ui.h"
#include "game/hud/icons_ui.h"
#include "game/weapons/ui/attack_select_popup.h"
#include "services/ads/rewarded_ads.h"

namespace orv {

void GateHudColumnButtons(gameui::GameplayUI* hud) {
  using gameui::IconsHooks;
  using progression::OnboardingController;
  if (!hud || !hud->Icons) return;
  gameui::IconsUI* column = hud->Icons.get();
  // The tournament's button (its mode's slot) waits for onboarding; the reveal answers from
  // process-wide state, so it is held for the process.
  const gameui::IconSlot tournament_slot = gameui::IconsUI::SlotOf(events::EventModeId::Tournament);
  static HookHandle tournament_reveal;
  if (!gameui::HudIcons::HasReveal(tournament_slot))
    tournament_reveal = gameui::HudIcons::Reveal(tournament_slot, [] { return OnboardingController::IsTournamentButtonVisible(); });
  // The column refreshes its onboarding-gated buttons on this relay; bound to the column's life.
  OnboardingController::Changed.Connect(column, [] { IconsHooks::OnboardingChanged.Emit(); });
  // The relay above reports only later changes, so the current onboarding state is applied once
  // here, after the tournament's reveal is in place.
  hud->ApplyOnboarding();
}

HookHandles WireFeatureSeams(gameui::GameplayUI* hud) {
  using progression::OnboardingController;
  using progression::PrestigePageHooks;
  // Collects the hook installations only; the signal connections made further down are not in it
  // and do not end when the caller drops it.
  HookHandles held;
  held += PrestigePageHooks::IsFreeGeneralSummonAvailable.Install(
      [] { return OnboardingController::IsFreeGeneralSummonAvailable(); });
  held += PrestigePageHooks::ShouldPointWeaponUpgradesButton.Install(
      [] { return OnboardingController::ShouldPointWeaponUpgradesButton(); });
  held += PrestigePageHooks::ShouldPointPrestigeUpgradeRow.Install(
      [] { return OnboardingController::ShouldPointPrestigeUpgradeRow(); });
  auto& weapon_hooks = progression::WeaponUpgradeHooks;
  held += weapon_hooks.free_weapon_summon.Install([] { return OnboardingController::IsFreeWeaponSummonAvailable(); });
  held += weapon_hooks.point_weapon_card.Install([](AttackKind k) {
    return OnboardingController::ShouldPointPrestigeWeaponCard(static_cast<std::int32_t>(k));
  });
  held += weapon_hooks.point_weapon_slot.Install([](AttackKind k, std::int32_t slot) {
    return OnboardingController::ShouldPointPrestigeWeaponSlot(static_cast<std::int32_t>(k), slot);
  });

  // Installed once per process: the relays outlive scenes, the scene-bound parts below do not.
  static bool relayed = false;
  // Without this flag each further call would connect the relays again, and after three calls a
  // single rewarded ad would be reported to the quests three times.
  if (!relayed) {
    relayed = true;
    OnboardingController::Changed.Connect([] { PrestigePageHooks::OnboardingChanged.Emit(); });
    ads::RewardedAds::Rewarded.Connect([](ads::RewardedType) { progression::QuestTracker::ReportRewardedAd(); });
  }

  // One attempt per offer at a time; a popup that goes away mid-ad leaves the flow to answer a
  // closed popup, which the popups guard themselves.
  static ads::RewardedAdFlow prestige_ad(ads::RewardedType::PrestigeBoost);
  held += progression::PrestigeInfoPopup::ShowRewardedAd.Install(
      [](std::function<void()> on_reward, std::function<void()> on_give_up) {
        // The flow is a function static, so the lambda uses it without a capture and the same flow
        // serves later calls too. TryStart's result goes back to the popup.
        return prestige_ad.TryStart(std::move(on_reward), std::move(on_give_up));
      });
  static ads::RewardedAdFlow reroll_ad(ads::RewardedType::WeaponReroll);
  held += weapons::AttackSelectPopup::OwnsNoAds.Install([] { return PlayerData::HasNoAds(); });
  held += weapons::AttackSelectPopup::RewardedAdReady.Install([] { return ads::RewardedAds::IsRewardedVideoLoaded(); });
  held += weapons::AttackSelectPopup::ShowRewardedAd.Install([](std::function<void(bool)> done) {
    // Both outcomes need the one callback, and moving it into the first lambda would leave the
    // second with an empty function. They share it instead: a reward answers true, giving up
    // answers false.
    auto shared = std::make_shared<std::function<void(bool)>>(std::move(done));
    return reroll_ad.TryStart([shared] { (*shared)(true); }, [shared] { (*shared)(false); });
  });

  // The chests' and gear's sounds.
  held += items::ChestControllerHooks::PlayChestEarned.Install([] {
    // The instance is looked up when the sound is due, so the hook can be installed before the
    // controller exists; without one the sound is skipped. The hooks below work the same way.
    if (AudioController* a = AudioController::Instance) a->PlayChestEarned();
  });
  held += items::ItemsViewHooks::PlayChestOpen.Install([] {
    if (AudioController* a = AudioController::Instance) a->PlayChestOpen();
  });
  held += items::ItemsViewHooks::PlayItemReveal.Install([] {
    if (AudioController* a = AudioController::Instance) a->PlayItemReveal();
  });
  held += items::ItemsViewHooks::DragStartedHaptic.Install([] {
    if (VibrationController* v = VibrationController::Instance) v->TriggerMediumImpact();
  });
  held += items::ItemsViewHooks::DragStepHaptic.Install([] {
    if (VibrationController* v = VibrationController::Instance) v->TriggerHaptic();
  });

  // The credit readout holds what an offline claim paid until the welcome-back popup closes.
  if (hud) {
    // The raw hud pointer is captured, so the connection is also owned by hud. A call without a
    // HUD still installs the hooks above and skips only this credit hold.
    OfflineEarnings::Claimed.Connect(hud, [hud](const OfflineGrant&, const BigDouble& paid) {
      hud->HoldCredits(paid);
    });
    progression::OfflineEarningsPopup::Closed.Connect(hud, [hud] { hud->ReleaseCreditsAnimated(); });
  }
  return held;
}

progression::OnboardingShellServices OnboardingServices() {
  progression::OnboardingShellServices services;
  // The reference is taken once, at this call, and copied into the callback. After the controller
  // root is replaced, the services have to be built again to see the new controllers; the same
  // goes for the clock below.
  Ref<GameResources> res(ControllerManager::Resources());
  services.skip_onboarding = [res] { return res && res->SkipOnboarding; };
  services.show_everything = [] { return ShowEverythingMode::Enabled; };
  Ref<TimeController> clock(ControllerManager::Time());
  services.clock_trusted = [clock] { return clock && clock->IsTimeFetched(); };
  // Without a time controller the time falls back to ServerClock, while clock_trusted answers
  // false, so callers can tell the two cases apart.
  services.offline_now = [clock] { return clock ? clock->ConfirmedNow() : ServerClock::UnixSeconds(); };
  services.refresh_time = [clock](std::function<void(bool)> done) {
    // Returning false means no refresh was started and done will not be called, so the caller must
    // not wait for it.
    if (!clock) return false;
    clock->RefreshTime(std::move(done));
    return true;
  };
  return services;
}

}  // namespace orv

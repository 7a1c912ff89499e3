/*
 * Wires onboarding and the offline earnings into the gameplay scene, mostly by installing small
 * callbacks that ask the controllers or the player state at the moment they are called, so their
 * answers follow the current state. The hook handles gather in one HookHandles that goes back to
 * the caller, while the signal links are made outside it. The shell's skip answers and the stage
 * percentages go in before onboarding initialises, and the offline settings are filled before the
 * offline controller is added.
 */
#include "game/progression/onboarding/onboarding_install.h"

#include "game/localization/localization.h"
#include "game/progression/offline/offline_earnings_controller.h"
#include "game/progression/offline/offline_earnings_popup.h"
#include "game/progression/offline/offline_income.h"
#include "game/progression/offline_earnings.h"
#include "game/progression/onboarding/onboarding_coach.h"
#include "game/progression/onboarding/onboarding_controller.h"
#include "game/progression/prestige_config.h"
#include "game/progression/prestige_upgrades.h"
#include "game/run/screens/planet_completed_popup.h"
#include "game/run/views/planet_mining_setup.h"
#include "game/seams/progression_hooks.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"
#include "game/hud/gameplay_ui.h"
#include "game/weapons/ui/weapon_row_view.h"

#include "game/state/remote_gameplay_overrides.h"

namespace orv::progression {

namespace {

// An effect that no configured upgrade carries has a negative index and counts as level 0, so the
// player record is not asked for a bad index.
std::int32_t EffectLevel(PrestigeEffectId effect) {
  const std::int32_t index = PrestigeUpgrades::FindIndex(effect);
  return index >= 0 ? PlayerData::GetPrestigeUpgradeLevel(index) : 0;
}

// Without a run or its configuration the offline settings stay as they were. Runs at install and
// again on each PlanetBuilt, so remote values that arrive in between take hold with the next
// planet.
void ConfigureOffline(const run::PlanetMiningSetup* run) {
  const run::MiningGameConfig* cfg = run ? run->Config() : nullptr;
  if (!cfg) return;
  const EconomyConfig& e = cfg->Economy;
  // The remote values, where the server sent valid ones, over the assets'.
  const RemoteGameplayValues& r = RemoteGameplayOverrides::Values();
  // Each value falls back on its own: if the server sent only the efficiency, that one replaces
  // the asset's and the other five still come from the economy config.
  OfflineEarnings::SetSettings(r.OfflineEnabled.value_or(e.OfflineEarningsEnabled),
                               r.OfflineBaseCapHours.value_or(static_cast<float>(e.BaseOfflineCapHours)),
                               r.OfflineEfficiency.value_or(static_cast<float>(e.OfflineEfficiency)),
                               r.OfflineMinSeconds.value_or(static_cast<std::int32_t>(e.MinOfflineSeconds)),
                               r.OfflineAdMultiplier.value_or(static_cast<float>(e.OfflineAdClaimMultiplier)),
                               r.OfflinePlanetYieldRatio.value_or(static_cast<float>(e.OfflinePlanetYieldRatio)));
  // The minimum stage has no remote counterpart here; it comes from the assets alone.
  OfflineEarnings::MinOnboardingStage = static_cast<std::int32_t>(e.OfflineMinOnboardingStage);
}

// A tab that onboarding has revealed and the player never opened is pointed at, unless onboarding
// was skipped.
bool FirstVisitWanted(gameui::TabIds tab) {
  // The pointer condition ends by itself once the player record notes the tab as opened.
  return !OnboardingController::Skipped() && OnboardingController::IsTabVisible(tab) &&
         !PlayerData::HasOpenedTab(static_cast<std::int32_t>(tab));
}

// The tabs onboarding keeps back and points at, and the boost readout it reveals.
void InstallHudHooks(gameui::GameplayUI* hud, HookHandles& held) {
  using gameui::HudTabs;
  using gameui::TabIds;
  using C = OnboardingController;
  // The tab is captured by value because the callback outlives this loop's variable.
  for (TabIds tab : {TabIds::Shop, TabIds::Drones, TabIds::Inventory, TabIds::Prestige})
    held += HudTabs::Reveal(tab, [tab] { return C::IsTabVisible(tab); });
  // These first-visit conditions are added beside the tutorial's own ones below, so Prestige gets
  // three pointer conditions in all and Drones two.
  for (TabIds tab : {TabIds::Prestige, TabIds::Drones}) held += HudTabs::Pointer(tab, [tab] { return FirstVisitWanted(tab); });
  held += HudTabs::Pointer(TabIds::Prestige, [] { return C::ShouldPointPrestigeTab(); });
  held += HudTabs::Pointer(TabIds::Drones, [] { return C::ShouldPointSatellites(); });
  held += HudTabs::Pointer(TabIds::Inventory, [] { return C::ShouldPointInventoryTab(); });
  held += HudTabs::Pointer(TabIds::Prestige, [] { return OnboardingCoachUI::WantsPrestigeTab(); });
  held += gameui::HudHooks::IsBoostVisible.Install([] { return C::IsBoostVisible(); });
  held += weapons::WeaponListPage::OnboardingStage.Install([] { return static_cast<int>(C::CurrentStage()); });
  held += weapons::WeaponRowView::OnboardingSkipped.Install([] { return C::Skipped(); });
  if (hud) {
    if (hud->BoostMultiplierText) {
      // The text's parent is the object to show and hide, so that its surroundings go with it; a
      // text without a parent is hidden by itself.
      Transform* pill = hud->BoostMultiplierText->transform()->parent();
      held += HudTabs::RevealObject(Ref<GameObject>(pill ? pill->gameObject() : hud->BoostMultiplierText->gameObject()),
                                    [] { return C::IsBoostVisible(); });
    }
    // This link is not among the held handles, so clearing them does not by itself end it.
    C::Changed.Connect(hud, [hud] { hud->ApplyOnboarding(); });
    // The search keeps a second install on the same HUD from building a second coach.
    if (!hud->GetComponentInChildren<OnboardingCoachUI>()) OnboardingCoachUI::Build(hud);
    // Changed reports later changes only, so the present stage is applied once by hand.
    hud->ApplyOnboarding();
  }
  // The relay captures no scene object and is connected once per process; without the flag every
  // scene load would add another, and one change would emit OnboardingChanged several times.
  static bool relayed = false;
  if (!relayed) {
    relayed = true;
    C::Changed.Connect([] { weapons::WeaponListPage::OnboardingChanged.Emit(); });
  }
  held += run::PlanetCompletedServices::PlanetChestSuppressed.Install([] { return C::PlanetChestSuppressed(); });
}

}  // namespace

HookHandles InstallOnboardingAndOffline(gameui::GameplayUI* hud, run::PlanetMiningSetup* run, OnboardingShellServices shell) {
  HookHandles held;
  // Calling an empty std::function throws, so a shell function that was not lent is wrapped to
  // answer false.
  auto answer = [](std::function<bool()> f) { return [f = std::move(f)] { return f && f(); }; };
  held += OnboardingController::Installed.dev_skip.Install(answer(shell.skip_onboarding));
  held += OnboardingController::Installed.show_everything.Install(answer(shell.show_everything));
  // Read on the first install only. The static storage keeps the address handed to Config valid
  // after this function returns.
  static const OnboardingConfig shipped = LoadOnboardingConfig(Loc::AssetDir());
  OnboardingController::Config = &shipped;
  OnboardingController::EnsureInit();
  InstallHudHooks(hud, held);

  auto& offline = OfflineEarnings::Installed;
  // The bonus and multiplier hooks give the upgrade's effect, the two level hooks below the level
  // bought; both are read anew on each call.
  held += offline.income_per_second.Install([] { return OfflineIncome::PermanentIncomePerSecond(); });
  held += offline.cap_hours_bonus.Install([] { return PrestigeUpgrades::Get(PrestigeEffectId::OfflineCapHours); });
  held += offline.income_mult.Install([] { return PrestigeUpgrades::Get(PrestigeEffectId::OfflineIncomeMult); });
  held += offline.duration_upgrade_level.Install([] { return EffectLevel(PrestigeEffectId::OfflineCapHours); });
  held += offline.income_upgrade_level.Install([] { return EffectLevel(PrestigeEffectId::OfflineIncomeMult); });
  held += offline.onboarding_stage.Install([] { return static_cast<std::int32_t>(OnboardingController::CurrentStage()); });
  held += OfflineEarningsPopup::OwnsNoAds.Install([] { return PlayerData::HasNoAds(); });

  auto& controller = OfflineEarningsController::Installed;
  held += controller.clock_trusted_at_boot.Install(answer(shell.clock_trusted));
  // Installed only when the shell lends a clock, since there is no neutral time to answer with,
  // unlike the yes-or-no hooks.
  if (shell.offline_now) held += controller.now_unix.Install(std::move(shell.offline_now));
  // Without a time service this returns false and done is not called from here.
  held += controller.refresh_time.Install([refresh = std::move(shell.refresh_time)](std::function<void(bool)> done) {
    return refresh && refresh(std::move(done));
  });

  if (auto* popups = gameui::GamePopupController::Instance())
    held += popups->Install(OfflineEarningsPopup::Kind, OfflineEarningsPopup::MakeTemplate());
  if (run) {
    // Settings come first, so the controller added below finds them filled in.
    ConfigureOffline(run);
    run::PlanetMiningSetup::PlanetBuilt.Connect(run, [run](run::PlanetRenderer*) { ConfigureOffline(run); });
    // The component stays on the run's object, so a repeated install must not add another.
    if (!run->GetComponent<OfflineEarningsController>()) run->gameObject()->AddComponent<OfflineEarningsController>();
  }
  return held;
}

}  // namespace orv::progression

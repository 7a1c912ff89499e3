#include "game/progression/onboarding/onboarding_install.h"

#include "game/localization/localization.h"
#include "game/progression/offline/offline_earnings_controller.h"
#include "game/progression/offline/offline_earnings_popup.h"
#include "game/progression/offline/offline_income.h"
#include "game/progression/offline_earnings.h"
#include "game/progression/onboarding/onboarding_controller.h"
#include "game/progression/prestige_config.h"
#include "game/progression/prestige_upgrades.h"
#include "game/run/screens/planet_completed_popup.h"
#include "game/run/views/planet_mining_setup.h"
#include "game/seams/progression_hooks.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"
#include "game/ui/hud/gameplay_ui.h"
#include "game/weapons/ui/weapon_row_view.h"

#include "game/state/remote_gameplay_overrides.h"

namespace orv::progression {

namespace {

std::int32_t EffectLevel(PrestigeEffectId effect) {
  const std::int32_t index = PrestigeUpgrades::FindIndex(effect);
  return index >= 0 ? PlayerData::GetPrestigeUpgradeLevel(index) : 0;
}

void ConfigureOffline(const run::PlanetMiningSetup* run) {
  const run::MiningGameConfig* cfg = run ? run->Config() : nullptr;
  if (!cfg) return;
  const EconomyConfig& e = cfg->Economy;
  // The remote values, where the server sent valid ones, over the assets'.
  const RemoteGameplayValues& r = RemoteGameplayOverrides::Values();
  OfflineEarnings::SetSettings(r.OfflineEnabled.value_or(e.OfflineEarningsEnabled),
                               r.OfflineBaseCapHours.value_or(static_cast<float>(e.BaseOfflineCapHours)),
                               r.OfflineEfficiency.value_or(static_cast<float>(e.OfflineEfficiency)),
                               r.OfflineMinSeconds.value_or(static_cast<std::int32_t>(e.MinOfflineSeconds)),
                               r.OfflineAdMultiplier.value_or(static_cast<float>(e.OfflineAdClaimMultiplier)),
                               r.OfflinePlanetYieldRatio.value_or(static_cast<float>(e.OfflinePlanetYieldRatio)));
  OfflineEarnings::MinOnboardingStage = static_cast<std::int32_t>(e.OfflineMinOnboardingStage);
}

// The HUD's objects that onboarding shows and hides, where the scene left them unset: the tab
// buttons and the boost readout.
void WireHudObjects(gameui::GameplayUI* hud) {
  using gameui::TabIds;
  if (gameui::TabBarUI* bar = hud->TabBar.get()) {
    for (const auto& el : bar->TabBarElements) {
      if (!el) continue;
      Ref<GameObject> go(el->gameObject());
      switch (el->Data.TabId) {
        case TabIds::Shop: if (!hud->OnboardingShopTabButton) hud->OnboardingShopTabButton = go; break;
        case TabIds::Drones: if (!hud->OnboardingDronesTabButton) hud->OnboardingDronesTabButton = go; break;
        case TabIds::Inventory: if (!hud->OnboardingInventoryTabButton) hud->OnboardingInventoryTabButton = go; break;
        case TabIds::Prestige: if (!hud->OnboardingPrestigeTabButton) hud->OnboardingPrestigeTabButton = go; break;
        default: break;
      }
    }
  }
  if (!hud->OnboardingBoostButton && hud->BoostMultiplierText) {
    Transform* pill = hud->BoostMultiplierText->transform()->parent();
    hud->OnboardingBoostButton = Ref<GameObject>(pill ? pill->gameObject() : hud->BoostMultiplierText->gameObject());
  }
}

void InstallHudHooks(gameui::GameplayUI* hud, HookHandles& held) {
  using H = gameui::HudHooks;
  using C = OnboardingController;
  held += H::IsTabVisible.Install([](gameui::TabIds t) { return C::IsTabVisible(t); });
  held += H::OnboardingSkipped.Install([] { return C::Skipped(); });
  held += H::IsBoostVisible.Install([] { return C::IsBoostVisible(); });
  held += H::IsQuestButtonVisible.Install([] { return C::IsQuestButtonVisible(); });
  held += H::IsSkillsFeatureRevealed.Install([] { return C::IsSkillsFeatureRevealed(); });
  held += H::ShouldPointPrestigeTab.Install([] { return C::ShouldPointPrestigeTab(); });
  held += H::ShouldPointSatellites.Install([] { return C::ShouldPointSatellites(); });
  held += H::ShouldPointSkillsTab.Install([] { return C::ShouldPointSkillsTab(); });
  held += H::ShouldPointInventoryTab.Install([] { return C::ShouldPointInventoryTab(); });
  held += weapons::WeaponListPage::OnboardingStage.Install([] { return static_cast<int>(C::CurrentStage()); });
  held += weapons::WeaponRowView::OnboardingSkipped.Install([] { return C::Skipped(); });
  if (hud) {
    WireHudObjects(hud);
    C::Changed.Connect(hud, [hud] { hud->ApplyOnboarding(); });
    hud->ApplyOnboarding();
  }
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
  auto answer = [](std::function<bool()> f) { return [f = std::move(f)] { return f && f(); }; };
  held += OnboardingController::Installed.dev_skip.Install(answer(shell.skip_onboarding));
  held += OnboardingController::Installed.show_everything.Install(answer(shell.show_everything));
  static const OnboardingConfig shipped = LoadOnboardingConfig(Loc::AssetDir());
  OnboardingController::Config = &shipped;
  OnboardingController::EnsureInit();
  InstallHudHooks(hud, held);

  auto& offline = OfflineEarnings::Installed;
  held += offline.income_per_second.Install([] { return OfflineIncome::PermanentIncomePerSecond(); });
  held += offline.cap_hours_bonus.Install([] { return PrestigeUpgrades::Get(PrestigeEffectId::OfflineCapHours); });
  held += offline.income_mult.Install([] { return PrestigeUpgrades::Get(PrestigeEffectId::OfflineIncomeMult); });
  held += offline.duration_upgrade_level.Install([] { return EffectLevel(PrestigeEffectId::OfflineCapHours); });
  held += offline.income_upgrade_level.Install([] { return EffectLevel(PrestigeEffectId::OfflineIncomeMult); });
  held += offline.onboarding_stage.Install([] { return static_cast<std::int32_t>(OnboardingController::CurrentStage()); });
  held += OfflineEarningsPopup::OwnsNoAds.Install([] { return PlayerData::HasNoAds(); });

  auto& controller = OfflineEarningsController::Installed;
  held += controller.clock_trusted_at_boot.Install(answer(shell.clock_trusted));
  held += controller.refresh_time.Install([refresh = std::move(shell.refresh_time)](std::function<void(bool)> done) {
    return refresh && refresh(std::move(done));
  });

  if (auto* popups = gameui::GamePopupController::Instance())
    held += popups->Install(OfflineEarningsPopup::Kind, OfflineEarningsPopup::MakeTemplate());
  if (run) {
    ConfigureOffline(run);
    run::PlanetMiningSetup::PlanetBuilt.Connect(run, [run](run::PlanetRenderer*) { ConfigureOffline(run); });
    if (!run->GetComponent<OfflineEarningsController>()) run->gameObject()->AddComponent<OfflineEarningsController>();
  }
  return held;
}

}  // namespace orv::progression

#include "game/progression/onboarding/onboarding_install.h"

#include "game/localization/localization.h"
#include "game/progression/offline/offline_earnings_controller.h"
#include "game/progression/offline/offline_earnings_popup.h"
#include "game/progression/offline/offline_income.h"
#include "game/progression/offline_earnings.h"
#include "game/progression/onboarding/onboarding_controller.h"
#include "game/progression/prestige_config.h"
#include "game/progression/prestige_upgrades.h"
#include "game/progression/progression_hooks.h"
#include "game/run/screens/planet_completed_popup.h"
#include "game/run/views/planet_mining_setup.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"
#include "game/ui/hud/gameplay_ui.h"
#include "game/weapons/ui/weapon_row_view.h"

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
  OfflineEarnings::SetSettings(e.OfflineEarningsEnabled, e.BaseOfflineCapHours, e.OfflineEfficiency,
                               e.MinOfflineSeconds, e.OfflineAdClaimMultiplier, e.OfflinePlanetYieldRatio);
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

void InstallHudHooks(gameui::GameplayUI* hud) {
  using H = gameui::HudHooks;
  using C = OnboardingController;
  H::IsTabVisible = [](gameui::TabIds t) { return C::IsTabVisible(t); };
  H::OnboardingSkipped = [] { return C::Skipped(); };
  H::IsBoostVisible = [] { return C::IsBoostVisible(); };
  H::IsQuestButtonVisible = [] { return C::IsQuestButtonVisible(); };
  H::IsSkillsFeatureRevealed = [] { return C::IsSkillsFeatureRevealed(); };
  H::ShouldPointPrestigeTab = [] { return C::ShouldPointPrestigeTab(); };
  H::ShouldPointSatellites = [] { return C::ShouldPointSatellites(); };
  H::ShouldPointSkillsTab = [] { return C::ShouldPointSkillsTab(); };
  H::ShouldPointInventoryTab = [] { return C::ShouldPointInventoryTab(); };
  weapons::WeaponListPage::OnboardingStage = [] { return static_cast<int>(C::CurrentStage()); };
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
  ::orv::OnboardingController::OnSkillActivated = [] { C::NotifySkillActivated(); };
  run::PlanetCompletedServices::PlanetChestSuppressed = [] { return C::PlanetChestSuppressed(); };
}

}  // namespace

void InstallOnboardingAndOffline(gameui::GameplayUI* hud, run::PlanetMiningSetup* run, OnboardingShellServices shell) {
  auto answer = [](std::function<bool()> f) { return [f = std::move(f)] { return f && f(); }; };
  OnboardingController::Installed.dev_skip = answer(shell.skip_onboarding);
  OnboardingController::Installed.show_everything = answer(shell.show_everything);
  static const OnboardingConfig shipped = LoadOnboardingConfig(Loc::AssetDir());
  OnboardingController::Config = &shipped;
  OnboardingController::EnsureInit();
  InstallHudHooks(hud);

  OfflineEarnings::Installed.income_per_second = [] { return OfflineIncome::PermanentIncomePerSecond(); };
  OfflineEarnings::Installed.cap_hours_bonus = [] { return PrestigeUpgrades::Get(PrestigeEffectId::OfflineCapHours); };
  OfflineEarnings::Installed.income_mult = [] { return PrestigeUpgrades::Get(PrestigeEffectId::OfflineIncomeMult); };
  OfflineEarnings::Installed.duration_upgrade_level = [] { return EffectLevel(PrestigeEffectId::OfflineCapHours); };
  OfflineEarnings::Installed.income_upgrade_level = [] { return EffectLevel(PrestigeEffectId::OfflineIncomeMult); };
  OfflineEarnings::Installed.onboarding_stage = [] { return static_cast<std::int32_t>(OnboardingController::CurrentStage()); };
  OfflineEarningsPopup::OwnsNoAds = [] { return PlayerData::HasNoAds(); };

  OfflineEarningsController::Installed.clock_trusted_at_boot = answer(shell.clock_trusted);
  OfflineEarningsController::Installed.refresh_time = [refresh = std::move(shell.refresh_time)](std::function<void(bool)> done) {
    return refresh && refresh(std::move(done));
  };

  if (auto* popups = gameui::GamePopupController::Instance()) {
    if (!popups->OfflineEarningsPopupPrefab.IsSet()) popups->OfflineEarningsPopupPrefab = OfflineEarningsPopup::MakeTemplate();
  }
  if (run) {
    ConfigureOffline(run);
    run::PlanetMiningSetup::PlanetBuilt.Connect(run, [run](run::PlanetRenderer*) { ConfigureOffline(run); });
    if (!run->GetComponent<OfflineEarningsController>()) run->gameObject()->AddComponent<OfflineEarningsController>();
  }
}

}  // namespace orv::progression

#include "game/shell/feature_wiring.h"

#include <memory>

#include "game/progression/battle_pass/battle_pass_system.h"
#include "game/progression/battle_pass/pass_ladder_view.h"
#include "game/progression/onboarding/onboarding_flow.h"
#include "game/progression/offline/welcome_back_popup.h"
#include "game/progression/offline_earnings.h"
#include "game/progression/quests/quest_feed.h"
#include "game/progression/quests/quest_views.h"
#include "game/progression/views/prestige_confirm_view.h"
#include "game/progression/views/prestige_tab.h"
#include "game/progression/views/weapon_upgrades/weapon_upgrade_grid.h"
#include "game/weapons/pick_popup.h"
#include "services/ads/rewarded_ads.h"
#include "game/ui/hud/feature_buttons.h"
#include "game/ui/hud/gameplay_ui.h"

namespace orv {

void PlaceHudFeatureButtons(gameui::GameplayUI* hud) {
  using gameui::IconsHooks;
  using gameui::IconSlot;
  using progression::OnboardingController;
  if (!hud || !hud->Icons) return;
  gameui::IconsUI* column = hud->Icons.get();

  // The column's queries answer from process-wide state, so they are held for the process.
  static HookHandles queries;
  if (!IconsHooks::BattlePassEnabled.Installed()) {
    queries.Clear();
    queries += IconsHooks::BattlePassEnabled.Install([] { return progression::BattlePassSystem::Enabled(); });
    queries += IconsHooks::BattlePassButtonVisible.Install([] { return OnboardingController::IsBattlePassButtonVisible(); });
    queries += IconsHooks::TournamentButtonVisible.Install([] { return OnboardingController::IsTournamentButtonVisible(); });
  }
  // The column refreshes its onboarding-gated buttons on this relay; bound to the column's life.
  OnboardingController::Changed.Connect(column, [] { IconsHooks::OnboardingChanged.Emit(); });

  if (auto* quests = progression::BuildDailyQuestButton(column->transform())) {
    column->SetButton(IconSlot::DailyQuest, quests->gameObject());
    // The quest button is the scene's: onboarding, not the column, decides when it shows.
    hud->OnboardingQuestButton = Ref<GameObject>(quests->gameObject());
  }
  if (auto* pass = progression::BuildBattlePassButton(column->transform()))
    column->SetButton(IconSlot::BattlePass, pass->gameObject());
  hud->ApplyOnboarding();
}

HookHandles WireFeatureSeams(gameui::GameplayUI* hud) {
  using progression::OnboardingController;
  using progression::PrestigePageHooks;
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
        return prestige_ad.TryStart(std::move(on_reward), std::move(on_give_up));
      });
  static ads::RewardedAdFlow reroll_ad(ads::RewardedType::WeaponReroll);
  held += weapons::AttackSelectPopup::ShowRewardedAd.Install([](std::function<void(bool)> done) {
    auto shared = std::make_shared<std::function<void(bool)>>(std::move(done));
    return reroll_ad.TryStart([shared] { (*shared)(true); }, [shared] { (*shared)(false); });
  });

  // The credit readout holds what an offline claim paid until the welcome-back popup closes.
  if (hud) {
    OfflineEarnings::Claimed.Connect(hud, [hud](const OfflineGrant&, const BigDouble& paid) {
      hud->HoldCredits(paid);
    });
    progression::OfflineEarningsPopup::Closed.Connect(hud, [hud] { hud->ReleaseCreditsAnimated(); });
  }
  return held;
}

}  // namespace orv

// The flying pickup's scenarios: the run past onboarding with the pickup armed from the start and
// a laser that breaks rock at once, so the first broken cell spawns it and it trails the ship; and its claim popup over the HUD with a
// gem reward and 3 of 50 claims used today.
#include "engine/core/scene.h"
#include "engine/ui/kit/kit.h"
#include "game/core/scenario.h"
#include "game/localization/localization.h"
#include "game/monetisation/rewarded_offer.h"
#include "game/monetisation/views/rewarded_ad_offer_popup.h"
#include "game/seams/block_kind.h"
#include "wire/save/saved_keys.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"
#include "game/hud/hud_view.h"

namespace orv {
namespace {

using monetisation::OfferReward;
using monetisation::OfferRewardKind;

}  // namespace

ORV_SCENARIO(AdPickupScenario, "ad-pickup", "the run with the rewarded-ad pickup trailing the ship after its first break") {
  ctx.prefs.SetString("loc_language", "en");
  ctx.OpenServiceRoot();
  PlayerData::EnsureLoaded();
  PlayerData::SetOnboardingStage(6);
  for (BlockKind b : {BlockKind::Explosive, BlockKind::Energy, BlockKind::Gold}) PlayerData::MarkSpecialIntroSeen(b);
  // Every offer owned, so no session offer covers the run.
  PlayerData::GrantPrestigeBoost2();
  PlayerData::GrantPrestigeBoost3();
  PlayerData::GrantLifetimeCreditBoost();
  PlayerData::GrantNoAds();
  // A laser that breaks the first cell as the ship lands, so the pickup is out before the shot.
  if (const std::int32_t i = PlayerData::FindAttackIndexIn(PlayerData::Arsenal(), AttackKind::Basic); i >= 0)
    PlayerData::Arsenal()[static_cast<std::size_t>(i)].Level = 25;
  monetisation::RewardedAdOfferConfig& cfg = monetisation::ActiveRewardedAdOfferConfig();
  cfg.InitialDelay = 0;
  cfg.IdleDuration = 0.5f;
  SceneManager::LoadScene("GameplayScene");
}

ORV_SCENARIO(AdPickupClaimScenario, "ad-pickup-claim", "the pickup's claim popup: 9 gems, 47 of 50 claims left today") {
  ctx.prefs.SetString("loc_language", "en");
  for (int i = 0; i < 3; ++i) monetisation::RewardedOfferState::IncrementDailyCount(monetisation::OfferChannel::Main);
  SceneManager::Register("Scenario.AdPickupClaim", [](Scene&) {
    ui::kit::MakeMainCamera();
    gameui::GamePopupController::Create();
    gameui::HudViewOptions options;
    options.tabs = gameui::DefaultTabs();
    gameui::BuildHud(std::move(options))->Init(nullptr);
    OfferReward reward;
    reward.Kind = OfferRewardKind::Gems;
    reward.Gems = 9;
    monetisation::RewardedAdOfferPopup::Show(reward, monetisation::ActiveRewardedAdOfferConfig());
  });
  SceneManager::LoadScene("Scenario.AdPickupClaim");
}

}  // namespace orv

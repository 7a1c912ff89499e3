// What the solar event installs into the game's shared layers at start: its HUD entry, its
// analytics schema (the catalogue of its events), its rewarded placements, its boost ladder,
// its rewarded-offer channel and the boost info its mode opens from the HUD.
#include "engine/render/icon_sheet.h"
#include "game/analytics/mode_analytics.h"
#include "game/events/solar/solar_ads.h"
#include "game/monetisation/rewarded_offer.h"
#include "game/seams/mode_boost_info.h"
#include "game/ui/hud/gameplay_ui.h"
#include "game/ui/hud/hud_modes.h"

namespace orv::events {
namespace {

ModeAnalyticsSchema Analytics() {
  using K = ModeEventKind;
  ModeAnalyticsSchema s;
  s.mode = EventModeId::Solar;
  s.events = {
      {"solar_joined", {{"event_key", K::Text}}},
      {"solar_entered", {{"event_key", K::Text}, {"stop", K::Int}}},
      {"solar_left", {{"event_key", K::Text}, {"stop", K::Int}, {"reason", K::Text}}},
      {"solar_stop_completed", {{"event_key", K::Text}, {"stop", K::Int}, {"boosters_bought", K::Int}}},
      {"solar_booster_granted", {{"product_id", K::Text}, {"event_key", K::Text}, {"stop", K::Int}}},
      {"solar_result_claimed", {{"event_key", K::Text}, {"final_rank", K::Int}, {"stop", K::Int}}},
  };
  return s;
}

const ModeAnalyticsRegistration kAnalytics{Analytics()};
const ads::RewardedPlacementRegistration kBoostAdPlacement{static_cast<std::int32_t>(solar::kBoostAd), "solar_boost_ad"};
const ads::RewardedPlacementRegistration kRewardedOfferAdPlacement{static_cast<std::int32_t>(solar::kRewardedOfferAd), "solar_rewarded_offer"};
const monetisation::AdLadderRegistration kBoostLadder{{{solar::kBoostLadder, 2.0f, 0.1f, 5.0f},
                                                   solar::kBoostAd,
                                                   "Popups.AdInfo.SolarBoostTitle",
                                                   "Popups.AdInfo.SolarBoostDesc",
                                                   "Popups.AdInfo.SolarBoostMaxDesc",
                                                   "Popups.AdInfo.SolarBoostButton"}};
// Played on the main run: its pickup's credits are the run's, paid inside the event economy.
const monetisation::OfferChannelRegistration kOfferChannel{{.channel = solar::kOfferChannel,
                                                            .mode = EventModeId::Solar,
                                                            .gems = solar::kOfferGems,
                                                            .credits = solar::kOfferCredits,
                                                            .key_prefix = "rewardedoffer.solar",
                                                            .gem_min = 10,
                                                            .gem_max = 25,
                                                            .gem_title_key = "Popups.RewardedAdOffer.SolarGemTitle",
                                                            .credit_title_key = "Popups.RewardedAdOffer.SolarCreditTitle",
                                                            .gem_glyph = kIconGem,
                                                            .placement = solar::kRewardedOfferAd,
                                                            .credits_on_main_run = true}};

// In its mode the HUD's credit multiplier info opens its boost info instead of the breakdown.
const ModeBoostInfoRegistration kBoostInfo{
    {EventModeId::Solar, "SolarBoostInfoPopup", [] { return gameui::GameplayUI::InMode(EventModeId::Solar); }}};

// Its layout keeps the run's screen; its button refreshes with the asteroid's and the terraform's,
// which share its group.
const gameui::HudModeRegistration kHud{EventModeId::Solar,
                                       {.layout = gameui::HudModeEntry::Layout::OnMainRun,
                                        .button = gameui::IconSlot::Event1,
                                        .refreshes = {EventModeId::Asteroid, EventModeId::Terraform},
                                        .polled = true,
                                        .galaxy_text_key = "UI.Hud.SolarSystem"}};

}  // namespace
}  // namespace orv::events

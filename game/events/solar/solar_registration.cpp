// What the solar event installs into the game's shared layers at start: its HUD entry, its
// analytics schema (the catalogue of its events), its rewarded placements and its boost ladder.
#include "game/analytics/mode_analytics.h"
#include "game/events/solar/solar_ads.h"
#include "game/monetisation/rewarded_offer.h"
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
const monetisation::OfferChannelPlacementRegistration kOfferPlacement{monetisation::OfferChannel::Solar, solar::kRewardedOfferAd};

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

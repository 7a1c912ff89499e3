// What the terraform event installs into the game's shared layers at start: its HUD entry, its
// analytics schema (the catalogue of its events), its rewarded placements, its boost ladder and the
// maker of its event: the event whole, its store's products and its save-replacement step.
#include <memory>

#include "game/analytics/mode_analytics.h"
#include "game/events/framework/event_mode_factories.h"
#include "game/events/framework/idle_mode_registration.h"
#include "game/events/terraform/terraform_ads.h"
#include "game/events/terraform/terraform_event.h"
#include "game/events/terraform/terraform_saved_keys.h"
#include "game/localization/localization.h"
#include "game/hud/hud_modes.h"

namespace orv::events {
namespace {

// Each row gives an event's name and its fields in order. The terraform shop tracks a bundle grant
// as bare values, the run key and then the product id, which is the order of the
// terraform_bundle_granted row; terraform_booster_granted starts with the product id instead, so
// keep a row and the code that supplies its values in step.
ModeAnalyticsSchema Analytics() {
  using K = ModeEventKind;
  ModeAnalyticsSchema s;
  s.mode = EventModeId::Terraform;
  s.events = {
      {"terraform_joined", {{"event_key", K::Text}}},
      {"terraform_entered", {{"event_key", K::Text}, {"planet", K::Int}}},
      {"terraform_left", {{"event_key", K::Text}, {"planet", K::Int}, {"reason", K::Text}}},
      {"terraform_planet_completed",
       {{"event_key", K::Text}, {"planet", K::Int}, {"seconds", K::RoundedSeconds}, {"boosters_bought", K::Int}}},
      {"terraform_generator_opened", {{"event_key", K::Text}, {"planet", K::Int}, {"station", K::Int}}},
      {"terraform_upgrade_bought", {{"event_key", K::Text}, {"upgrade", K::Text}, {"level", K::Int}}},
      {"terraform_booster_granted", {{"product_id", K::Text}, {"event_key", K::Text}, {"planet", K::Int}}},
      {"terraform_bundle_granted", {{"event_key", K::Text}, {"product_id", K::Text}}},
      {"terraform_result_claimed", {{"event_key", K::Text}, {"final_rank", K::Int}, {"planet", K::Int}}},
  };
  return s;
}

// The constants from here down matter for their constructors, which run during static
// initialisation. Nothing in this file refers to them by name again, so one that looks unused
// still does its work.
const ModeAnalyticsRegistration kAnalytics{Analytics()};
const ads::RewardedPlacementRegistration kBoostAdPlacement{static_cast<std::int32_t>(terraform::kBoostAd), "terraform_boost_ad"};
// The ladder names the same kBoostAd as the placement registered above, so a change of placement
// has to reach both.
const monetisation::AdLadderRegistration kBoostLadder{{{terraform::kBoostLadder, 2.0f, 0.1f, 5.0f},
                                                   terraform::kBoostAd,
                                                   "Popups.AdInfo.TerraformBoostTitle",
                                                   "Popups.AdInfo.TerraformBoostDesc",
                                                   "Popups.AdInfo.TerraformBoostMaxDesc",
                                                   "Popups.AdInfo.TerraformBoostButton"}};

const gameui::HudModeRegistration kHud{EventModeId::Terraform,
                                       {.layout = gameui::HudModeEntry::Layout::Overlay,
                                        .button = gameui::IconSlot::Event6,
                                        .group = gameui::kLineupWeekendGroup,
                                        .refreshes = gameui::kLineupWeekendGroup,
                                        .polled = true}};

// The lambda captures nothing and runs when a mode is made, so the configuration is loaded from
// the asset directory then and not during static initialisation. The remote key it hands over is
// the one terraform_saved_keys.cpp registers as JSON text.
const EventModeFactoryRegistration kMaker{EventModeId::Terraform, [](const EventModeSources& sources) {
  return std::make_unique<MadeIdleMode<TerraformEvent>>(
      sources, LoadTerraformConfig(Loc::AssetDir()),
      IdleModeNames{"terraform", "TerraformEvent", TerraformSavedKeys::kRemoteConfig, TerraformSavedKeys::kCacheSlot});
}};

}  // namespace
}  // namespace orv::events

// What the gates event installs into the game's shared layers at start: its HUD entry, its
// analytics schema (the catalogue of its events) and its rewarded placements.
#include "game/analytics/mode_analytics.h"
#include "game/events/gates/gates_ads.h"
#include "game/ui/hud/hud_modes.h"

namespace orv::events {
namespace {

ModeAnalyticsSchema Analytics() {
  using K = ModeEventKind;
  ModeAnalyticsSchema s;
  s.mode = EventModeId::Gates;
  s.events = {
      {"gates_joined", {{"event_key", K::Text}}},
      {"gates_entered", {{"event_key", K::Text}, {"level", K::Int}}},
      {"gates_left", {{"event_key", K::Text}, {"level", K::Int}, {"reason", K::Text}}},
      {"gates_run_started", {{"event_key", K::Text}, {"level", K::Int}, {"tokens_left", K::Int}}},
      {"gates_run_finished",
       {{"event_key", K::Text}, {"level", K::Int}, {"result", K::Text}, {"progress", K::Int}, {"tokens_left", K::Int},
        {"gate_gems_earned", K::Int}, {"multiplier", K::RoundedNumber}, {"upgrades_total", K::Int}}},
      {"gates_upgrade_bought",
       {{"event_key", K::Text}, {"track", K::Text}, {"level", K::Int}, {"cost", K::Int}, {"gate_gems_after", K::Int},
        {"upgrades_total", K::Int}, {"ladder_level", K::Int}}},
      {"gates_bundle_granted",
       {{"event_key", K::Text}, {"bundle", K::Text}, {"multiplier_after", K::RoundedNumber}, {"ladder_level", K::Int}}},
      {"gates_tokens_added",
       {{"event_key", K::Text}, {"source", K::Text}, {"amount", K::Int}, {"tokens_after", K::Int}}},
      {"gates_result_claimed", {{"event_key", K::Text}, {"final_rank", K::Int}, {"level", K::Int}}},
  };
  return s;
}

const ModeAnalyticsRegistration kAnalytics{Analytics()};
const ads::RewardedPlacementRegistration kTokensAdPlacement{static_cast<std::int32_t>(gates::kTokensAd), "gates_tokens"};

// Its layout hides all but its own chain; the dyson and exoplanet buttons give way to its button.
const gameui::HudModeRegistration kHud{EventModeId::Gates,
                                       {.layout = gameui::HudModeEntry::Layout::HideAll,
                                        .button = gameui::IconSlot::Event2,
                                        .refreshes = {EventModeId::Dyson, EventModeId::Exoplanet},
                                        .polled = true}};

}  // namespace
}  // namespace orv::events

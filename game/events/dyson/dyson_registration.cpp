// What the Dyson event installs into the game's shared layers at start: its HUD entry, its
// analytics schema (the catalogue of its events and the figures it adds to its life cycle) and
// the maker of its event: the event whole, its store's products and its save-replacement step.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "game/analytics/game_analytics.h"
#include "game/analytics/mode_analytics.h"
#include "game/events/dyson/dyson_event.h"
#include "game/events/dyson/dyson_saved_keys.h"
#include "game/events/framework/event_mode_factories.h"
#include "game/events/framework/idle_mode_registration.h"
#include "game/events/framework/event_system.h"
#include "game/localization/localization.h"
#include "game/hud/hud_modes.h"

namespace orv::events {
namespace {

ModeAnalyticsSchema Analytics() {
  using K = ModeEventKind;
  ModeAnalyticsSchema s;
  s.mode = EventModeId::Dyson;
  s.events = {
      {"dyson_joined", {{"event_key", K::Text}, {"seat", K::Int}}},
      {"dyson_entered", {{"event_key", K::Text}, {"planet", K::Int}, {"cells", K::Int}}},
      {"dyson_left", {{"event_key", K::Text}, {"planet", K::Int}, {"reason", K::Text}}},
      {"dyson_generator_bought", {{"event_key", K::Text}, {"generator", K::Int}, {"level", K::Int}}, true},
      {"dyson_upgrade_bought", {{"event_key", K::Text}, {"upgrade", K::Text}, {"level", K::Int}}},
      {"dyson_prestiged",
       {{"event_key", K::Text}, {"prestiges", K::Int}, {"dp_gained", K::Number}, {"dp_base", K::Number},
        {"multiplier", K::RoundedNumber}}},
      {"dyson_column_claimed", {{"event_key", K::Text}, {"side", K::Text}, {"claim_l", K::Int}, {"claim_r", K::Int}}},
      {"dyson_storage_collected", {{"event_key", K::Text}, {"dcr", K::Number}}},
      {"dyson_booster_used", {{"event_key", K::Text}, {"booster", K::Text}, {"gems_spent", K::Int}}},
      {"dyson_bundle_granted", {{"event_key", K::Text}, {"bundle", K::Text}, {"multiplier_after", K::RoundedNumber}}},
      {"dyson_time_warp_granted",
       {{"event_key", K::Text}, {"pack", K::Text}, {"hours", K::Number}, {"dcr", K::Number}}},
      {"dyson_planet_completed", {{"event_key", K::Text}, {"planet", K::Int}, {"rank", K::Int}}},
      {"dyson_result_claimed",
       {{"event_key", K::Text}, {"final_rank", K::Int}, {"planet", K::Int}, {"final_score", K::Number}}},
  };
  // It joins with its seat, enters and leaves at the bucket's star (its cells are the framework's
  // stage, not the star), and its result carries the star reached and the score.
  s.joined = [](const EventSystem& sys, const std::string&) -> std::vector<AnalyticsValue> {
    return {ModeAnalytics::Figure(sys, "seat")};
  };
  s.entered = [](const EventSystem& sys, std::int32_t) -> std::vector<AnalyticsValue> {
    return {ModeAnalytics::Figure(sys, "planet"), ModeAnalytics::Figure(sys, "cells")};
  };
  s.left = [](const EventSystem& sys, std::int32_t, const std::string& reason) -> std::vector<AnalyticsValue> {
    return {ModeAnalytics::Figure(sys, "planet"), reason};
  };
  s.claimed = [](const EventSystem& sys, const ResultRecord& r, std::int32_t) -> std::vector<AnalyticsValue> {
    return {r.final_rank, ModeAnalytics::Figure(sys, "planet"), r.best.Value()};
  };
  return s;
}

const ModeAnalyticsRegistration kAnalytics{Analytics()};

const gameui::HudModeRegistration kHud{EventModeId::Dyson,
                                       {.layout = gameui::HudModeEntry::Layout::Overlay,
                                        .button = gameui::IconSlot::Event3,
                                        .group = gameui::kLineupWeekdayGroup,
                                        .refreshes = gameui::kLineupWeekdayGroup,
                                        .polled = true,
                                        .credit_punch = {242 / 255.f, 210 / 255.f, 74 / 255.f, 1}}};

const EventModeFactoryRegistration kMaker{EventModeId::Dyson, [](const EventModeSources& sources) {
  return std::make_unique<MadeIdleMode<DysonEvent>>(
      sources, LoadDysonConfig(Loc::AssetDir()),
      IdleModeNames{"dyson", "DysonEvent", DysonSavedKeys::kRemoteConfig, DysonSavedKeys::kCacheSlot});
}};

}  // namespace
}  // namespace orv::events

// What the exoplanet event installs into the game's shared layers at start: its HUD entry, its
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
#include "game/events/exoplanet/exoplanet_event.h"
#include "game/events/exoplanet/exoplanet_saved_keys.h"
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
  s.mode = EventModeId::Exoplanet;
  s.events = {
      {"exoplanet_joined", {{"event_key", K::Text}, {"seat", K::Int}}},
      {"exoplanet_entered", {{"event_key", K::Text}, {"orbits", K::Int}, {"planets", K::Int}}},
      {"exoplanet_left", {{"event_key", K::Text}, {"planets", K::Int}, {"reason", K::Text}}},
      {"exoplanet_planet_bought", {{"event_key", K::Text}, {"planet", K::Int}, {"level", K::Int}}, true},
      {"exoplanet_upgrade_bought", {{"event_key", K::Text}, {"upgrade", K::Text}, {"level", K::Int}}},
      {"exoplanet_prestiged",
       {{"event_key", K::Text}, {"prestiges", K::Int}, {"ep_gained", K::Number}, {"ep_base", K::Number},
        {"multiplier", K::RoundedNumber}}},
      {"exoplanet_storage_collected", {{"event_key", K::Text}, {"ecr", K::Number}}},
      {"exoplanet_booster_used", {{"event_key", K::Text}, {"booster", K::Text}, {"gems_spent", K::Int}}},
      {"exoplanet_bundle_granted",
       {{"event_key", K::Text}, {"bundle", K::Text}, {"multiplier_after", K::RoundedNumber}}},
      {"exoplanet_time_warp_granted",
       {{"event_key", K::Text}, {"pack", K::Text}, {"hours", K::Number}, {"ecr", K::Number}}},
      {"exoplanet_result_claimed",
       {{"event_key", K::Text}, {"final_rank", K::Int}, {"planets", K::Int}, {"final_score", K::Number}}},
  };
  // It joins with its seat, enters with its orbits before its planets, and its result carries
  // the score.
  s.joined = [](const EventSystem& sys, const std::string&) -> std::vector<AnalyticsValue> {
    return {ModeAnalytics::Figure(sys, "seat")};
  };
  s.entered = [](const EventSystem& sys, std::int32_t stage) -> std::vector<AnalyticsValue> {
    return {ModeAnalytics::Figure(sys, "orbits"), stage};
  };
  s.claimed = [](const EventSystem&, const ResultRecord& r, std::int32_t stage) -> std::vector<AnalyticsValue> {
    return {r.final_rank, stage, r.best.Value()};
  };
  return s;
}

const ModeAnalyticsRegistration kAnalytics{Analytics()};

const gameui::HudModeRegistration kHud{EventModeId::Exoplanet,
                                       {.layout = gameui::HudModeEntry::Layout::Overlay,
                                        .button = gameui::IconSlot::Event4,
                                        .group = gameui::kLineupWeekdayGroup,
                                        .refreshes = gameui::kLineupWeekdayGroup,
                                        .polled = true,
                                        .credit_punch = {91 / 255.f, 184 / 255.f, 227 / 255.f, 1}}};

const EventModeFactoryRegistration kMaker{EventModeId::Exoplanet, [](const EventModeSources& sources) {
  return std::make_unique<MadeIdleMode<ExoplanetEvent>>(
      sources, LoadExoplanetConfig(Loc::AssetDir()),
      IdleModeNames{"exoplanet", "ExoplanetEvent", ExoplanetSavedKeys::kRemoteConfig, ExoplanetSavedKeys::kCacheSlot});
}};

}  // namespace
}  // namespace orv::events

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
#include "game/events/framework/event_mode_registry.h"
#include "game/events/framework/event_system.h"
#include "game/events/shared/event_wire.h"
#include "engine/platform/log.h"
#include "game/localization/localization.h"
#include "game/seams/remote_hooks.h"
#include "game/state/local_save.h"
#include "game/state/player_data.h"
#include "game/state/metrics.h"
#include "game/state/remote_gameplay_overrides.h"
#include "game/ui/hud/hud_modes.h"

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
                                        .refreshes = {EventModeId::Exoplanet},
                                        .polled = true,
                                        .credit_punch = {242 / 255.f, 210 / 255.f, 74 / 255.f, 1}}};

// The event, its system in the registry, its store's products and its save-replacement step, for
// as long as the online services live.
class MadeDyson final : public MadeEventMode {
 public:
  explicit MadeDyson(const EventModeSources& sources)
      : registry_(sources.registry ? *sources.registry : EventModeRegistry::Main()),
        event_(*sources.events, LoadDysonConfig(Loc::AssetDir()), Sources(sources)) {
    registry_.Register(event_.system());
    products_ = DysonEvent::InstallProductGrants(event_);
    LocalSave::RegisterCacheDropper(DysonSavedKeys::kCacheSlot, [this] { event_.OnSaveReplaced(); });
    // The remote numbers, whether the hub took them before this event was made or takes them later.
    if (RemoteHooks::Latest) ApplyRemote(RemoteHooks::Latest);
    remote_ = RemoteHooks::Applied.Connect([this](const RemoteHooks::TextOf& text) { ApplyRemote(text); });
  }
  ~MadeDyson() override {
    remote_.Disconnect();
    LocalSave::UnregisterCacheDropper(DysonSavedKeys::kCacheSlot);
    registry_.Unregister(event_.system());
  }

 private:
  static DysonEvent::Sources Sources(const EventModeSources& shared) {
    DysonEvent::Sources d;
    DysonEventSystem::Sources& s = d.system;
    s.functions = shared.functions;
    s.clock = shared.clock;
    s.identity = shared.identity;
    s.grants = DysonRewardGrants::Player();
    s.planets_completed = [] { return static_cast<std::int32_t>(Metrics::Get("lifetime_planets_completed")); };
    s.remote_planets_to_unlock = []() -> std::optional<std::int32_t> {
      const auto& all = RemoteGameplayOverrides::Values().EventPlanetsToUnlock;
      const auto it = all.find("dyson");
      return it == all.end() ? std::nullopt : it->second;
    };
    d.gems = [] { return PlayerData::Gems(); };
    d.spend_gems = [](std::int64_t n, const std::string& sink) { return PlayerData::TrySpendGems(n, sink); };
    d.award_gems = [](std::int64_t n, const std::string& source) { PlayerData::AwardGems(n, source); };
    d.track = [](const DysonTracked& t) { Track(t); };
    return d;
  }

  // The economy's and the store's events under the mode's catalogue; the run key comes first.
  static void Track(const DysonTracked& t) {
    GameAnalytics* a = GameAnalytics::Current();
    if (!a || t.values.empty()) return;
    std::vector<AnalyticsValue> values;
    for (std::size_t i = 1; i < t.values.size(); ++i)
      std::visit([&values](const auto& v) { values.emplace_back(v); }, t.values[i]);
    const auto* key = std::get_if<std::string>(&t.values.front());
    a->ModeEvent("dyson_" + t.event, key ? std::optional<std::string>(*key) : std::nullopt, values);
  }

  void ApplyRemote(const RemoteHooks::TextOf& text) {
    const std::optional<std::string> json = text ? text(DysonSavedKeys::kRemoteConfig) : std::nullopt;
    if (!json || json->empty()) return;
    std::string why;
    if (!event_.ApplyRemoteConfig(*json, &why))
      log::Warn("DysonEvent", std::string(DysonSavedKeys::kRemoteConfig) + " is not a readable configuration (" + why +
                                  "); keeping the shipped one.");
  }

  EventModeRegistry& registry_;
  DysonEvent event_;
  HookHandles products_;
  Connection remote_;
};

const EventModeFactoryRegistration kMaker{EventModeId::Dyson, [](const EventModeSources& sources) {
                                            return std::make_unique<MadeDyson>(sources);
                                          }};

}  // namespace
}  // namespace orv::events

// What the exoplanet event installs into the game's shared layers at start: its HUD entry, its
// analytics schema (the catalogue of its events and the figures it adds to its life cycle) and
// the maker of its event: the event whole, its store's products and its save-replacement step.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/platform/log.h"
#include "game/analytics/game_analytics.h"
#include "game/analytics/mode_analytics.h"
#include "game/events/exoplanet/exoplanet_event.h"
#include "game/events/exoplanet/exoplanet_saved_keys.h"
#include "game/events/framework/event_mode_factories.h"
#include "game/events/framework/event_mode_registry.h"
#include "game/events/framework/event_system.h"
#include "game/events/shared/event_wire.h"
#include "game/localization/localization.h"
#include "game/seams/remote_hooks.h"
#include "game/state/local_save.h"
#include "game/state/metrics.h"
#include "game/state/player_data.h"
#include "game/state/remote_gameplay_overrides.h"
#include "game/ui/hud/hud_modes.h"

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
                                        .refreshes = {EventModeId::Dyson},
                                        .polled = true,
                                        .credit_punch = {91 / 255.f, 184 / 255.f, 227 / 255.f, 1}}};

// The event, its system in the registry, its store's products and its save-replacement step, for
// as long as the online services live.
class MadeExoplanet final : public MadeEventMode {
 public:
  explicit MadeExoplanet(const EventModeSources& sources)
      : registry_(sources.registry ? *sources.registry : EventModeRegistry::Main()),
        event_(*sources.events, LoadExoplanetConfig(Loc::AssetDir()), Sources(sources)) {
    registry_.Register(event_.system());
    products_ = ExoplanetEvent::InstallProductGrants(event_);
    LocalSave::RegisterCacheDropper(ExoplanetSavedKeys::kCacheSlot, [this] { event_.OnSaveReplaced(); });
    // The remote numbers, whether the hub took them before this event was made or takes them later.
    if (RemoteHooks::Latest) ApplyRemote(RemoteHooks::Latest);
    remote_ = RemoteHooks::Applied.Connect([this](const RemoteHooks::TextOf& text) { ApplyRemote(text); });
  }
  ~MadeExoplanet() override {
    remote_.Disconnect();
    LocalSave::UnregisterCacheDropper(ExoplanetSavedKeys::kCacheSlot);
    registry_.Unregister(event_.system());
  }

 private:
  static ExoplanetEvent::Sources Sources(const EventModeSources& shared) {
    ExoplanetEvent::Sources d;
    ExoplanetEventSystem::Sources& s = d.system;
    s.functions = shared.functions;
    s.clock = shared.clock;
    s.identity = shared.identity;
    s.grants = ExoplanetRewardGrants::Player();
    s.planets_completed = [] { return static_cast<std::int32_t>(Metrics::Get("lifetime_planets_completed")); };
    s.remote_planets_to_unlock = []() -> std::optional<std::int32_t> {
      const auto& all = RemoteGameplayOverrides::Values().EventPlanetsToUnlock;
      const auto it = all.find("exoplanet");
      return it == all.end() ? std::nullopt : it->second;
    };
    d.gems = [] { return PlayerData::Gems(); };
    d.spend_gems = [](std::int64_t n, const std::string& sink) { return PlayerData::TrySpendGems(n, sink); };
    d.award_gems = [](std::int64_t n, const std::string& source) { PlayerData::AwardGems(n, source); };
    d.track = [](const ExoplanetTracked& t) { Track(t); };
    return d;
  }

  // The economy's and the store's events under the mode's catalogue; the run key comes first.
  static void Track(const ExoplanetTracked& t) {
    GameAnalytics* a = GameAnalytics::Current();
    if (!a || t.values.empty()) return;
    std::vector<AnalyticsValue> values;
    for (std::size_t i = 1; i < t.values.size(); ++i)
      std::visit([&values](const auto& v) { values.emplace_back(v); }, t.values[i]);
    const auto* key = std::get_if<std::string>(&t.values.front());
    a->ModeEvent("exoplanet_" + t.event, key ? std::optional<std::string>(*key) : std::nullopt, values);
  }

  void ApplyRemote(const RemoteHooks::TextOf& text) {
    const std::optional<std::string> json = text ? text(ExoplanetSavedKeys::kRemoteConfig) : std::nullopt;
    if (!json || json->empty()) return;
    std::string error;
    if (!event_.ApplyRemoteConfig(*json, &error))
      log::Warn("ExoplanetEvent", std::string(ExoplanetSavedKeys::kRemoteConfig) + " is not a readable configuration (" +
                                      error + "); keeping the shipped one.");
  }

  EventModeRegistry& registry_;
  ExoplanetEvent event_;
  HookHandles products_;
  Connection remote_;
};

const EventModeFactoryRegistration kMaker{EventModeId::Exoplanet, [](const EventModeSources& sources) {
                                            return std::make_unique<MadeExoplanet>(sources);
                                          }};

}  // namespace
}  // namespace orv::events

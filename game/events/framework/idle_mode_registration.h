#pragma once
// What every idle mode's registration makes: the event whole over the shared sources, its system
// in the registry, its store's products, its save-replacement step and its remote numbers
// (whether the hub took them before the event was made or takes them later), for as long as the
// online services live. Included by the modes' registration files only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/hook.h"
#include "engine/core/signal.h"
#include "engine/platform/log.h"
#include "game/analytics/game_analytics.h"
#include "game/events/framework/event_mode_factories.h"
#include "game/events/framework/event_mode_registry.h"
#include "game/events/framework/idle_mode_rewards.h"
#include "game/events/framework/idle_run_economy.h"
#include "game/seams/remote_hooks.h"
#include "game/state/local_save.h"
#include "game/state/metrics.h"
#include "game/state/player_data.h"
#include "game/state/remote_gameplay_overrides.h"

namespace orv::events {

// Where the modes differ by a name.
struct IdleModeNames {
  const char* name;           // the remote values' key of the unlock and the analytics prefix ("dyson")
  const char* owner;          // the log owner
  const char* remote_config;  // the remote key of the event's numbers
  LocalSave::CacheSlot cache_slot;
};

template <class Event>
class MadeIdleMode final : public MadeEventMode {
 public:
  MadeIdleMode(const EventModeSources& sources, typename Event::Config config, IdleModeNames names)
      : names_(names),
        registry_(sources.registry ? *sources.registry : EventModeRegistry::Main()),
        event_(*sources.events, std::move(config), Sources(sources, names)) {
    registry_.Register(event_.system());
    products_ = Event::InstallProductGrants(event_);
    LocalSave::RegisterCacheDropper(names_.cache_slot, [this] { event_.OnSaveReplaced(); });
    if (RemoteHooks::Latest) ApplyRemote(RemoteHooks::Latest);
    remote_ = RemoteHooks::Applied.Connect([this](const RemoteHooks::TextOf& text) { ApplyRemote(text); });
  }
  ~MadeIdleMode() override {
    remote_.Disconnect();
    LocalSave::UnregisterCacheDropper(names_.cache_slot);
    registry_.Unregister(event_.system());
  }

 private:
  static typename Event::Sources Sources(const EventModeSources& shared, IdleModeNames names) {
    typename Event::Sources d;
    auto& s = d.system;
    s.functions = shared.functions;
    s.clock = shared.clock;
    s.identity = shared.identity;
    s.grants = IdleRewardGrants::Player();
    s.planets_completed = [] { return static_cast<std::int32_t>(Metrics::Get("lifetime_planets_completed")); };
    s.remote_planets_to_unlock = [name = std::string(names.name)]() -> std::optional<std::int32_t> {
      const auto& all = RemoteGameplayOverrides::Values().EventPlanetsToUnlock;
      const auto it = all.find(name);
      return it == all.end() ? std::nullopt : it->second;
    };
    d.gems = [] { return PlayerData::Gems(); };
    d.spend_gems = [](std::int64_t n, const std::string& sink) { return PlayerData::TrySpendGems(n, sink); };
    d.award_gems = [](std::int64_t n, const std::string& source) { PlayerData::AwardGems(n, source); };
    d.track = [prefix = std::string(names.name) + "_"](const IdleTracked& t) { Track(prefix, t); };
    return d;
  }

  // The economy's and the store's events under the mode's catalogue; the run key comes first.
  static void Track(const std::string& prefix, const IdleTracked& t) {
    GameAnalytics* a = GameAnalytics::Current();
    if (!a || t.values.empty()) return;
    std::vector<AnalyticsValue> values;
    for (std::size_t i = 1; i < t.values.size(); ++i)
      std::visit([&values](const auto& v) { values.emplace_back(v); }, t.values[i]);
    const auto* key = std::get_if<std::string>(&t.values.front());
    a->ModeEvent(prefix + t.event, key ? std::optional<std::string>(*key) : std::nullopt, values);
  }

  void ApplyRemote(const RemoteHooks::TextOf& text) {
    const std::optional<std::string> json = text ? text(names_.remote_config) : std::nullopt;
    if (!json || json->empty()) return;
    std::string why;
    if (!event_.ApplyRemoteConfig(*json, &why))
      log::Warn(names_.owner, std::string(names_.remote_config) + " is not a readable configuration (" + why +
                                  "); keeping the shipped one.");
  }

  IdleModeNames names_;
  EventModeRegistry& registry_;
  Event event_;
  HookHandles products_;
  Connection remote_;
};

}  // namespace orv::events

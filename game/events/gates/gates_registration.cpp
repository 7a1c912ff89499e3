// What the gates event installs into the game's shared layers at start: its HUD entry, its
// analytics schema (the catalogue of its events), its rewarded placements and the maker of its
// event: its configuration, one saved record, the system in the registry, its store's products
// and its save-replacement step.
#include <memory>
#include <optional>
#include <string>

#include "game/analytics/mode_analytics.h"
#include "game/events/framework/event_mode_factories.h"
#include "game/events/framework/event_mode_registry.h"
#include "game/events/gates/gates_ads.h"
#include "game/events/gates/gates_config_io.h"
#include "game/events/gates/gates_event_system.h"
#include "game/localization/localization.h"
#include "game/seams/product_grants.h"
#include "game/seams/remote_hooks.h"
#include "game/state/local_save.h"
#include "game/state/metrics.h"
#include "game/state/player_data.h"
#include "game/state/remote_gameplay_overrides.h"
#include "game/hud/hud_modes.h"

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
                                        .refreshes = gameui::kLineupWeekdayGroup,  // the line-up modes that give way to it
                                        .polled = true}};

// The event, its system in the registry, its store's products and its save-replacement step, for
// as long as the online services live. The scene host and the runner's session are set when the
// run's mode switch is made.
class MadeGates final : public MadeEventMode {
 public:
  explicit MadeGates(const EventModeSources& sources)
      : registry_(sources.registry ? *sources.registry : EventModeRegistry::Main()),
        system_(*sources.events, ::orv::gates::LoadGatesEventConfig(Loc::AssetDir()), state_, Sources(sources)) {
    registry_.Register(system_.system());
    for (const char* id : {GatesEconomy::kCheapBundle, GatesEconomy::kDeluxeBundle, GatesEconomy::kPacks[0],
                           GatesEconomy::kPacks[1], GatesEconomy::kPacks[2]})
      products_ += ProductGrants::InstallGrant(id, [this, product = std::string(id)] {
        return system_.economy().Grant(product);
      });
    LocalSave::RegisterCacheDropper(GatesSavedKeys::kCacheSlot, [this] {
      state_.DropCache();
      system_.ResetSession();
    });
    if (RemoteHooks::Latest) ApplyRemote(RemoteHooks::Latest);
    remote_ = RemoteHooks::Applied.Connect([this](const RemoteHooks::TextOf& text) { ApplyRemote(text); });
    system_.Init();
  }
  ~MadeGates() override {
    remote_.Disconnect();
    LocalSave::UnregisterCacheDropper(GatesSavedKeys::kCacheSlot);
    registry_.Unregister(system_.system());
  }

 private:
  static GatesEventSystem::Sources Sources(const EventModeSources& shared) {
    GatesEventSystem::Sources s;
    s.functions = shared.functions;
    s.clock = shared.clock;
    s.identity = shared.identity;
    s.grants = IdleRewardGrants::Player();
    s.planets_completed = [] { return static_cast<std::int32_t>(Metrics::Get("lifetime_planets_completed")); };
    s.remote_planets_to_unlock = []() -> std::optional<std::int32_t> {
      const auto& all = RemoteGameplayOverrides::Values().EventPlanetsToUnlock;
      const auto it = all.find("gates");
      return it == all.end() ? std::nullopt : it->second;
    };
    s.award_gems = [](std::int64_t n, const std::string& source) { PlayerData::AwardGems(n, source); };
    return s;
  }

  void ApplyRemote(const RemoteHooks::TextOf& text) {
    const std::optional<std::string> json = text ? text(GatesSavedKeys::kRemoteConfig) : std::nullopt;
    if (json) system_.ApplyConfigText(*json);
  }

  EventModeRegistry& registry_;
  GatesEventState state_;
  GatesEventSystem system_;
  HookHandles products_;
  Connection remote_;
};

const EventModeFactoryRegistration kMaker{EventModeId::Gates, [](const EventModeSources& sources) {
                                            return std::make_unique<MadeGates>(sources);
                                          }};

}  // namespace
}  // namespace orv::events

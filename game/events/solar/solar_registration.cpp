// What the solar event installs into the game's shared layers at start: its HUD entry, its
// analytics schema (the catalogue of its events), its rewarded placements, its boost ladder,
// its rewarded-offer channel, the boost info its mode opens from the HUD, and the maker of its
// event: its configuration, one saved record, the system in the registry, its store's products
// and its save-replacement step.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/icon_sheet.h"
#include "game/analytics/game_analytics.h"
#include "game/analytics/mode_analytics.h"
#include "game/events/framework/event_mode_factories.h"
#include "game/events/framework/event_mode_registry.h"
#include "game/events/solar/solar_ads.h"
#include "game/events/solar/solar_event_system.h"
#include "game/localization/localization.h"
#include "game/seams/product_grants.h"
#include "game/state/local_save.h"
#include "game/state/metrics.h"
#include "game/state/player_data.h"
#include "game/state/remote_gameplay_overrides.h"
#include "game/monetisation/rewarded_offer.h"
#include "game/seams/mode_boost_info.h"
#include "game/hud/gameplay_ui.h"
#include "game/hud/hud_modes.h"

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

// Its layout keeps the run's screen; its button refreshes with the other modes of the line-up's
// weekend slot, which share its window.
const gameui::HudModeRegistration kHud{EventModeId::Solar,
                                       {.layout = gameui::HudModeEntry::Layout::OnMainRun,
                                        .button = gameui::IconSlot::Event1,
                                        .group = gameui::kLineupWeekendGroup,
                                        .refreshes = gameui::kLineupWeekendGroup,
                                        .polled = true,
                                        .galaxy_text_key = "UI.Hud.SolarSystem"}};

// The event, its system in the registry, its store's products and its save-replacement step, for
// as long as the online services live. The run host is set when the run's mode switch is made.
class MadeSolar final : public MadeEventMode {
 public:
  explicit MadeSolar(const EventModeSources& sources)
      : registry_(sources.registry ? *sources.registry : EventModeRegistry::Main()),
        config_(LoadSolarConfig(Loc::AssetDir())),
        system_(*sources.events, config_, state_, Sources(sources)) {
    registry_.Register(system_.system());
    // The run builds the solar variants of the owned weapons while it plays the stops.
    weapons_ = SolarRunWeapons{[this] { return system_.InEvent(); }, [this] { return &config_->EventWeapons; },
                               [this](AttackKind kind) { return config_.WeaponName(static_cast<std::int32_t>(kind)); },
                               [this](AttackKind kind) { return config_.WeaponDescription(static_cast<std::int32_t>(kind)); }}
                   .Install();
    for (const char* id : {SolarShop::kBundleA, SolarShop::kBundleB, SolarShop::kPacks[0], SolarShop::kPacks[1],
                           SolarShop::kPacks[2]})
      products_ += ProductGrants::InstallGrant(id, [this, product = std::string(id)] {
        return system_.economy().shop.Grant(product);
      });
    LocalSave::RegisterCacheDropper(SolarSavedKeys::kCacheSlot, [this] {
      state_.DropCache();
      system_.ResetSession();
    });
  }
  ~MadeSolar() override {
    weapons_.Clear();
    LocalSave::UnregisterCacheDropper(SolarSavedKeys::kCacheSlot);
    registry_.Unregister(system_.system());
  }

 private:
  static SolarEventSystem::Sources Sources(const EventModeSources& shared) {
    SolarEventSystem::Sources s;
    s.functions = shared.functions;
    s.clock = shared.clock;
    s.identity = shared.identity;
    s.grants = SolarRewardGrants::Player();
    s.planets_completed = [] { return static_cast<std::int32_t>(Metrics::Get("lifetime_planets_completed")); };
    s.remote_planets_to_unlock = []() -> std::optional<std::int32_t> {
      const auto& all = RemoteGameplayOverrides::Values().EventPlanetsToUnlock;
      const auto it = all.find("solar");
      return it == all.end() ? std::nullopt : it->second;
    };
    s.in_event_economy = [] { return PlayerData::InEventEconomy(); };
    s.award_gems = [](std::int64_t n, const std::string& source) { PlayerData::AwardGems(n, source); };
    s.set_slot_cap = [](std::int32_t cap) { PlayerData::SetEventSlotCap(cap); };
    s.boost_changed = [] { PlayerData::RaiseBoostChanged(); };
    return s;
  }

  EventModeRegistry& registry_;
  SolarEventConfig config_;
  SolarEventState state_;
  SolarEventSystem system_;
  HookHandles products_;
  HookHandles weapons_;
};

const EventModeFactoryRegistration kMaker{EventModeId::Solar, [](const EventModeSources& sources) {
                                            return std::make_unique<MadeSolar>(sources);
                                          }};

}  // namespace
}  // namespace orv::events

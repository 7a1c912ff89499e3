// What the asteroid event installs into the game's shared layers at start: its HUD entry, its
// analytics schema (the catalogue of its events and the variant of its join), its rewarded
// placements, its boost ladder, its rewarded-offer channel and the maker of its event.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/icon_sheet.h"
#include "game/analytics/mode_analytics.h"
#include "game/events/asteroid/asteroid_ads.h"
#include "game/events/asteroid/asteroid_event.h"
#include "game/events/asteroid/screens/asteroid_screens.h"
#include "game/events/asteroid/scene/asteroid_mode_session.h"
#include "game/events/framework/event_mode_factories.h"
#include "game/events/framework/event_mode_registry.h"
#include "game/localization/localization.h"
#include "game/state/metrics.h"
#include "game/state/remote_gameplay_overrides.h"
#include "game/events/framework/event_system.h"
#include "game/monetisation/rewarded_offer.h"
#include "game/hud/hud_modes.h"

namespace orv::events {
namespace {

// Builds the schema by value; it is called once, to initialise `kAnalytics` below.
ModeAnalyticsSchema Analytics() {
  using K = ModeEventKind;
  ModeAnalyticsSchema s;
  s.mode = EventModeId::Asteroid;
  // Each entry pairs an event name with its parameters, and each parameter with the kind of value
  // it carries. A call that reports an event has to agree with its entry here, so a renamed or
  // retyped parameter must change on both sides.
  s.events = {
      {"asteroid_joined", {{"event_key", K::Text}, {"variant", K::Text}}},
      {"asteroid_entered", {{"event_key", K::Text}, {"field", K::Int}}},
      {"asteroid_left", {{"event_key", K::Text}, {"field", K::Int}, {"reason", K::Text}}},
      {"asteroid_field_completed",
       {{"event_key", K::Text}, {"field", K::Int}, {"seconds", K::RoundedSeconds}, {"boosters_bought", K::Int}}},
      {"asteroid_weapon_unlocked", {{"event_key", K::Text}, {"weapon", K::Text}, {"step", K::Int}, {"ship", K::Int}}},
      {"asteroid_ship_bought", {{"event_key", K::Text}, {"ship", K::Int}, {"slots", K::Int}}},
      {"asteroid_upgrade_bought", {{"event_key", K::Text}, {"upgrade", K::Text}, {"level", K::Int}}},
      {"asteroid_booster_granted", {{"product_id", K::Text}, {"event_key", K::Text}, {"field", K::Int}}},
      {"asteroid_bundle_granted", {{"event_key", K::Text}, {"product_id", K::Text}}},
      {"asteroid_result_claimed", {{"event_key", K::Text}, {"final_rank", K::Int}, {"field", K::Int}}},
  };
  // A join without a variant is a solo one.
  s.joined = [](const EventSystem&, const std::string& variant) -> std::vector<AnalyticsValue> {
    // Yields one value, the variant, although the joined event also lists `event_key`; the key is
    // not this callback's to supply.
    return {variant.empty() ? std::string("solo") : variant};
  };
  return s;
}

// These namespace-scope objects register through their constructors during static initialisation,
// in the order written here. Nothing outside can name them, as the namespace is anonymous. If the
// code is linked from a static library, the linker may drop an object file that nothing refers to,
// and the registrations with it.
const ModeAnalyticsRegistration kAnalytics{Analytics()};
const ads::RewardedPlacementRegistration kBoostAdPlacement{static_cast<std::int32_t>(asteroid::kBoostAd), "asteroid_boost_ad"};
// The offer channel below names this same placement, so the two must keep using one constant.
const ads::RewardedPlacementRegistration kRewardedOfferAdPlacement{static_cast<std::int32_t>(asteroid::kRewardedOfferAd), "asteroid_rewarded_offer"};
// Filled by position: the three floats share a type, as do the four strings, so swapping two of
// them still compiles. The ad it names is the placement registered above.
const monetisation::AdLadderRegistration kBoostLadder{{{asteroid::kBoostLadder, 2.0f, 0.1f, 5.0f},
                                                   asteroid::kBoostAd,
                                                   "Popups.AdInfo.AsteroidBoostTitle",
                                                   "Popups.AdInfo.AsteroidBoostDesc",
                                                   "Popups.AdInfo.AsteroidBoostMaxDesc",
                                                   "Popups.AdInfo.AsteroidBoostButton"}};
// Its field is its own: the event pays both of its pickup's rewards, the gems with its own glyph.
const monetisation::OfferChannelRegistration kOfferChannel{{.channel = asteroid::kOfferChannel,
                                                            .mode = EventModeId::Asteroid,
                                                            .gems = asteroid::kOfferGems,
                                                            .credits = asteroid::kOfferCredits,
                                                            .key_prefix = "rewardedoffer.asteroid",
                                                            .gem_min = 10,
                                                            .gem_max = 25,
                                                            .gem_title_key = "Popups.RewardedAdOffer.AsteroidGemTitle",
                                                            .credit_title_key = "Popups.RewardedAdOffer.AsteroidCreditTitle",
                                                            .gem_glyph = kIconCrystal,
                                                            .placement = asteroid::kRewardedOfferAd}};

// Designated initialisers must follow the order in which the struct declares its members. The
// entry's own group and the one it refreshes are the same constant here.
const gameui::HudModeRegistration kHud{EventModeId::Asteroid,
                                       {.layout = gameui::HudModeEntry::Layout::Overlay,
                                        .button = gameui::IconSlot::Event5,
                                        .group = gameui::kLineupWeekendGroup,
                                        .refreshes = gameui::kLineupWeekendGroup,
                                        .polled = true}};

// The event, its system in the registry, the scene's and the store's hooks into it, for as long as
// the online services live.
class MadeAsteroid final : public MadeEventMode {
 public:
  // `sources.events` is dereferenced at once and must not be null, while a missing registry falls
  // back to the main one. The event is complete before the body runs, so what gets registered and
  // hooked is already usable.
  explicit MadeAsteroid(const EventModeSources& sources)
      : registry_(sources.registry ? *sources.registry : EventModeRegistry::Main()),
        event_(*sources.events, LoadAsteroidConfig(Loc::AssetDir()), Sources(sources)) {
    registry_.Register(event_.system());
    // The hook captures `this` and hands out the address of `event_`, so the object must stay
    // where it was built; the maker below keeps it on the heap.
    scene_ = AsteroidSceneHooks::Event.Install([this] { return &event_; });
    products_ = AsteroidScreens::InstallProductGrants(event_);
  }
  // The body runs before any member is destroyed, so the system leaves the registry while the
  // event still exists. The members then go in reverse order: the product and scene handles first,
  // the event after them.
  ~MadeAsteroid() override { registry_.Unregister(event_.system()); }

 private:
  // Takes the functions, clock and identity from the shared sources and adds the asteroid event's
  // own. It is static because it runs while the members are still being initialised. The return
  // type is qualified since plain `Sources` names this function inside the class.
  static AsteroidEvent::Sources Sources(const EventModeSources& shared) {
    AsteroidEvent::Sources s;
    s.functions = shared.functions;
    s.clock = shared.clock;
    s.identity = shared.identity;
    s.grants = AsteroidGrants::Player();
    // Read anew on each call, so the count follows the metric while the event lives.
    s.planets_completed = [] { return static_cast<std::int32_t>(Metrics::Get("lifetime_planets_completed")); };
    s.remote_planets_to_unlock = []() -> std::optional<std::int32_t> {
      const auto& all = RemoteGameplayOverrides::Values().EventPlanetsToUnlock;
      const auto it = all.find("asteroid");
      // The map's value is itself optional, so a missing entry and an entry without a number both
      // come out as nullopt; an entry of 12 gives 12.
      return it == all.end() ? std::nullopt : it->second;
    };
    return s;
  }

  // Held by reference and used in the destructor, so the registry must outlive this object.
  EventModeRegistry& registry_;
  // Must stay declared above the two handles: declaration order is what makes them go before the
  // event they point into.
  AsteroidEvent event_;
  HookHandle scene_;
  HookHandles products_;
};

// Only the lambda is registered at start. The event is built when the lambda is called with its
// sources, and the caller owns the result.
const EventModeFactoryRegistration kMaker{EventModeId::Asteroid, [](const EventModeSources& sources) {
                                            return std::make_unique<MadeAsteroid>(sources);
                                          }};

}  // namespace
}  // namespace orv::events

// The paid offers' entry of the gameplay scene's feature list: the offer popup's template, the
// figures its texts read from the satellite configuration (the drones add theirs), the director stepped with
// the run and heard by the ads, the purchases, onboarding and the app's pauses, and the HUD's
// offer buttons in the icon column.
#include <memory>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/time.h"
#include "engine/platform/clock.h"
#include "game/features/gameplay_features.h"
#include "game/monetisation/offer_button_rules.h"
#include "game/monetisation/offer_kinds.h"
#include "game/monetisation/offer_popup_director.h"
#include "game/monetisation/purchase_controller.h"
#include "game/monetisation/views/ads_host.h"
#include "game/monetisation/views/offer_button_ui.h"
#include "game/monetisation/views/offer_contents.h"
#include "game/monetisation/views/offer_popup.h"
#include "game/monetisation/views/rewarded_ad_offer_ui.h"
#include "game/online/user_service.h"
#include "game/progression/onboarding/onboarding_controller.h"
#include "game/satellites/satellite_system.h"
#include "game/seams/store_hooks.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"
#include "game/hud/gameplay_ui.h"
#include "game/hud/icons_ui.h"
#include "game/monetisation/views/offer_open.h"

namespace orv::monetisation {
namespace {

// Compared against unscaled time. A check at 100 s sets the next one for 120 s, so a window that
// opens at 101 s gets its button on the first tick at or after 120 s.
constexpr float kScheduleCheckSeconds = 20;

// Shared by the install, tick and teardown lambdas through one shared_ptr, so it lives as long as
// one of them is held. What install puts here is released by teardown, in an order that matters
// (see there).
struct OffersState {
  std::unique_ptr<OfferPopupDirector> director;
  std::vector<ScopedConnection> subs;
  // Holds the handles of the hooks and held templates that install sets up, so that teardown can
  // drop them together.
  HookHandles held;
  std::vector<Ref<OfferButtonUI>> buttons;  // pack, no-ads, tournament
  // The tournament button follows the window, which opens and closes with time alone.
  float next_schedule_check = 0;
  // The last visibility seen by the tick. Comparing against it keeps the periodic check from
  // refreshing the buttons when nothing has changed.
  bool tournament_visible = false;
  Ref<RewardedAdOfferUI> pickup;
  bool started = false;
};

// Has the live buttons re-read their own state first, then refreshes the icon column. Null
// references in the live list are skipped. Purchases, onboarding steps, the player data signals
// and the tournament window all come through here.
void RaiseOffersChanged() {
  for (const Ref<OfferButtonUI>& b : OfferButtonUI::Live())
    if (b) b->Refresh();
  RefreshOfferIcons();
}

// Gives the director its outside world as callbacks. The popup controller is looked up on each
// call and not captured, so a request made while there is none is dropped without an error.
OfferPopupDirector::Services DirectorServices() {
  OfferPopupDirector::Services s;
  s.enqueue = [](std::function<void()> show, float delay, int priority, const std::string& key) {
    if (auto* p = gameui::GamePopupController::Instance()) p->EnqueuePopup(std::move(show), delay, priority, key);
  };
  s.show = [](OfferPopupKind kind, const std::string& trigger) {
    if (auto* p = gameui::GamePopupController::Instance()) OpenOfferPopup(*p, kind, trigger, {}, false);
  };
  s.event_shown = [] { return gameui::GameplayUI::IsAwayFromOwnPlanet(); };
  // An offer counts as priced only when the store front returns a price for its product. Until
  // then a session offer can be held back, and the ProductsReady subscription below tries it
  // again.
  s.priced = [](OfferPopupKind kind) { return StoreFront::Price(OfferKinds::ProductIdFor(kind)).has_value(); };
  s.realtime = [] { return static_cast<double>(Time::realtimeSinceStartup()); };
  // 100 ns ticks from the device's UTC clock.
  s.utc_ticks = [] { return clock::UnixMillis() * 10'000; };
  return s;
}

// The three lambdas capture the same state object. The HUD and the run are named as predecessors
// because install reads the HUD, its icon column and the popup stack from the parts.
ORV_GAMEPLAY_FEATURE(Offers) {
  auto state = std::make_shared<OffersState>();
  return {.name = "offers",
          .after = {"hud", "run"},
          .install =
              [state](features::GameplayParts& parts) {
                if (parts.popups) state->held += OfferPopup::InstallHeld(*parts.popups);
                InstallOfferContents(state->held);
                state->held += OfferKinds::InstallItemReads();
                state->held +=
                    OfferHooks::SatellitesTabOpened.Install([] { return satellites::SatelliteSystem::SatellitesTabOpened(); });
                if (parts.shell.show_everything) state->held += OfferHooks::ShowEverything.Install(parts.shell.show_everything);
                auto user = parts.user;
                // The accessor is captured, not the service, so each query finds the current user
                // service. With no accessor or no service the count reads 0.
                state->held += OfferHooks::LifetimePurchaseCount.Install([user] {
                  online::UserService* u = user ? user() : nullptr;
                  return u ? u->record().LifetimePurchaseCount : 0;
                });

                state->director = std::make_unique<OfferPopupDirector>(DirectorServices());
                // The subscriptions below capture this raw pointer. It stays valid for them only
                // because teardown clears the subscriptions before it resets the director.
                OfferPopupDirector* d = state->director.get();
                state->subs.emplace_back(progression::OnboardingController::Changed.Connect([d] {
                  d->TryShowSessionOffer();
                  RaiseOffersChanged();
                }));
                // The director handles the purchase before the buttons refresh, so the refresh
                // reads the state as the director leaves it.
                state->subs.emplace_back(PurchaseController::PurchaseSuccessful.Connect([d](const std::string& product) {
                  d->OnPurchaseSuccessful(product);
                  RaiseOffersChanged();
                }));
                state->subs.emplace_back(OfferKinds::Presented.Connect(&OfferPopupDirector::OnOfferPresented));
                // A session offer held for want of a price is tried again once the store has one.
                state->subs.emplace_back(StoreFront::ProductsReady.Connect([d] { d->TryShowSessionOffer(); }));
                // Without an ads host, or with a host that has no controller yet, the director
                // does not hear of closed ads for this scene; the rest of the feature still
                // installs.
                if (AdsHost* host = AdsHost::Instance(); host && host->Controller()) {
                  AdvertisementController* ads = host->Controller();
                  state->subs.emplace_back(ads->OnRewardedAdClosed.Connect([d] { d->OnRewardedAdClosed(); }));
                  state->subs.emplace_back(ads->OnInterstitialAdClosed.Connect([d] { d->OnInterstitialAdClosed(); }));
                }
                // Pause and focus feed the same two director calls with opposite senses: paused
                // true means background, gained true means foreground. Where the platform reports
                // both, one trip out of the app reaches the director twice.
                state->subs.emplace_back(Application::paused.Connect([d](bool paused) {
                  paused ? d->OnBackground() : d->OnForeground();
                }));
                state->subs.emplace_back(Application::focusChanged.Connect([d](bool gained) {
                  gained ? d->OnForeground() : d->OnBackground();
                }));
                for (Signal<>* s : {&PlayerData::OfferSeenChanged, &PlayerData::PrestigeBoostChanged,
                                    &PlayerData::BoostChanged, &PlayerData::TournamentOfferClimbChanged})
                  state->subs.emplace_back(s->Connect([] { RaiseOffersChanged(); }));

                if (parts.hud) {
                  // The remote reward values are in the settings before the pickup takes its copy.
                  if (OfferHooks::ApplyRemoteOfferValues) OfferHooks::ApplyRemoteOfferValues();
                  RewardedAdOfferUI* pickup = RewardedAdOfferUI::BuildOnHud(parts.hud->gameObject());
                  // Config has to be set before Init, because the pickup is built from it and its
                  // daily limit is captured by value at that point.
                  pickup->Config = ActiveRewardedAdOfferConfig();
                  pickup->Init(Time::realtimeSinceStartup());
                  state->pickup = Ref<RewardedAdOfferUI>(pickup);
                }
                // A HUD without an icon column leaves the button list empty, which the size test
                // in the tick relies on to skip the tournament check.
                if (parts.hud && parts.hud->Icons) {
                  gameui::IconsUI* column = parts.hud->Icons.get();
                  OfferButtonUI* pack = OfferButtonUI::Build(OfferButtonMode::Sequential, OfferPopupKind::StarterPack);
                  OfferButtonUI* no_ads = OfferButtonUI::Build(OfferButtonMode::Fixed, OfferPopupKind::NoAds);
                  OfferButtonUI* tournament = OfferButtonUI::Build(OfferButtonMode::Fixed, OfferPopupKind::TournamentOffer);
                  // The order is fixed: the icon entries and the slots below pair with these by
                  // index, and the tick reads index 2 as the tournament button. A new button
                  // belongs at the end, and kOfferIconSlots may not have more entries than this
                  // list.
                  state->buttons = {Ref<OfferButtonUI>(pack), Ref<OfferButtonUI>(no_ads), Ref<OfferButtonUI>(tournament)};
                  state->held += RegisterOfferIconEntries({state->buttons[0], state->buttons[1], state->buttons[2]});
                  for (std::size_t i = 0; i < kOfferIconSlots.size(); ++i)
                    column->SetButton(kOfferIconSlots[i], state->buttons[i]->gameObject());
                }
              },
          .tick =
              [state](float dt) {
                // Ready once the scene's first frame runs, so the popup stack and the HUD are up.
                if (!state->started && state->director) {
                  state->started = true;
                  // Runs once, before the director's first Tick in the same frame.
                  state->director->Start();
                }
                if (state->director) state->director->Tick(dt);
                // The tournament button shows and hides with the window, within the check period.
                if (state->buttons.size() >= 3 && state->buttons[2] && Time::unscaledTime() >= state->next_schedule_check) {
                  state->next_schedule_check = Time::unscaledTime() + kScheduleCheckSeconds;
                  // An empty kind means the button has nothing to show. Only a switch between
                  // empty and filled triggers a refresh.
                  const bool visible = state->buttons[2]->VisibleKind().has_value();
                  if (visible != state->tournament_visible) {
                    state->tournament_visible = visible;
                    RaiseOffersChanged();
                  }
                }
                // The main game's pickup does not fly over an event mode.
                if (state->pickup && gameui::GameplayUI::IsAwayFromOwnPlanet()) {
                  // An armed pickup, still waiting for a broken cell, is dismissed as well as a
                  // flying one, so none can spawn while the player is away.
                  RewardedAdPickup* p = state->pickup->Pickup();
                  if (p && (p->active() || p->armed())) state->pickup->DismissLiveOffer();
                }
              },
          .teardown =
              [state] {
                // Subscriptions go first, since their lambdas hold the raw director pointer and a
                // signal raised after the reset would reach a destroyed object. The hooks follow,
                // before the director and the button references are let go.
                state->subs.clear();
                state->held.Clear();
                state->director.reset();
                state->buttons.clear();
                state->pickup = {};
              }};
}

}  // namespace
}  // namespace orv::monetisation

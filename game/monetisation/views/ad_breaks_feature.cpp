// The ads' entry of the gameplay scene's feature list: the HUD's boost button and the interstitial
// director stepped with the run, registering its breaks on cleared planets and prestiges.
#include <memory>

#include "engine/core/application.h"
#include "engine/core/time.h"
#include "engine/ui/rect_transform.h"
#include "game/features/gameplay_features.h"
#include "game/monetisation/interstitial_director.h"
#include "game/monetisation/views/ad_break_popup.h"
#include "game/monetisation/views/ad_info_popup.h"
#include "game/monetisation/views/ads_host.h"
#include "game/monetisation/views/boost_ad_button_ui.h"
#include "game/online/user_service.h"
#include "game/progression/onboarding/onboarding_controller.h"
#include "game/progression/prestige_system.h"
#include "game/progression/quests/quest_tracker.h"
#include "game/mining/player_ship.h"
#include "game/run/views/planet_mining_setup.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"
#include "game/hud/gameplay_ui.h"

namespace orv::monetisation {
namespace {

// Held together by the install, tick and teardown closures. The connections in `subs` call the
// director through a raw pointer, so they must go before it does; being declared after it, they
// are also destroyed first.
struct AdBreaksState {
  std::unique_ptr<InterstitialDirector> director;
  std::vector<ScopedConnection> subs;
  Ref<BoostAdButtonUI> button;
};

// Install binds the hooks and builds the director, tick steps it and sets the button's visibility,
// and teardown undoes the bindings. It is placed after "hud" and "run" because install reads those
// two parts.
ORV_GAMEPLAY_FEATURE(AdBreaks) {
  auto state = std::make_shared<AdBreaksState>();
  return {.name = "ad-breaks",
          .after = {"hud", "run"},
          .install =
              [state](features::GameplayParts& parts) {
                // This hook and the two BoostAdButtonUI ones are static, so they outlast the scene
                // unless teardown clears them.
                BoostActivation::Report = [] { progression::QuestTracker::ReportBoostActivated(); };
                BoostAdButtonUI::AnyPopupOpen = [] {
                  auto* p = gameui::GamePopupController::Instance();
                  return p && p->IsPopupActive();
                };
                // Without a HUD no button is built, and the later uses of `button` test for that.
                if (parts.hud) {
                  state->button = BoostAdButtonUI::BuildOnHud(parts.hud->gameObject());
                  parts.hud->SideWidget = state->button->gameObject();
                }
                // The ad-ROAS mode's boost goes through the ladder's confirmation.
                Ref<BoostAdButtonUI> button = state->button;
                // The model is read when the popup opens, not at install, so the popup shows the
                // button's current multiplier and minutes. Minutes are passed as a whole number:
                // 1200 seconds give 20, and 90 give 1.
                BoostAdButtonUI::OpenLadderPopup = [button](AdLadderKind kind, std::function<void(float)> rewarded) {
                  const BoostAdButton model = button ? button->Model : BoostAdButton{};
                  return AdInfoPopup::Show(kind, std::move(rewarded), model.multiplier, model.add_seconds_per_ad / 60);
                };

                InterstitialDirector::Ads ads;
                ads.set_demand = [](bool no_ads, bool wanted) {
                  if (auto* h = AdsHost::Instance(); h && h->Controller()) h->Controller()->SetAdDemand(no_ads, wanted);
                };
                // The host and its controller are looked up on every call, so one that appears or
                // goes after install is noticed. While there is none, the queries below answer
                // false and the requests do nothing.
                auto ctl = [] { return AdsHost::Instance() ? AdsHost::Instance()->Controller() : nullptr; };
                ads.interstitial_loaded = [ctl] { return ctl() && ctl()->IsInterstitialLoaded(); };
                ads.showing_ad = [ctl] { return ctl() && ctl()->IsShowingAd(); };
                ads.show_interstitial = [ctl](const std::string& placement) {
                  return ctl() && ctl()->ShowInterstitial(placement);
                };
                // Minus infinity stands for no known ad: the time since it is infinite, so any
                // minimum gap measured from it has passed.
                ads.last_ad_closed = [ctl] {
                  return ctl() ? ctl()->LastAdClosedRealtime() : -std::numeric_limits<double>::infinity();
                };
                ads.retry_floor_units = [ctl] {
                  if (ctl()) ctl()->RetryFloorUnitsNow();
                };
                // Starts from a copy of the shared services and replaces fields in that copy only;
                // whatever is not assigned below keeps the value it had there.
                InterstitialDirector::Game g = InterstitialDirector::Services;
                g.now = [] { return static_cast<double>(Time::realtimeSinceStartup()); };
                // `user` is a getter that may itself be empty, and it is called each time so that
                // the current user is seen. With no user the answers are not loaded, a register
                // time of -1 and 0 purchases.
                auto user = parts.user;
                g.user_loaded = [user] {
                  auto* u = user ? user() : nullptr;
                  return u && u->IsUserLoaded();
                };
                g.register_time_s = [user] {
                  auto* u = user ? user() : nullptr;
                  return u ? u->GetRegisterTime() : std::int64_t{-1};
                };
                g.lifetime_purchases = [user] {
                  auto* u = user ? user() : nullptr;
                  return u ? u->record().LifetimePurchaseCount : 0;
                };
                g.has_no_ads = [] { return PlayerData::HasNoAds(); };
                g.onboarding_stage = [] { return static_cast<std::int32_t>(progression::OnboardingController::CurrentStage()); };
                g.pointing_prestige = [] { return progression::OnboardingController::ShouldPointPrestigeTab(); };
                g.in_event_mode = [] { return gameui::GameplayUI::IsAwayFromOwnPlanet(); };
                g.main_screen_covered = [] { return gameui::GameplayUI::IsMainScreenCovered(); };
                auto popups = [] { return gameui::GamePopupController::Instance(); };
                g.popup_busy = [popups] { return popups() && popups()->IsPopupActive(); };
                g.popup_showing = [popups] { return popups() && popups()->IsPopupShowing(); };
                // Singles out the state where something is still on screen but no popup is active,
                // which popup_showing alone cannot tell from an open popup.
                g.popup_closing_without_active = [popups] {
                  return popups() && popups()->IsPopupShowing() && !popups()->ActivePopup();
                };
                g.break_screen_on_top = [popups] {
                  // Leaving an event mode or a completed-planet screen is a natural break.
                  if (gameui::GameplayUI::IsAwayFromOwnPlanet()) return true;
                  auto* p = popups() ? popups()->ActivePopup() : nullptr;
                  if (!p) return false;
                  const std::string name = p->gameObject()->name();
                  // The match is on part of the game object's name, so renaming those popups'
                  // objects would stop them counting as a break without any error.
                  return name.find("PlanetCompleted") != std::string::npos || name.find("AttackSelect") != std::string::npos;
                };
                Ref<run::PlanetMiningSetup> run(parts.run);
                g.completion_running = [run] { return run && run->IsCompletionRunning(); };
                // An unset pause hook counts as not paused, so the state is then free.
                g.game_state_free = [] { return !(run::PlayerShip::GamePaused && run::PlayerShip::GamePaused()); };
                g.show_ad_break = [](float seconds, std::function<void()> done) { return AdBreakPopup::Show(seconds, std::move(done)); };
                // Both structs are moved in here, so every callback has to be assigned above this
                // line.
                state->director = std::make_unique<InterstitialDirector>(std::move(ads), std::move(g));
                // The host gets a weak pointer, so its callback does not keep this scene's state
                // alive; once the state or the director is gone it answers false.
                if (auto* h = AdsHost::Instance())
                  h->interstitials_wanted = [s = std::weak_ptr<AdBreaksState>(state)] {
                    auto st = s.lock();
                    return st && st->director && st->director->Eligible();
                  };
                // Valid until teardown resets the director, which is why the connections using it
                // are cleared before that.
                InterstitialDirector* d = state->director.get();
                state->subs.emplace_back(run::PlanetMiningSetup::PlanetCompleted.Connect([d] { d->OnPlanetCompleted(); }));
                // The ad-boosted flag is read as the signal fires, so it must already describe
                // this prestige by then.
                state->subs.emplace_back(PrestigeSystem::PrestigePerformed.Connect(
                    [d] { d->OnPrestigePerformed(PrestigeSystem::LastPrestigeWasAdBoosted()); }));
                // Losing focus is ignored; only its return reaches the director.
                state->subs.emplace_back(Application::focusChanged.Connect([d](bool gained) {
                  if (gained) d->OnFocusRegained();
                }));
              },
          .tick = [state](float) {
            if (state->director) state->director->Frame();
            // Shown once onboarding reveals the boost, on the own planet's main screen only.
            if (GameObject* b = state->button ? state->button->gameObject() : nullptr) {
              // An unset visibility hook counts as visible, leaving the two screen checks to
              // decide.
              const bool shown = (!gameui::HudHooks::IsBoostVisible || gameui::HudHooks::IsBoostVisible()) &&
                                 !gameui::GameplayUI::IsMainScreenCovered() && !gameui::GameplayUI::IsAwayFromOwnPlanet();
              // SetActive is called only on a change, not every frame.
              if (b->activeSelf() != shown) b->SetActive(shown);
            }
          },
          .teardown =
              [state] {
                // Disconnecting comes first: a signal arriving after the reset would otherwise
                // call a deleted director.
                state->subs.clear();
                state->director.reset();
                if (auto* h = AdsHost::Instance()) h->interstitials_wanted = nullptr;
                BoostActivation::Report = nullptr;
                BoostAdButtonUI::AnyPopupOpen = nullptr;
                BoostAdButtonUI::OpenLadderPopup = nullptr;
              }};
}

}  // namespace
}  // namespace orv::monetisation

/*
 * Ties the analytics objects to the live game: it fills in the callbacks they ask their questions
 * through, names the current screen, and forwards ad and remote configuration events to them. The
 * constructor builds everything that can exist without ads. Ads are linked later from Frame, once
 * the ad controller and the user record are both available. Several of the callbacks sit in static
 * slots of the monetisation code and point into this object or its tracking controller, so the
 * destructor has to clear them.
 */
#include "game/shell/analytics_wiring.h"

#include <cctype>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/prefs.h"
#include "game/analytics/analytics_controller.h"
#include "game/analytics/game_analytics.h"
#include "game/analytics/hooks/main_game_tracking.h"
#include "game/analytics/mode_analytics.h"
#include "game/analytics/screen_tracker.h"
#include "game/analytics/social_controller.h"
#include "game/analytics/tracking_controller.h"
#include "game/core/server_clock.h"
#include "game/events/framework/event_mode.h"
#include "game/monetisation/ad_analytics.h"
#include "game/monetisation/advertisement_controller.h"
#include "game/monetisation/boost_ads.h"
#include "game/monetisation/interstitial_director.h"
#include "game/monetisation/store_shop.h"
#include "game/monetisation/views/ads_host.h"
#include "game/online/user_service.h"
#include "game/remote/remote_config_controller.h"
#include "game/seams/store_hooks.h"
#include "game/shell/controller_manager.h"
#include "game/shell/remote_config_boot.h"
#include "game/shell/session_controller.h"
#include "game/shell/time_controller.h"
#include "game/state/metrics.h"
#include "game/ui/game_popup_controller.h"
#include "game/hud/gameplay_ui.h"
#include "game/ui/popup.h"
#include "services/analytics/analytics_service.h"
#include "services/social/social_network.h"

namespace orv {

namespace {

// Looks the session up at every call, so the pointer to this function can be handed out before a
// session exists; the id reads 0 until then.
std::int64_t SessionId() {
  auto* s = ControllerManager::Session();
  return s ? s->GameSessionId() : 0;
}

// The price text's number ("$1,234.99" -> 1234.99); none when it holds no digits.
std::optional<double> PriceNumber(const std::string& text) {
  std::string digits;
  // Symbols, spaces and group commas are dropped and only digits and dots stay. The cast matters
  // because a currency sign in UTF-8 has bytes above 127, which may be negative as char, and
  // isdigit is undefined for those.
  for (char c : text)
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') digits += c;
  if (digits.empty()) return std::nullopt;
  // A text that leaves only a dot passes the empty check, but stod throws on it, as it does on a
  // number too large for a double. Both count as no price.
  try {
    return std::stod(digits);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

AnalyticsWiring::AnalyticsWiring(AnalyticsController& analytics, analytics::AnalyticsService& service,
                                 TrackingController& tracking)
    : analytics_(analytics), service_(service), tracking_(tracking) {
  // Amount and currency are given together or not at all: a product without a store price, or with
  // a price text that holds no number, yields nullopt.
  game_ = std::make_unique<GameAnalytics>(analytics_, Prefs(), &SessionId, [](const std::string& product) {
    const auto p = StoreFront::Price(product);
    const auto n = p ? PriceNumber(p->price) : std::nullopt;
    return n ? std::optional<GameAnalytics::Price>(GameAnalytics::Price{*n, p->currency}) : std::nullopt;
  });
  game_->playtime_sec = [] {
    const auto* t = ControllerManager::Time();
    return t ? std::int64_t{t->GetTotalActivePlayTimeSec()} : 0;
  };
  game_->lifetime_planets_completed = [] { return Metrics::Get("lifetime_planets_completed"); };
  game_->flush_batched_earnings = [this] { analytics_.FlushBatchedEarnings(); };
  // Comes after the three callbacks above are set, so whatever Install starts finds them in place.
  game_->Install();
  main_game_ = std::make_unique<MainGameTracking>(*game_);
  // The slot is static and the lambda holds a bare pointer to game_, so the slot must be emptied
  // before game_ goes.
  monetisation::StoreShop::CurrencyShort = [g = game_.get()](const std::string& currency, const std::string& sink,
                                                             std::int64_t cost, std::int64_t balance) {
    g->CurrencyShort(currency, sink, cost, balance);
  };

  // What the ads layer reads of the service root.
  TrackingController* t = &tracking_;
  monetisation::AdRoasMode::Acquisition = [t] { return &t->Acquisition(); };
  auto& s = monetisation::InterstitialDirector::Services;
  s.session_id = &SessionId;
  // The segment reads as an empty text until the acquisition is resolved.
  s.segment = [t] { return t->Acquisition().IsResolved() ? t->Acquisition().Segment() : std::string(); };
  // Whole seconds, rounded down: 1999 ms gives 1.
  s.now_s = [] { return ServerClock::NowUnixMs() / 1000; };

  // Screen time, named from the HUD, the popup stack and the event modes.
  screens_ = std::make_unique<ScreenTracker>(
      [this]() -> ScreenTracker::Screen {
        // The order decides the name: an active popup wins over an open tab page, that over an
        // event mode, and the main page is what remains. This callback uses screens_ itself, so it
        // may run only after the assignment has finished.
        if (auto* popups = gameui::GamePopupController::Instance())
          if (gameui::Popup* p = popups->ActivePopup()) {
            const std::string cls = p->gameObject()->name();
            return {screens_->ClassScreenName(cls, "Popup"), cls};
          }
        auto* hud = gameui::GameplayUI::Instance;
        if (hud && hud->TabBar && hud->IsTabPageOpen()) {
          switch (hud->TabBar->ActiveTab()) {
            case gameui::TabIds::Shop: return {"store", "StoreTabPage"};
            case gameui::TabIds::Prestige: return {"prestige", "PrestigePage"};
            case gameui::TabIds::Inventory: return {"inventory", "InventoryPage"};
            case gameui::TabIds::Drones: return {"drones", "DronesPage"};
            case gameui::TabIds::Upgrades: return {"upgrades", "UpgradesPage"};
            // Any other tab, such as Mine, has no page name here and falls through to the mode and
            // main page checks.
            default: break;
          }
        }
        // A mode with an analytics schema is a screen of its own, named after its descriptor; the
        // others (the tournament) play on the main page.
        if (const auto active = gameui::GameplayUI::ActiveMode; active && ModeAnalytics::Of(*active)) {
          const events::ModeDescriptor& d = events::ModeDescriptors::Of(*active);
          return {std::string(d.Name()), events::LogOwnerOf(d)};
        }
        // Without a HUD the screen still reads as "main".
        return {hud && hud->IsMainPageHidden() ? "main_hidden" : "main", "MainPage"};
      },
      [this](const std::string& event, std::string name, std::string cls, std::int64_t ms, std::string next) {
        AnalyticsParams p{{"screen_name", std::move(name)},
                          {"screen_class", std::move(cls)},
                          {"duration_ms", ms},
                          {"next_screen", std::move(next)}};
        analytics_.LogEvent(event, &p);
      });

  // The social network (the stand-in until a phone build brings the network's facility).
  social_network_ = std::make_unique<social::StandInSocialNetwork>();
  // ad_revenue_ is handed over before any ad controller is linked; LinkAds later feeds the
  // controller's revenue into it.
  social_ = std::make_unique<SocialController>(*social_network_, monetisation::AdvertisementController::TrackingEnabled,
                                               ad_revenue_);

  // The remote configuration's user properties and switches, after every apply.
  auto apply_remote = [this] {
    SocialController::AdImpressionEnabled = RemoteConfigController::SocialAdImpressionEnabled();
    for (const auto& [name, value] : RemoteConfigController::UserProperties()) service_.SetUserProperty(name, value);
  };
  subs_.emplace_back(RemoteConfigBoot::RemoteConfigReady.Connect(apply_remote));
  // Run once by hand as well, since a configuration that was ready before the connection above
  // would otherwise not be applied until the next signal.
  apply_remote();
}

AnalyticsWiring::~AnalyticsWiring() {
  // main_game_ was built on a reference to *game_, so it is destroyed while game_ still exists.
  main_game_.reset();
  monetisation::StoreShop::CurrencyShort = nullptr;
  monetisation::AdRoasMode::Acquisition = nullptr;
  monetisation::InterstitialDirector::Services = {};
}

// Must run once per object: a second call would add a second set of connections, and each ad
// payment would be emitted twice.
void AnalyticsWiring::LinkAds(monetisation::AdvertisementController& ads) {
  linked_ads_ = &ads;
  ad_events_ = std::make_unique<monetisation::AdAnalytics>(ads, analytics_);
  subs_.emplace_back(ads.OnAdRevenuePaidEvent.Connect([this](ads::AdInfo ad) { ad_revenue_.Emit(ad); }));
  auto start = [this] { screens_->StartAd(Time::realtimeSinceStartup(), Time::frameCount()); };
  auto end = [this] { screens_->EndAd(Time::realtimeSinceStartup()); };
  subs_.emplace_back(ads.OnRewardedAdShowRequested.Connect(start));
  subs_.emplace_back(ads.OnInterstitialAdShowRequested.Connect(start));
  subs_.emplace_back(ads.OnRewardedAdClosed.Connect(end));
  // The ad's screen time starts at the show request, before the ad is known to appear, so a failed
  // display has to end it just as a close does.
  subs_.emplace_back(ads.OnRewardedAdFailedToDisplay.Connect(end));
  subs_.emplace_back(ads.OnInterstitialAdClosed.Connect(end));
  subs_.emplace_back(ads.OnInterstitialAdFailedToDisplay.Connect(end));
}

void AnalyticsWiring::Frame() {
  // The ad controller is built by the ads host, which may come after the analytics; its events
  // are logged once the user record is loaded, since their global parameters read it.
  auto* host = monetisation::AdsHost::Instance();
  const auto* user = ControllerManager::User();
  // Tried again each frame until all conditions hold; LinkAds sets linked_ads_, which keeps it
  // from running again.
  if (!linked_ads_ && host && host->Controller() && user && user->IsUserLoaded()) LinkAds(*host->Controller());
  ScreenTracker::Frame f;
  // The same clock is used for steps, ads, pause and focus, so the tracker can compare their
  // times.
  f.now = Time::realtimeSinceStartup();
  f.number = Time::frameCount();
  f.hud_exists = gameui::GameplayUI::Instance != nullptr;
  f.touch_held = Input::TouchCount() > 0 || Input::GetMouseButton(0);
  f.press_began = Input::GetMouseButtonDown(0);
  screens_->Step(f);
}

void AnalyticsWiring::OnPause(bool paused) {
  screens_->OnPause(paused, Time::realtimeSinceStartup());
  // The social controller hears only of the return from a pause, not of its start.
  if (!paused) social_->OnResume();
}

void AnalyticsWiring::OnFocus(bool focused) { screens_->OnFocus(focused, Time::realtimeSinceStartup()); }

}  // namespace orv

/*
 * Creates the analytics chain and the store on the first frame that finds the online services
 * ready, then drives both from Update. Events go from the analytics controller into the queue,
 * whose sender posts batches with the signed-in user's token and turns the answer into a status
 * code. The store asks the player through a popup, the purchase controller checks with the server,
 * and its hooks report on an unsettled cloud save. queue_ doubles as the mark that Build has run,
 * so a null queue_ means the other parts are null too.
 */
#include "game/shell/commerce_services.h"

#include <cstdlib>

#include "engine/platform/clock.h"
#include "engine/platform/codec.h"
#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "engine/ui/font.h"
#include "game/analytics/analytics_controller.h"
#include "game/analytics/analytics_events.h"
#include "game/analytics/game_analytics.h"
#include "game/analytics/tracking_controller.h"
#include "game/localization/localization.h"
#include "game/monetisation/purchase_controller.h"
#include "game/monetisation/receipt_verifier.h"
#include "game/online/auth_controller.h"
#include "game/online/functions_client.h"
#include "game/online/online_services.h"
#include "game/online/user_service.h"
#include "game/seams/popup_hooks.h"
#include "wire/save/saved_keys.h"
#include "game/shell/analytics_wiring.h"
#include "game/shell/controller_manager.h"
#include "game/shell/session_controller.h"
#include "game/shell/time_controller.h"
#include "game/state/metrics.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"
#include "services/analytics/queued_analytics.h"
#include "services/store/stand_in_store.h"
#include "game/shell/shell_saved_keys.h"

namespace orv {
namespace {

constexpr const char* kOwner = "Commerce";

// The stand-in store's key stands for the platform store's own; it is a setting of the host
// (./run play hands the server's to both), never a value in the game.
Bytes ReceiptKey() {
  // An unset or empty setting gives an empty key without a log line; only a value that is set but
  // can't be used is reported.
  const char* text = std::getenv(CommerceServices::kReceiptKeyEnv);
  if (!text || !*text) return {};
  auto key = codec::Base64Decode(text);
  if (!key || key->size() < 32) {
    log::Warn(kOwner, std::string(CommerceServices::kReceiptKeyEnv) + " is not Base64 of 32 bytes or more; no store");
    return {};
  }
  return *key;
}

std::shared_ptr<store::StandInLedger> KeptLedger() {
  auto ledger = std::make_shared<store::StandInLedger>();
  if (const std::string text = Prefs().GetString(ShellSavedKeys::kStandInStoreLedger); !text.empty() && !ledger->FromText(text))
    log::Warn(kOwner, "the stand-in store's ledger cannot be read; it starts empty");
  // Attached only after the stored text has been read, so loading can't write the ledger back.
  // From then on each reported change is stored and saved at once.
  ledger->changed = [](const store::StandInLedger& l) {
    Prefs().SetString(ShellSavedKeys::kStandInStoreLedger, l.ToText());
    Prefs().Save();
  };
  return ledger;
}

// Takes a plain function pointer, so the lambdas passed in can't capture; the user is looked up at
// each call and a missing one reads as 0.
std::int64_t UserValue(std::int64_t (*read)(const online::UserRecord&)) {
  const auto* u = ControllerManager::User();
  return u ? read(u->record()) : 0;
}

}  // namespace

CommerceServices::CommerceServices() = default;
CommerceServices::~CommerceServices() {
  // Clears the static pointer while analytics_ is still alive, since members are destroyed after
  // this body. An instance that never built leaves the attachment alone.
  if (analytics_) AnalyticsEvents::Attach(nullptr);
}

void CommerceServices::Build() {
  auto* online = ControllerManager::Online();
  // Without online services or their functions client nothing is created, and Update calls again
  // on the next frame. A second call after success returns here, which keeps the signals from
  // being connected twice.
  if (queue_ || !online || !online->functions()) return;

  // Analytics first: the purchases report into it.
  queue_ = std::make_unique<analytics::QueuedAnalytics>(&Prefs(), ShellSavedKeys::kAnalyticsQueue);
  online::FunctionEndpoints ep;
  ep.primary_template = online->serverAddress + "/analytics";
  ep.alternate_base = online->serverAddress;
  analytics_client_ = std::make_unique<online::FunctionsClient>(
      ep, [online](bool force, std::function<void(std::optional<std::string>)> done) {
        if (online->auth()) online->auth()->GetIdTokenAsync(force, std::move(done));
        else done(std::nullopt);
      });
  // The sender reaches analytics_client_ through `this`; the client is declared before queue_ in
  // the class, so it is destroyed after the queue.
  queue_->SetSender([this](std::string body, std::function<void(long)> done) {
    analytics_client_->SendAuthedPost("analytics", std::move(body), [done](bool ok, std::optional<std::string> text) {
      if (ok) return done(200);
      // The failed answer's code tells a refused batch from a busy server.
      const auto j = text ? ParseJson(*text) : std::nullopt;
      // Each step is tested before the next reads it: no text, text that isn't JSON, or an error
      // that isn't a string all leave the code empty, which ends as 0 below.
      const std::string code = j && j->is_object() && j->contains("error") && (*j)["error"].is_string()
                                   ? (*j)["error"].get<std::string>()
                                   : std::string();
      done(code == "INVALID_EVENT" || code == "INVALID_REQUEST" ? 400 : code == "BATCH_TOO_LARGE" ? 413 : 0);
    });
  });
  AnalyticsGlobals g;
  g.session_number = [] { return UserValue([](const online::UserRecord& r) -> std::int64_t { return r.SessionCount; }); };
  g.lifetime_ads_watched = [] {
    return UserValue([](const online::UserRecord& r) -> std::int64_t { return r.LifetimeAdsWatched; });
  };
  g.lifetime_purchase_count = [] {
    return UserValue([](const online::UserRecord& r) -> std::int64_t { return r.LifetimePurchaseCount; });
  };
  g.playtime_sec = [] {
    const auto* t = ControllerManager::Time();
    return t ? std::int64_t{t->GetTotalActivePlayTimeSec()} : 0;
  };
  // The prestige count and the install's planet index are the analytics' own counters.
  g.prestige_count = [] {
    auto* game = GameAnalytics::Current();
    return game ? game->PrestigeCount() : 0;
  };
  g.planet_index = [] { return std::int64_t{SavedInts::kSector.Get()}; };
  g.galaxy_index = [] { return std::int64_t{SavedInts::kGalaxy.Get()}; };
  g.planet_global_index = [] {
    auto* game = GameAnalytics::Current();
    return game ? game->PlanetGlobalIndex() : 1;
  };
  g.game_session_id = [] {
    auto* s = ControllerManager::Session();
    return s ? s->GameSessionId() : 0;
  };
  analytics_ = std::make_unique<AnalyticsController>(*queue_, Prefs(), std::move(g), [] { return clock::UnixMillis(); });
  analytics_->gem_balance = [] { return PlayerData::Gems(); };
  analytics_->Subscribe();
  analytics_->Init(true);
  // Events sent through AnalyticsEvents reach the controller only from here on, after it has
  // subscribed and been initialised.
  AnalyticsEvents::Attach(analytics_.get());
  tracking_ = std::make_unique<TrackingController>(Prefs());
  wiring_ = std::make_unique<AnalyticsWiring>(*analytics_, *queue_, *tracking_);
  listening_.push_back(online::AuthController::SignedIn.Connect([this] {
    if (auto* o = ControllerManager::Online(); o && o->auth()) analytics_->ApplyUserId(o->auth()->Uid());
  }));
  listening_.push_back(TrackingController::PurchaseCompleted.Connect([](std::string, std::string, double, std::string) {
    if (auto* u = ControllerManager::User()) u->IncrementLifetimePurchaseCount();
  }));
  listening_.push_back(TrackingController::AttributionUpdated.Connect([this] {
    const auto* u = ControllerManager::User();
    // -1 stands for a registration time that isn't known because there is no user; the current
    // time is divided down from milliseconds to seconds.
    analytics_->SyncAttribution(tracking_->Acquisition(), tracking_->AttributionAdid(),
                                u ? u->GetRegisterTime() : -1, clock::UnixMillis() / 1000);
  }));

  // The store.
  auto catalogue = store::ProductCatalogue::Load(Loc::AssetDir() + "/store/products.json");
  // A catalogue file that can't be loaded is replaced by a default-constructed catalogue, so the
  // store and the purchase controller exist either way and Update can call them without a test.
  if (!catalogue) catalogue.emplace();
  store_ = std::make_unique<store::StandInStore>(std::move(*catalogue), "USD", ReceiptKey(), KeptLedger(),
                                                 [] { return clock::UnixMillis(); });
  store_->SetConfirmer([](const store::StoreProduct& p, std::function<void(bool)> answer) {
    PopupFactory::ShowConfirm(Loc::Get("Store.Confirm.Title"),
                              Loc::Get("Store.Confirm.Body", Loc::PriceForFont(p.price_text, p.currency, ui::fonts::Default().get())),
                              Loc::Get("Store.Confirm.Buy"), Loc::Get("Store.Confirm.Cancel"), std::move(answer));
  });
  verifier_ = std::make_unique<ServerReceiptVerifier>(*online->functions());
  purchases_ = std::make_unique<PurchaseController>(*store_, *verifier_, [online] {
    return online->auth() ? online->auth()->Uid() : std::string();
  });
  listening_.push_back(PurchaseController::PurchaseFailed.Connect([](std::string, PurchaseFailure f) {
    auto* popups = gameui::GamePopupController::Instance();
    if (!popups) return;
    if (f == PurchaseFailure::Failed || f == PurchaseFailure::Refused)
      popups->ShowWarning(Loc::Get("Messages.Store.PurchaseFailed"));
    else if (f == PurchaseFailure::Pending)
      popups->ShowWarning(Loc::Get("Messages.Store.Pending"));
  }));
  guards_.push_back(PurchaseController::AskPendingConflict.Install([online] {
    // True tells the caller that the player has been asked; without a waiting conflict, or without
    // an account part to show it, nothing is asked and the answer is false.
    if (!online->cloud() || !online->cloud()->IsSyncConflictPending() || !online->account()) return false;
    online->account()->AskPendingConflict();
    return true;
  }));
  guards_.push_back(PurchaseController::SaveBusy.Install([online] {
    return online->cloud() && (online->cloud()->IsAccountSwitchPending() || online->cloud()->IsReplacingSave());
  }));
  guards_.push_back(PurchaseController::Warn.Install([](const std::string& key) {
    if (auto* popups = gameui::GamePopupController::Instance()) popups->ShowWarning(Loc::Get(key));
  }));
}

void CommerceServices::Update() {
  if (!queue_) Build();
  if (!queue_) return;
  // The store opens once an account can own what it sells.
  if (!store_started_) {
    auto* online = ControllerManager::Online();
    if (online && online->auth() && online->auth()->IsSignedIn()) {
      // Set before Start and never reset here, so signing out and in again doesn't start the
      // purchases a second time.
      store_started_ = true;
      purchases_->Start();
    }
  }
  tracking_->Tick();
  if (wiring_) wiring_->Frame();
  queue_->Tick(clock::UnixMillis());
}

void CommerceServices::Flush() {
  // Batched earnings go out first, so what they add to the queue is included when the queue is
  // persisted.
  if (analytics_) analytics_->FlushBatchedEarnings();
  if (queue_) queue_->Persist(true);
}

void CommerceServices::OnApplicationPause(bool paused) {
  if (paused) Flush();
  if (wiring_) wiring_->OnPause(paused);
}

void CommerceServices::OnApplicationFocus(bool focused) {
  if (wiring_) wiring_->OnFocus(focused);
}

void CommerceServices::OnApplicationQuit() { Flush(); }

}  // namespace orv

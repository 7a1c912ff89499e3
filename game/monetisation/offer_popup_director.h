#pragma once
// When a paid offer opens without the player asking (plain logic; its component lends it the popup
// queue, the popup factory and the clocks): once per offer session the first pickable offer not
// shown today, the next pack a while after a pack was bought, and no-ads after an ad, at most once
// per cooldown. Every occasion goes through the popup queue, and the pick is made again when the
// queue runs it, so an offer bought meanwhile is never shown. An offer the store gives no price
// (not open yet, or not selling that product) is neither queued nor shown: its popup could only
// say it is not available.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/state/records.h"

namespace orv::monetisation {

class OfferPopupDirector {
 public:
  static constexpr const char* TriggerSessionStart = "session_start";
  static constexpr const char* TriggerPurchaseChain = "purchase_chain";
  static constexpr const char* TriggerRewardedAd = "rewarded_ad_return";
  static constexpr const char* TriggerInterstitial = "interstitial_return";
  static constexpr std::int32_t OffersUnlockStage = 6;  // onboarding Completed
  static constexpr int kQueuePriority = 10;

  struct Settings {
    float SessionStartDelaySeconds = 2;
    float NewSessionBackgroundSeconds = 1800;
    float NextOfferAfterPurchaseMinutes = 5;
    float NoAdsOfferCooldownSeconds = 300;
    float NoAdsOfferDelaySeconds = 1;
  };
  struct Services {
    // The popup queue: the action runs once no popup is in the way; a key already pending is ignored.
    std::function<void(std::function<void()> show, float delay, int priority, const std::string& key)> enqueue;
    std::function<void(OfferPopupKind kind, const std::string& trigger)> show;
    // An event mode is shown in place of the player's own planet.
    std::function<bool()> event_shown;
    std::function<double()> realtime;         // seconds since start-up
    std::function<std::int64_t()> utc_ticks;  // the device clock's UTC, 100 ns ticks
    std::function<void(const std::string&)> log;
    // The store prices the kind's product now; unset, every offer counts as priced.
    std::function<bool(OfferPopupKind)> priced;
  };
  using PriceCheck = std::function<bool(OfferPopupKind)>;

  struct SessionRow {
    const char* Name;
    std::function<std::optional<OfferPopupKind>()> Pick;
    std::vector<OfferPopupKind> Kinds;  // their shown-today marks hold the row back
  };
  static const std::vector<SessionRow>& SessionOfferRows();

  explicit OfferPopupDirector(Services services);
  OfferPopupDirector(Services services, Settings settings);
  ~OfferPopupDirector() { *alive_ = false; }
  OfferPopupDirector(const OfferPopupDirector&) = delete;
  OfferPopupDirector& operator=(const OfferPopupDirector&) = delete;

  // Ready: the offer session begins and the session offer is tried.
  void Start();
  bool ready() const { return ready_; }
  bool session_offer_handled() const { return session_offer_handled_; }
  const Settings& settings() const { return settings_; }

  void TryShowSessionOffer();  // also on every onboarding change
  void BeginSession();
  void ShowSessionOffer();
  // The session pick: the kind of the first row that passes, and the log line saying why.
  // Rows whose kind `priced` refuses are passed over (no filter when unset).
  static std::optional<OfferPopupKind> TryGetSessionOffer(std::string* log_line = nullptr, const PriceCheck& priced = {});
  // Every presented offer popup: the director's own triggers mark the kind shown today.
  static void OnOfferPresented(OfferPopupKind kind, const std::string& trigger);

  void OnPurchaseSuccessful(const std::string& product);
  bool PurchaseChainWaiting() const { return chain_left_.has_value(); }
  void OnRewardedAdClosed() { OfferNoAdsAfterAd(TriggerRewardedAd); }
  void OnInterstitialAdClosed() { OfferNoAdsAfterAd(TriggerInterstitial); }
  void OfferNoAdsAfterAd(const std::string& trigger);
  // Pause or focus loss (the first stamps the time); resume or focus gain.
  void OnBackground();
  void OnForeground();
  // Game time: the purchase-chain wait.
  void Tick(float dt);
  void DebugShow(OfferPopupKind kind);

  // The availability tests the HUD buttons share.
  static std::optional<OfferPopupKind> TryGetPackOffer();
  static std::optional<OfferPopupKind> TryGetSequentialOffer();
  static std::optional<OfferPopupKind> TryGetMiningOffer();
  static std::optional<OfferPopupKind> TryGetSatelliteOffer();
  static bool IsTournamentOfferActive();
  static bool HasMadePurchase();
  static bool OffersUnlocked();

 private:
  bool EventShown() const { return services_.event_shown && services_.event_shown(); }
  bool IsPriced(OfferPopupKind kind) const { return !services_.priced || services_.priced(kind); }
  void Log(const std::string& line) const;
  void Enqueue(std::function<void()> show, float delay, const std::string& key);
  void Show(OfferPopupKind kind, const std::string& trigger);

  Services services_;
  Settings settings_;
  bool ready_ = false;
  bool session_offer_handled_ = false;
  std::int64_t backgrounded_at_ = 0;
  double last_no_ads_offer_ = -std::numeric_limits<double>::infinity();
  std::optional<double> chain_left_;  // seconds of game time
  // Queued actions outlive the director when the scene goes first.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace orv::monetisation

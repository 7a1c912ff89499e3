/*
 * Picks the paid offer to open unasked and carries it from occasion to popup. Session starts, a
 * long stay in the background and onboarding changes lead to TryShowSessionOffer, which checks the
 * gates and queues ShowSessionOffer; a pack purchase arms chain_left_, which Tick counts down; a
 * closed ad goes through OfferNoAdsAfterAd. OnOfferPresented writes the shown-today marks that
 * TryGetSessionOffer reads, so the presenter has to report each popup with its trigger. Start must
 * come first: without ready_ neither the session offer nor the no-ads offer is tried.
 */
#include "game/monetisation/offer_popup_director.h"

#include <algorithm>

#include "engine/platform/log.h"
#include "game/monetisation/offer_kinds.h"
#include "game/state/metrics.h"
#include "game/state/player_data.h"

namespace orv::monetisation {

namespace {

constexpr const char* kLog = "Offers";

std::optional<OfferPopupKind> If(bool ok, OfferPopupKind kind) { return ok ? std::optional(kind) : std::nullopt; }

bool Ask(const Hook<bool()>& hook) { return hook && hook(); }

bool WasShownToday(OfferPopupKind k) { return PlayerData::WasOfferShownToday(static_cast<std::int32_t>(k)); }

std::string StageName(std::int32_t stage) {
  static const char* const names[] = {"Fresh",          "BoostRevealed",     "PrestigeRevealed", "FirstPlanetDone",
                                      "SkillsRevealed", "InventoryRevealed", "Completed"};
  return stage >= 0 && stage <= 6 ? names[stage] : std::to_string(stage);
}

}  // namespace

// Row order is priority: the first row that passes every test wins the session. Starter and Epic
// are separate rows, so buying Starter can let Epic through the same day. Both sizes of a drone or
// satellite bundle share a row: after DroneMiningOffer was shown and bought today, Pick gives
// LargeDroneMiningOffer, but the first kind's mark still holds the row back.
const std::vector<OfferPopupDirector::SessionRow>& OfferPopupDirector::SessionOfferRows() {
  using K = OfferPopupKind;
  static const std::vector<SessionRow> rows = {
      {"Starter Pack", [] { return If(!PlayerData::HasPrestigeBoost2(), K::StarterPack); }, {K::StarterPack}},
      {"Epic Pack",
       [] { return If(PlayerData::HasPrestigeBoost2() && !PlayerData::HasPrestigeBoost3(), K::EpicPack); },
       {K::EpicPack}},
      {"Lifetime CR", [] { return If(!PlayerData::HasLifetimeCreditBoost(), K::LifetimeCr); }, {K::LifetimeCr}},
      {"No-Ads", [] { return If(!PlayerData::HasNoAds(), K::NoAds); }, {K::NoAds}},
      {"Tournament offer",
       [] { return If(IsTournamentOfferActive() && HasMadePurchase(), OfferKinds::TournamentTierKind()); },
       {K::TournamentOffer, K::TournamentOffer2, K::TournamentOffer3}},
      {"Drone bundle", [] { return TryGetMiningOffer(); }, {K::DroneMiningOffer, K::LargeDroneMiningOffer}},
      {"Satellite bundle", [] { return TryGetSatelliteOffer(); }, {K::SatelliteOffer, K::LargeSatelliteOffer}},
  };
  return rows;
}

OfferPopupDirector::OfferPopupDirector(Services services) : OfferPopupDirector(std::move(services), Settings{}) {}

OfferPopupDirector::OfferPopupDirector(Services services, Settings settings)
    : services_(std::move(services)), settings_(settings) {}

void OfferPopupDirector::Log(const std::string& line) const {
  if (services_.log) services_.log(line);
  else log::Info(kLog, line);
}

// The queued action holds only a weak reference to alive_ and does nothing once the director is
// gone. The raw this captured by the callers is used only after that check.
void OfferPopupDirector::Enqueue(std::function<void()> show, float delay, const std::string& key) {
  if (!services_.enqueue) return;
  std::weak_ptr<bool> alive = alive_;
  services_.enqueue(
      [alive, show = std::move(show)] {
        if (auto a = alive.lock(); a && *a) show();
      },
      delay, kQueuePriority, key);
}

void OfferPopupDirector::Show(OfferPopupKind kind, const std::string& trigger) {
  if (services_.show) services_.show(kind, trigger);
}

void OfferPopupDirector::Start() {
  ready_ = true;
  session_offer_handled_ = false;
  TryShowSessionOffer();
}

void OfferPopupDirector::TryShowSessionOffer() {
  if (!ready_ || session_offer_handled_) return;
  const std::int32_t stage = PlayerData::OnboardingStage();
  // Leaves session_offer_handled_ false, so the call made when onboarding advances can still give
  // this session its offer.
  if (stage < OffersUnlockStage) {
    Log("Session offer held — onboarding stage " + StageName(stage) + " < " + StageName(OffersUnlockStage) +
        " (retries when it advances).");
    return;
  }
  if (EventShown()) {
    session_offer_handled_ = true;
    Log("Started inside an event — no start-up offer until the next start.");
    return;
  }
  // Nothing the store prices yet: held, and tried again when its catalogue arrives.
  std::string line;
  if (!TryGetSessionOffer(&line, services_.priced)) {
    Log("Session offer held — " + line);
    return;
  }
  // Set when queued, not when shown, so further onboarding changes queue nothing more, even if the
  // later pick comes to nothing.
  session_offer_handled_ = true;
  Log("Session offer enqueued — the pick lands at show time.");
  Enqueue([this] { ShowSessionOffer(); }, settings_.SessionStartDelaySeconds, "offer_session");
}

void OfferPopupDirector::BeginSession() {
  session_offer_handled_ = false;
  TryShowSessionOffer();
}

void OfferPopupDirector::ShowSessionOffer() {
  // Checked a second time because an event can open during the delay or while the entry waits
  // behind another popup.
  if (EventShown()) {
    Log("Session offer dropped — the session is inside an event.");
    return;
  }
  std::string line;
  const auto kind = TryGetSessionOffer(&line, services_.priced);
  Log(line);
  if (kind) Show(*kind, TriggerSessionStart);
}

// Walks the rows in order and notes why each one was passed over. Say Starter is owned, Epic was
// shown today and Lifetime CR is not owned: the notes become "Starter Pack: owned / requirement
// unmet" and "Epic Pack: shown today", and LifetimeCr is returned if it has a price.
std::optional<OfferPopupKind> OfferPopupDirector::TryGetSessionOffer(std::string* log_line, const PriceCheck& priced) {
  std::vector<std::string> notes;
  auto joined = [&notes] {
    std::string s;
    for (std::size_t i = 0; i < notes.size(); ++i) s += (i ? ", " : "") + notes[i];
    return s;
  };
  for (const SessionRow& row : SessionOfferRows()) {
    const auto kind = row.Pick();
    if (!kind) {
      notes.push_back(std::string(row.Name) + ": owned / requirement unmet");
      continue;
    }
    if (std::any_of(row.Kinds.begin(), row.Kinds.end(), WasShownToday)) {
      notes.push_back(std::string(row.Name) + ": shown today");
      continue;
    }
    if (priced && !priced(*kind)) {
      notes.push_back(std::string(row.Name) + ": no store price");
      continue;
    }
    if (log_line)
      *log_line = "Session offer: " + std::string(row.Name) + " (" + OfferKinds::Name(*kind) + ")" +
                  (notes.empty() ? std::string() : " — skipped " + joined()) + ".";
    return kind;
  }
  if (log_line) *log_line = "No session offer — " + joined() + ".";
  return std::nullopt;
}

// Marks at presentation, so an entry dropped from the queue does not cost the kind its day. Popups
// with another trigger, such as "debug", leave the marks alone.
void OfferPopupDirector::OnOfferPresented(OfferPopupKind kind, const std::string& trigger) {
  if (trigger == TriggerSessionStart || trigger == TriggerPurchaseChain || trigger == TriggerRewardedAd ||
      trigger == TriggerInterstitial)
    PlayerData::MarkOfferShownToday(static_cast<std::int32_t>(kind));
}

void OfferPopupDirector::OnPurchaseSuccessful(const std::string& product) {
  // Zero or less turns the purchase chain off; the default 5 gives a wait of 300 seconds.
  if (settings_.NextOfferAfterPurchaseMinutes <= 0) return;
  if (product != "brasko.starterpack" && product != "brasko.epicpack") return;
  // Only the existence of a priced next offer matters here; the kind is picked again after the
  // wait.
  if (const auto next = TryGetSequentialOffer(); !next || !IsPriced(*next)) return;
  // A second pack bought during the wait starts it again.
  chain_left_ = static_cast<double>(settings_.NextOfferAfterPurchaseMinutes) * 60.0;
}

void OfferPopupDirector::Tick(float dt) {
  if (!chain_left_) return;
  *chain_left_ -= std::max(0.0f, dt);
  if (*chain_left_ > 0) return;
  // Cleared before the checks below, so the chain fires once, and an unfinished onboarding drops
  // it rather than delaying it.
  chain_left_.reset();
  if (PlayerData::OnboardingStage() < OffersUnlockStage) return;
  Enqueue(
      [this] {
        // Starter bought first leads to Epic; if Epic was bought too while waiting, this now gives
        // Lifetime CR.
        const auto kind = TryGetSequentialOffer();
        if (kind && IsPriced(*kind)) Show(*kind, TriggerPurchaseChain);
        else if (kind) Log("Purchase-chain offer declined — the store has no price for it.");
        else Log("Purchase-chain offer declined — Starter, Epic AND Lifetime CR are all owned.");
      },
      0, "offer_purchase_chain");
}

void OfferPopupDirector::OfferNoAdsAfterAd(const std::string& trigger) {
  // These refusals come before the stamp, so an ad closed during an event does not use up the
  // cooldown.
  if (!ready_ || PlayerData::HasNoAds() || PlayerData::OnboardingStage() < OffersUnlockStage || EventShown() ||
      !IsPriced(OfferPopupKind::NoAds))
    return;
  // The initial stamp is minus infinity, so the first ad passes. With the 300 second default, an
  // offer at 100 blocks one at 350 and allows one at 400.
  const double now = services_.realtime ? services_.realtime() : 0;
  if (now - last_no_ads_offer_ < settings_.NoAdsOfferCooldownSeconds) return;
  // Stamped even when the queue ignores the entry as already pending.
  last_no_ads_offer_ = now;
  Enqueue(
      [this, trigger] {
        if (!PlayerData::HasNoAds() && !EventShown() && IsPriced(OfferPopupKind::NoAds)) Show(OfferPopupKind::NoAds, trigger);
      },
      settings_.NoAdsOfferDelaySeconds, "offer_noads");
}

void OfferPopupDirector::OnBackground() {
  // Keeps the first stamp when pause and focus loss both arrive. Zero means not in the background,
  // so a reading of 0 is raised to 1.
  if (backgrounded_at_ == 0 && services_.utc_ticks) backgrounded_at_ = std::max<std::int64_t>(1, services_.utc_ticks());
}

void OfferPopupDirector::OnForeground() {
  if (backgrounded_at_ == 0) return;
  const std::int64_t now = services_.utc_ticks ? services_.utc_ticks() : backgrounded_at_;
  // Ticks are 100 ns, so 18,000,000,000 of them make 1800 seconds, the default that opens a new
  // session. A clock set back gives a negative time and opens none.
  const double elapsed = static_cast<double>(now - backgrounded_at_) / 1e7;
  backgrounded_at_ = 0;
  if (elapsed >= settings_.NewSessionBackgroundSeconds && ready_) {
    session_offer_handled_ = false;
    TryShowSessionOffer();
  }
}

void OfferPopupDirector::DebugShow(OfferPopupKind kind) { Show(kind, "debug"); }

std::optional<OfferPopupKind> OfferPopupDirector::TryGetPackOffer() {
  if (!PlayerData::HasPrestigeBoost2()) return OfferPopupKind::StarterPack;
  if (!PlayerData::HasPrestigeBoost3()) return OfferPopupKind::EpicPack;
  return std::nullopt;
}

std::optional<OfferPopupKind> OfferPopupDirector::TryGetSequentialOffer() {
  if (auto k = TryGetPackOffer()) return k;
  return If(!PlayerData::HasLifetimeCreditBoost(), OfferPopupKind::LifetimeCr);
}

// Not offered until the drones page was opened; an unset hook counts as not opened.
std::optional<OfferPopupKind> OfferPopupDirector::TryGetMiningOffer() {
  if (!Ask(OfferHooks::DronesPageOpened)) return std::nullopt;
  if (!PlayerData::HasDroneMiningOffer()) return OfferPopupKind::DroneMiningOffer;
  return If(!PlayerData::HasLargeDroneMiningOffer(), OfferPopupKind::LargeDroneMiningOffer);
}

std::optional<OfferPopupKind> OfferPopupDirector::TryGetSatelliteOffer() {
  if (!Ask(OfferHooks::SatellitesTabOpened)) return std::nullopt;
  if (!PlayerData::HasSatelliteOffer()) return OfferPopupKind::SatelliteOffer;
  return If(!PlayerData::HasLargeSatelliteOffer(), OfferPopupKind::LargeSatelliteOffer);
}

bool OfferPopupDirector::IsTournamentOfferActive() { return Ask(OfferHooks::TournamentOfferActive); }

// One sign is enough: owned flags count even when both counters are 0.
bool OfferPopupDirector::HasMadePurchase() {
  if (OfferHooks::LifetimePurchaseCount && OfferHooks::LifetimePurchaseCount() > 0) return true;
  if (Metrics::Get("lifetime_iap_count") > 0) return true;
  return PlayerData::HasPrestigeBoost2() || PlayerData::HasPrestigeBoost3() || PlayerData::HasLifetimeCreditBoost() ||
         PlayerData::HasNoAds() || PlayerData::TournamentOfferClimb() > 0 || PlayerData::HasDroneMiningOffer() ||
         PlayerData::HasLargeDroneMiningOffer() || PlayerData::HasSatelliteOffer() ||
         PlayerData::HasLargeSatelliteOffer();
}

bool OfferPopupDirector::OffersUnlocked() { return PlayerData::OnboardingStage() >= OffersUnlockStage; }

}  // namespace orv::monetisation

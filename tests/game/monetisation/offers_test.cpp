// The paid offers: the kinds' tables, one popup's outcome, the director's occasions (sessions,
// the shown-today marks, the purchase chain, no-ads after ads) and the buttons' rules.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "../state/state_fixture.h"
#include "game/monetisation/no_ads_pricing.h"
#include "game/monetisation/offer_button_rules.h"
#include "game/monetisation/offer_kinds.h"
#include "game/monetisation/offer_popup_director.h"

namespace orv {
namespace {

using monetisation::OfferButtonMode;
using monetisation::OfferButtonRules;
using monetisation::OfferFigures;
using monetisation::OfferHooks;
using monetisation::OfferKinds;
using monetisation::OfferOutcome;
using monetisation::OfferPopupDirector;
using K = OfferPopupKind;

// The offer hooks are statics, so they are cleared for each test. An unset hook counts as "no": no
// tournament running, no drones page opened, no purchase made. Tests assign only the hooks they
// need.
class OffersTest : public test::StateTest {
 protected:
  void SetUp() override {
    StateTest::SetUp();
    NoAdsPricing::ResetForTests();
    OfferHooks::TournamentOfferActive = nullptr;
    OfferHooks::OwnsEveryUltimate = nullptr;
    OfferHooks::DronesPageOpened = nullptr;
    OfferHooks::SatellitesTabOpened = nullptr;
    OfferHooks::LifetimePurchaseCount = nullptr;
  }
  void TearDown() override {
    SetUp();  // the same neutral hooks for whatever runs next
    StateTest::TearDown();
  }
  // Stage 6 is the end of onboarding and stage 5 is not. The director queues nothing before it, so
  // most of its tests call this first.
  static void Complete() { PlayerData::SetOnboardingStage(6); }
};

TEST_F(OffersTest, KindTables) {
  struct Row {
    K kind;
    const char* product;
    const char* title;
    const char* description;
    // The multiplier put into the description when no figures are configured. The drone offers use
    // whole numbers, as in x2 and x4; the others keep one decimal, as in x2.0.
    const char* arg;
  };
  const Row rows[] = {
      {K::StarterPack, "brasko.starterpack", "Popups.Offer.StarterPack.Title", "Popups.Offer.PrestigePack.Desc", "x2.0"},
      {K::EpicPack, "brasko.epicpack", "Popups.Offer.EpicPack.Title", "Popups.Offer.PrestigePack.Desc", "x3.0"},
      {K::LifetimeCr, "brasko.lifetimeboost", "Popups.Offer.LifetimeCr.Title", "Popups.Offer.LifetimeCr.Desc", "x2.0"},
      {K::NoAds, "brasko.noads", "Popups.Offer.NoAds.Title", "Popups.Offer.NoAds.Desc", "x2.0"},
      {K::TournamentOffer, "brasko.tournamentoffer", "Popups.Offer.TournamentOffer.Title", "", "x1.0"},
      {K::DroneMiningOffer, "brasko.droneminingoffer", "Popups.Offer.DroneMiningOffer.Title",
       "Popups.Offer.DroneMiningOffer.Desc", "x2"},
      {K::LargeDroneMiningOffer, "brasko.largedroneminingoffer", "Popups.Offer.LargeDroneMiningOffer.Title",
       "Popups.Offer.LargeDroneMiningOffer.Desc", "x4"},
      {K::SatelliteOffer, "brasko.satelliteoffer", "Popups.Offer.SatelliteOffer.Title",
       "Popups.Offer.SatelliteOffer.Desc", "x1.0"},
      {K::TournamentOffer2, "brasko.tournamentoffer2", "Popups.Offer.TournamentOffer2.Title",
       "Popups.Offer.TournamentOffer.Guarantee", "x1.0"},
      {K::TournamentOffer3, "brasko.tournamentoffer3", "Popups.Offer.TournamentOffer3.Title",
       "Popups.Offer.TournamentOffer.Guarantee", "x1.0"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(OfferKinds::Name(r.kind));
    EXPECT_EQ(OfferKinds::ProductIdFor(r.kind), r.product);
    EXPECT_EQ(OfferKinds::TitleKey(r.kind), r.title);
    EXPECT_EQ(OfferKinds::DescriptionKey(r.kind), r.description);
    EXPECT_EQ(OfferKinds::DescriptionArg(r.kind), r.arg) << "without configurations";
  }
  // A player who already has every ultimate cannot be promised a new one, so the guarantee text
  // changes with this hook.
  OfferHooks::OwnsEveryUltimate = [] { return true; };
  EXPECT_EQ(OfferKinds::DescriptionKey(K::TournamentOffer3), "Popups.Offer.TournamentOffer.GuaranteeAny");
  EXPECT_EQ(OfferKinds::ProductIdFor(static_cast<K>(11)), "") << "a kind out of range names no product";
}

TEST_F(OffersTest, ConfiguredFiguresInTheDescriptions) {
  struct Case {
    std::optional<std::int32_t> small, large;
    const char* small_arg;
    const char* large_arg;
  };
  // The large offer shows the product of both values: 3 and 2 give x6. A large value below 2 gives
  // x1 by itself, without the small one multiplied in, so 4 and 0 read x1 and not x4.
  const Case cases[] = {
      {3, 2, "x3", "x6"},
      {1, 5, "x1", "x5"},  // a value below 2 counts as 1
      {1, 1, "x1", "x1"},
      {4, 0, "x4", "x1"},
  };
  for (const Case& c : cases) {
    OfferFigures f;
    f.small_ore_multiplier = c.small;
    f.large_ore_multiplier = c.large;
    EXPECT_EQ(OfferKinds::DescriptionArg(K::DroneMiningOffer, f), c.small_arg);
    EXPECT_EQ(OfferKinds::DescriptionArg(K::LargeDroneMiningOffer, f), c.large_arg);
  }
  OfferFigures f;
  f.satellite_observatory = 1.5f;
  f.large_satellite_observatory = 2.25f;
  EXPECT_EQ(OfferKinds::DescriptionArg(K::SatelliteOffer, f), "x1.5");
  // 2.25 is exact in binary, so this is a true tie. It goes up to 2.3, where the usual printf
  // rounding to even would print 2.2.
  EXPECT_EQ(OfferKinds::DescriptionArg(K::LargeSatelliteOffer, f), "x2.3");
}

TEST_F(OffersTest, OwnershipAndTheTournamentClimb) {
  for (int k = 0; k < monetisation::kOfferKindCount; ++k) EXPECT_FALSE(OfferKinds::IsOwned(static_cast<K>(k))) << k;
  // Each grant answers for one kind only: this boost owns the Starter Pack and not the Epic Pack,
  // and the large satellite offer does not bring the small one with it.
  PlayerData::GrantPrestigeBoost2();
  PlayerData::GrantNoAds();
  PlayerData::GrantLargeSatelliteOffer();
  EXPECT_TRUE(OfferKinds::IsOwned(K::StarterPack));
  EXPECT_FALSE(OfferKinds::IsOwned(K::EpicPack));
  EXPECT_TRUE(OfferKinds::IsOwned(K::NoAds));
  EXPECT_TRUE(OfferKinds::IsOwned(K::LargeSatelliteOffer));
  EXPECT_FALSE(OfferKinds::IsOwned(K::SatelliteOffer));

  EXPECT_EQ(OfferKinds::TournamentTierKind(), K::TournamentOffer);
  // The climb is the highest tier bought in turn, and the tier on offer is the one after it: 0
  // offers the first, 1 the second and 2 the third.
  PlayerData::RaiseTournamentOfferClimb(1);
  EXPECT_EQ(OfferKinds::TournamentTierKind(), K::TournamentOffer2);
  EXPECT_FALSE(OfferKinds::IsOwned(K::TournamentOffer2));
  PlayerData::RaiseTournamentOfferClimb(2);
  EXPECT_EQ(OfferKinds::TournamentTierKind(), K::TournamentOffer3);
  // The middle tier is the only one that becomes owned, and only once the climb has reached 2; at
  // 1 it was still for sale.
  EXPECT_TRUE(OfferKinds::IsOwned(K::TournamentOffer2));
  EXPECT_FALSE(OfferKinds::IsOwned(K::TournamentOffer)) << "the first and last tiers sell again";
  EXPECT_FALSE(OfferKinds::IsOwned(K::TournamentOffer3));
  EXPECT_EQ(OfferKinds::TournamentChestCount(K::TournamentOffer3), 30);
  EXPECT_EQ(OfferKinds::TournamentChestCount(K::NoAds), 0);
}

TEST_F(OffersTest, OutcomeReportedOnClose) {
  {
    OfferOutcome o;
    o.PurchaseFailed(true);
    EXPECT_EQ(o.Result(), "dismissed") << "a failure before any tap on this popup is not its own";
  }
  {
    OfferOutcome o;
    o.BuyTapped();
    o.PurchaseFailed(true);
    EXPECT_EQ(o.Result(), "purchase_cancelled");
    // The first argument says whether the product was this popup's own, the second whether the
    // kind is owned now. Either one completes the purchase, and the return value tells the caller
    // so.
    EXPECT_FALSE(o.PurchaseCompleted(false, false)) << "another product, the kind not owned";
    EXPECT_TRUE(o.PurchaseCompleted(true, true));
    EXPECT_EQ(o.Result(), "purchased");
    // A purchase is final. It replaced the earlier cancellation, and a failure arriving afterwards
    // cannot take it back.
    o.PurchaseFailed(false);
    EXPECT_EQ(o.Result(), "purchased");
  }
  {
    OfferOutcome o;
    o.BuyTapped();
    o.PurchaseFailed(false);
    EXPECT_EQ(o.Result(), "purchase_failed");
  }
  {
    OfferOutcome o;
    EXPECT_TRUE(o.PurchaseCompleted(false, true)) << "bought elsewhere: the kind became owned";
    EXPECT_TRUE(o.purchased());
  }
  // Halves go to the even neighbour, so 2.5 gives 2 while 3.5 gives 4. A negative time, as from a
  // clock set back, counts as 0.
  const std::pair<double, int> seconds[] = {{2.5, 2}, {3.5, 4}, {0.4, 0}, {-1, 0}, {61.6, 62}};
  for (auto [s, want] : seconds) EXPECT_EQ(OfferOutcome::SecondsOnScreen(s), want) << s;
}

// The director over a recording queue and hand-set clocks.
class DirectorTest : public OffersTest {
 protected:
  // One call to the enqueue service, kept with its arguments so that tests can check delay,
  // priority and key before running it.
  struct Entry {
    std::function<void()> show;
    float delay;
    int priority;
    std::string key;
  };
  void SetUp() override {
    OffersTest::SetUp();
    OfferPopupDirector::Services s;
    // When a key is already waiting, the first entry stays and the new one is dropped. Tests that
    // count new entries therefore empty the queue beforehand.
    s.enqueue = [this](std::function<void()> show, float delay, int priority, const std::string& key) {
      for (const Entry& e : queue)
        if (e.key == key) return;  // the queue keeps one entry per key
      queue.push_back({std::move(show), delay, priority, key});
    };
    // Emits Presented as a real popup does. The shown-today marks hang on that signal; without it
    // each session would pick the same offer again.
    s.show = [this](K kind, const std::string& trigger) {
      shown.push_back({kind, trigger});
      OfferKinds::Presented.Emit(kind, trigger);
    };
    s.event_shown = [this] { return in_event; };
    // There are two clocks: realtime in seconds measures the no-ads cooldown, and UTC ticks
    // measure a stay in the background. Neither moves unless a test moves it.
    s.realtime = [this] { return realtime; };
    s.utc_ticks = [this] { return utc_ticks; };
    s.log = [this](const std::string& l) { logs.push_back(l); };
    // An unset value prices every kind, while an empty set prices none and stands for a closed
    // store.
    s.priced = [this](K kind) { return !sold || sold->count(kind) > 0; };
    director = std::make_unique<OfferPopupDirector>(s);
    presented = OfferKinds::Presented.Connect(&OfferPopupDirector::OnOfferPresented);
  }
  void TearDown() override {
    presented.Disconnect();
    director.reset();
    OffersTest::TearDown();
  }
  // Runs every queued entry, as the queue would once the screen is free.
  void RunQueue() {
    // The entries are moved out first, because a running entry may queue another one, and growing
    // the vector during the loop would invalidate it. The clear is needed since a moved-from
    // vector has no guaranteed content.
    auto entries = std::move(queue);
    queue.clear();
    for (Entry& e : entries) e.show();
  }
  void StayInBackground(double seconds) {
    director->OnBackground();
    // A tick is 100 nanoseconds, so one second is 1e7 of them.
    utc_ticks += static_cast<std::int64_t>(seconds * 1e7);
    director->OnForeground();
  }

  // A fresh director and state, the offers unlocked.
  void Restart() {
    TearDown();
    // SetUp does not empty these records, so they are cleared by hand. The sold set keeps its
    // value too, and the caller assigns it after the restart.
    queue.clear();
    shown.clear();
    logs.clear();
    SetUp();
    Complete();
  }

  std::vector<Entry> queue;
  std::vector<std::pair<K, std::string>> shown;
  std::vector<std::string> logs;
  bool in_event = false;
  // The kinds the store prices; unset, every kind.
  std::optional<std::set<K>> sold;
  double realtime = 100;
  std::int64_t utc_ticks = 638'000'000'000'000'000;
  std::unique_ptr<OfferPopupDirector> director;
  Connection presented;
};

TEST_F(DirectorTest, SessionOfferQueuedOnceAndPickedAtShowTime) {
  Complete();
  director->Start();
  // Start queues only the occasion, with a delay of 2 seconds. Which offer to show is decided when
  // the entry runs.
  ASSERT_EQ(queue.size(), 1u);
  EXPECT_EQ(queue[0].key, "offer_session");
  EXPECT_FLOAT_EQ(queue[0].delay, 2);
  EXPECT_EQ(queue[0].priority, 10);
  director->TryShowSessionOffer();
  EXPECT_EQ(queue.size(), 1u) << "once per offer session";
  RunQueue();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], std::make_pair(K::StarterPack, std::string("session_start")));
  // Set through the Presented signal and not by the pick itself, so an offer that never reached
  // the screen stays available for the day.
  EXPECT_TRUE(PlayerData::WasOfferShownToday(static_cast<int>(K::StarterPack)));

  // Same day, new session: the Starter Pack is held back, the Epic Pack needs it owned.
  director->BeginSession();
  RunQueue();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].first, K::LifetimeCr);
  // The log names each row passed over with its reason, which is how to find out why a given offer
  // came up.
  EXPECT_NE(logs.back().find("Starter Pack: shown today, Epic Pack: owned / requirement unmet"), std::string::npos)
      << logs.back();

  // The next local day the Starter Pack is offered again.
  SetNowMs(test::kNowMs + 86'400'000);
  director->BeginSession();
  RunQueue();
  EXPECT_EQ(shown.back().first, K::StarterPack);
}

TEST_F(DirectorTest, OwnedMeanwhileIsNotShown) {
  Complete();
  director->Start();
  PlayerData::GrantPrestigeBoost2();  // bought between queueing and showing
  RunQueue();
  ASSERT_EQ(shown.size(), 1u);
  // The queued entry is not wasted. It picks again at show time, and owning the Starter Pack is
  // just what the Epic Pack requires.
  EXPECT_EQ(shown[0].first, K::EpicPack);
}

TEST_F(DirectorTest, OnboardingHoldsAndEventsRefuseTheSession) {
  PlayerData::SetOnboardingStage(5);
  director->Start();
  EXPECT_TRUE(queue.empty());
  EXPECT_FALSE(director->session_offer_handled()) << "the session stays open";
  Complete();
  // Works only because the refused attempt left the session unhandled; otherwise finishing
  // onboarding would bring no offer until the next session.
  director->TryShowSessionOffer();  // the onboarding change
  EXPECT_EQ(queue.size(), 1u);

  // A session that starts inside an event gets nothing, even after leaving it.
  queue.clear();
  in_event = true;
  director->BeginSession();
  in_event = false;
  director->TryShowSessionOffer();
  EXPECT_TRUE(queue.empty());
  // Unlike unfinished onboarding, an event uses the session up, so leaving the event does not
  // bring the offer back.
  EXPECT_TRUE(director->session_offer_handled());

  // Queued, then an event began before it ran: dropped.
  director->BeginSession();
  in_event = true;
  // The event is checked again when the entry runs, not only when it is queued.
  RunQueue();
  EXPECT_TRUE(shown.empty());
}

TEST_F(DirectorTest, BackgroundStayStartsANewSessionFrom1800Seconds) {
  Complete();
  director->Start();
  RunQueue();
  // All stays run on one director. The 5 seconds after the 1800 show that a return clears the
  // stamp, so separate stays are not added together.
  const std::pair<double, bool> stays[] = {{1799, false}, {1800, true}, {5, false}, {3600, true}};
  for (auto [seconds, new_session] : stays) {
    // An entry left from the previous stay would hide a new one with the same key.
    queue.clear();
    StayInBackground(seconds);
    EXPECT_EQ(queue.size(), new_session ? 1u : 0u) << seconds << " s in the background";
  }
  // Pause and focus loss both arrive: the first stamp wins.
  queue.clear();
  director->OnBackground();
  utc_ticks += 1000LL * 10'000'000;
  director->OnBackground();
  // Counted from the second stamp the stay would be 900 seconds and start nothing; counted from
  // the first it is 1900, past the limit of 1800.
  utc_ticks += 900LL * 10'000'000;
  director->OnForeground();
  director->OnForeground();
  EXPECT_EQ(queue.size(), 1u) << "1900 s since the first stamp";
}

TEST_F(DirectorTest, SessionRowsSkipOwnedShownAndUnmet) {
  // With the first four rows owned, the tournament row is the first that can answer. No purchase
  // count is set, so ownership of these packs is itself enough to prove an earlier purchase.
  PlayerData::GrantPrestigeBoost2();
  PlayerData::GrantPrestigeBoost3();
  PlayerData::GrantLifetimeCreditBoost();
  PlayerData::GrantNoAds();
  OfferHooks::TournamentOfferActive = [] { return true; };
  std::string line;
  EXPECT_EQ(OfferPopupDirector::TryGetSessionOffer(&line), K::TournamentOffer);
  // The tier on offer is still the first one, but a mark on any tier closes the row for the day;
  // otherwise a climb could bring a second tournament popup on the same day.
  PlayerData::MarkOfferShownToday(static_cast<int>(K::TournamentOffer2));
  EXPECT_EQ(OfferPopupDirector::TryGetSessionOffer(&line), std::nullopt) << "one tier shown blocks the row";
  EXPECT_NE(line.find("Tournament offer: shown today"), std::string::npos) << line;
  OfferHooks::DronesPageOpened = [] { return true; };
  // Asking for an offer marks nothing as shown, so the query can be repeated and the answer
  // changes only with the state set here.
  EXPECT_EQ(OfferPopupDirector::TryGetSessionOffer(&line), K::DroneMiningOffer);
  PlayerData::GrantDroneMiningOffer();
  EXPECT_EQ(OfferPopupDirector::TryGetSessionOffer(&line), K::LargeDroneMiningOffer);
}

TEST_F(DirectorTest, TournamentRowNeedsAPurchaseBefore) {
  OfferHooks::TournamentOfferActive = [] { return true; };
  // These marks, with the Epic Pack still waiting for the Starter Pack to be owned, leave the
  // tournament row as the only candidate. The missing purchase is then the one reason for an empty
  // answer.
  PlayerData::MarkOfferShownToday(static_cast<int>(K::StarterPack));
  PlayerData::MarkOfferShownToday(static_cast<int>(K::LifetimeCr));
  PlayerData::MarkOfferShownToday(static_cast<int>(K::NoAds));
  EXPECT_EQ(OfferPopupDirector::TryGetSessionOffer(), std::nullopt) << "never bought anything";
  EXPECT_FALSE(OfferPopupDirector::HasMadePurchase());
  OfferHooks::LifetimePurchaseCount = [] { return 1; };
  EXPECT_EQ(OfferPopupDirector::TryGetSessionOffer(), K::TournamentOffer);
}

TEST_F(DirectorTest, PurchaseChainOffersTheNextPack) {
  Complete();
  director->Start();
  // Drops the session entry so that the checks below see only the chain's.
  queue.clear();
  director->OnPurchaseSuccessful("brasko.gem1");
  EXPECT_FALSE(director->PurchaseChainWaiting()) << "another product starts no chain";

  // Ownership comes before the signal, as the chain looks for the next pack that is not owned yet.
  PlayerData::GrantPrestigeBoost2();
  director->OnPurchaseSuccessful("brasko.starterpack");
  director->Tick(299);
  EXPECT_TRUE(queue.empty());
  // The Epic Pack bought within the wait starts it again, Lifetime CR still to sell.
  PlayerData::GrantPrestigeBoost3();
  // The second purchase restarts the 300 second wait. By the next check 598 seconds have passed in
  // all, yet only 299 of the new wait, so the queue stays empty until one more second.
  director->OnPurchaseSuccessful("brasko.epicpack");
  director->Tick(299);
  EXPECT_TRUE(queue.empty());
  director->Tick(1);
  ASSERT_EQ(queue.size(), 1u);
  EXPECT_EQ(queue[0].key, "offer_purchase_chain");
  // No further delay, since the wait has already been served by the ticks.
  EXPECT_FLOAT_EQ(queue[0].delay, 0);
  RunQueue();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], std::make_pair(K::LifetimeCr, std::string("purchase_chain")));

  // Everything owned by the time the entry runs: declined.
  director->OnPurchaseSuccessful("brasko.epicpack");
  // Lifetime CR is still for sale when the wait ends, so an entry is queued. It is bought before
  // the entry runs, which leaves the chain nothing to offer.
  director->Tick(300);
  PlayerData::GrantLifetimeCreditBoost();
  RunQueue();
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_NE(logs.back().find("declined"), std::string::npos);
}

TEST_F(DirectorTest, NoAdsAfterAdsOncePerCooldown) {
  Complete();
  director->Start();
  // Gets the session offer out of the way, so that only no-ads entries are left to count.
  RunQueue();
  shown.clear();
  director->OnRewardedAdClosed();
  ASSERT_EQ(queue.size(), 1u);
  EXPECT_EQ(queue[0].key, "offer_noads");
  EXPECT_FLOAT_EQ(queue[0].delay, 1);
  RunQueue();
  realtime += 200;
  // Both kinds of ad share one cooldown: the rewarded ad started it and the interstitial is held
  // back by it.
  director->OnInterstitialAdClosed();
  EXPECT_TRUE(queue.empty()) << "200 s after the first";
  realtime += 101;
  director->OnInterstitialAdClosed();
  ASSERT_EQ(queue.size(), 1u) << "301 s after the first";
  RunQueue();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], std::make_pair(K::NoAds, std::string("rewarded_ad_return")));
  EXPECT_EQ(shown[1], std::make_pair(K::NoAds, std::string("interstitial_return")));

  // Long enough for the cooldown to be over, so ownership is the only reason left for the empty
  // queue.
  realtime += 400;
  PlayerData::GrantNoAds();
  director->OnRewardedAdClosed();
  EXPECT_TRUE(queue.empty()) << "no-ads owned";
}

TEST_F(DirectorTest, NoAdsNeedsOnboardingAndNoEvent) {
  director->Start();
  director->OnRewardedAdClosed();
  EXPECT_TRUE(queue.empty()) << "onboarding not complete";
  // Finishing onboarding queues nothing by itself here, as nobody calls TryShowSessionOffer, so
  // the queue can only be filled by the ad below.
  Complete();
  in_event = true;
  director->OnRewardedAdClosed();
  EXPECT_TRUE(queue.empty()) << "during an event";
}

TEST_F(DirectorTest, PlayerOpenedPopupsLeaveNoShownTodayMark) {
  // The trigger decides the mark. Popups the player opened, from the HUD or the drones page, leave
  // the day's offer free, while one the director brought up after an ad uses it.
  OfferPopupDirector::OnOfferPresented(K::StarterPack, "hud_button");
  OfferPopupDirector::OnOfferPresented(K::EpicPack, "drones_page");
  EXPECT_FALSE(PlayerData::WasOfferShownToday(static_cast<int>(K::StarterPack)));
  EXPECT_EQ(OfferPopupDirector::TryGetSessionOffer(), K::StarterPack);
  OfferPopupDirector::OnOfferPresented(K::EpicPack, "interstitial_return");
  EXPECT_TRUE(PlayerData::WasOfferShownToday(static_cast<int>(K::EpicPack)));
}

// An offer the store gives no price would open on a grey "not available" button: the session
// passes it over for the next priced row, holds while nothing is priced, and queues once the
// store prices one; the chain and no-ads are not queued without a price, nor shown when the
// price went between queueing and showing.
TEST_F(DirectorTest, OffersWithoutAStorePriceAreNeverQueued) {
  const std::set<K> every = {K::StarterPack, K::EpicPack, K::LifetimeCr, K::NoAds};
  struct Case {
    const char* store;
    std::set<K> sold;
    // The offer expected at the start of the session, or nothing when it has to be held. With the
    // Starter Pack unpriced the answer is Lifetime CR and not the Epic Pack, which is priced but
    // needs the Starter Pack owned.
    std::optional<K> session;
  };
  const Case cases[] = {
      {"closed", {}, std::nullopt},
      {"no starter pack", {K::EpicPack, K::LifetimeCr, K::NoAds}, K::LifetimeCr},
      {"only no-ads", {K::NoAds}, K::NoAds},
      {"everything", every, K::StarterPack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.store);
    Restart();
    // Assigned before Start, which tries the session offer at once and asks for prices while doing
    // so.
    sold = c.sold;
    director->Start();
    EXPECT_EQ(queue.size(), c.session ? 1u : 0u);
    RunQueue();
    if (c.session) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].first, *c.session);
    } else {
      EXPECT_TRUE(shown.empty());
      EXPECT_FALSE(director->session_offer_handled()) << "held for the store";
    }
  }

  // The store opens after the start: the held session offer queues then.
  Restart();
  sold = std::set<K>{};
  director->Start();
  EXPECT_TRUE(queue.empty());
  sold = every;
  // The director does not notice the prices by itself in this test; this call takes the place of
  // the store's opening.
  director->TryShowSessionOffer();
  ASSERT_EQ(queue.size(), 1u);
  // The price gone again before the queue runs: nothing shown.
  sold = std::set<K>{};
  RunQueue();
  EXPECT_TRUE(shown.empty());

  // The purchase chain and no-ads after an ad, their products unpriced.
  PlayerData::GrantPrestigeBoost2();
  director->OnPurchaseSuccessful("brasko.starterpack");
  EXPECT_FALSE(director->PurchaseChainWaiting()) << "the Epic Pack has no price";
  director->OnRewardedAdClosed();
  EXPECT_TRUE(queue.empty());
  sold = every;
  director->OnPurchaseSuccessful("brasko.starterpack");
  // Realtime has not moved since the refused attempt above, yet this one is queued: an attempt
  // without a price does not start the cooldown.
  director->OnRewardedAdClosed();
  director->Tick(300);
  // One entry from the chain after its 300 seconds and one for no-ads.
  ASSERT_EQ(queue.size(), 2u);
  sold = std::set<K>{};
  RunQueue();
  EXPECT_TRUE(shown.empty()) << "priced when queued, unpriced when shown";
}

TEST_F(DirectorTest, QueuedEntryOutlivingTheDirectorDoesNothing) {
  Complete();
  director->Start();
  // The queue still holds a callback made by the director. The callback must find out that its
  // director is gone before using it, as the queue has no way to withdraw it.
  director.reset();
  RunQueue();
  EXPECT_TRUE(shown.empty());
}

TEST_F(OffersTest, HudButtonsShowOnceMetAndWhileForSale) {
  using M = OfferButtonMode;
  auto visible = [](M mode, K fixed = K::NoAds, bool event = false) { return OfferButtonRules::Visible(mode, fixed, event); };
  // The sequence moves on by ownership, but each step also needs its own seen mark. Buying the
  // Starter Pack therefore hides the button until the Epic Pack has been met as well.
  EXPECT_EQ(visible(M::Sequential), std::nullopt) << "the Starter Pack not seen yet";
  PlayerData::MarkOfferSeen(static_cast<int>(K::StarterPack));
  EXPECT_EQ(visible(M::Sequential), K::StarterPack);
  EXPECT_EQ(visible(M::Sequential, K::NoAds, true), std::nullopt) << "never during an event";
  PlayerData::GrantPrestigeBoost2();
  EXPECT_EQ(visible(M::Sequential), std::nullopt) << "the Epic Pack not seen yet";
  PlayerData::MarkOfferSeen(static_cast<int>(K::EpicPack));
  EXPECT_EQ(visible(M::Sequential), K::EpicPack);
  PlayerData::GrantPrestigeBoost3();
  // With both packs owned the sequence is at its end and the button stays hidden.
  EXPECT_EQ(visible(M::Sequential), std::nullopt);

  PlayerData::MarkOfferSeen(static_cast<int>(K::NoAds));
  EXPECT_EQ(visible(M::Fixed, K::NoAds), K::NoAds);
  PlayerData::GrantNoAds();
  EXPECT_EQ(visible(M::Fixed, K::NoAds), std::nullopt);

  EXPECT_EQ(visible(M::Fixed, K::LifetimeCr), std::nullopt);
  // Lifetime CR is the exception to the seen mark: its button waits for onboarding instead.
  Complete();
  EXPECT_EQ(visible(M::Fixed, K::LifetimeCr), K::LifetimeCr) << "from the end of onboarding, never seen";
}

TEST_F(OffersTest, TournamentAndMiningButtons) {
  using M = OfferButtonMode;
  bool window = true;
  // Captured by reference, so that changing the local variable later ends the tournament for the
  // rules too. The hook must not be called once the test body has ended; TearDown clears it.
  OfferHooks::TournamentOfferActive = [&window] { return window; };
  EXPECT_EQ(OfferButtonRules::Visible(M::Fixed, K::TournamentOffer, false), std::nullopt) << "no tier seen";
  // A mark on any tier reveals the button, which then shows the tier the climb has reached and not
  // the one that was seen.
  PlayerData::MarkOfferSeen(static_cast<int>(K::TournamentOffer3));
  EXPECT_EQ(OfferButtonRules::Visible(M::Fixed, K::TournamentOffer, false), K::TournamentOffer);
  PlayerData::RaiseTournamentOfferClimb(1);
  EXPECT_EQ(OfferButtonRules::Visible(M::Fixed, K::TournamentOffer, false), K::TournamentOffer2);
  window = false;
  EXPECT_EQ(OfferButtonRules::Visible(M::Fixed, K::TournamentOffer, false), std::nullopt);

  // In this mode the fixed kind passed in plays no part in the answer; the sequence picks its own.
  EXPECT_EQ(OfferButtonRules::TryGetKind(M::MiningSequence, K::NoAds), std::nullopt) << "drones page never opened";
  OfferHooks::DronesPageOpened = [] { return true; };
  EXPECT_EQ(OfferButtonRules::TryGetKind(M::MiningSequence, K::NoAds), K::DroneMiningOffer);

  EXPECT_EQ(OfferButtonRules::DronesPageKind(), K::DroneMiningOffer);
  PlayerData::GrantDroneMiningOffer();
  EXPECT_EQ(OfferButtonRules::DronesPageKind(), K::LargeDroneMiningOffer);
  PlayerData::GrantLargeDroneMiningOffer();
  // The page's offer goes from the small one to the large one and then to none. Callers have to
  // handle the empty result once both are owned.
  EXPECT_EQ(OfferButtonRules::DronesPageKind(), std::nullopt);
}

}  // namespace
}  // namespace orv

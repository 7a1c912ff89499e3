// The offer popup on the engine's objects, headless: an owned or unknown kind closes at once and is
// never counted as shown; a presented popup shows the store's price, buys through the store front,
// and closes as purchased when its product is granted (here or on another screen), leaving the
// kind's seen mark that reveals its HUD button.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "popup_fixture.h"
#include "game/monetisation/no_ads_pricing.h"
#include "game/monetisation/offer_kinds.h"
#include "game/monetisation/purchase_controller.h"
#include "game/monetisation/views/offer_popup.h"
#include "game/progression/offline_earnings.h"
#include "game/seams/store_hooks.h"
#include "game/ui/game_popup_controller.h"
#include "game/monetisation/views/offer_open.h"

namespace orv::test {
namespace {

using monetisation::OfferHooks;
using monetisation::OfferKinds;
using monetisation::OfferPopup;
using K = OfferPopupKind;

// Runs real popups against a fake store front. Purchases are only written down and nothing is
// granted, so each test emits the purchase signals or grants ownership itself to play the store's
// answer.
class OfferPopupTest : public PopupStateTest {
 protected:
  void SetUp() override {
    PopupStateTest::SetUp();
    NoAdsPricing::ResetForTests();
    OfferPopup::InstallTemplate(*popups);
    // Only two products have a price. Every other kind opens without one, which the test of the
    // missing price relies on.
    StoreFront::PriceOf = [](const std::string& product) -> std::optional<StorePrice> {
      if (product == "brasko.starterpack") return StorePrice{"$2.99", "USD"};
      if (product == "brasko.noads") return StorePrice{"$4.99", "USD"};
      return std::nullopt;
    };
    StoreFront::Purchase = [this](const std::string& product) { bought.push_back(product); };
    presented = OfferKinds::Presented.Connect([this](K kind, const std::string& trigger) {
      this->presented_kinds.push_back({kind, trigger});
    });
  }
  // The purchase hook and the connection both capture this fixture, so they are cut before it is
  // destroyed; a later call would reach a dead object.
  void TearDown() override {
    presented.Disconnect();
    StoreFront::PriceOf = nullptr;
    StoreFront::Purchase = nullptr;
    NoAdsPricing::ResetForTests();
    PopupStateTest::TearDown();
  }
  // The three frames give the popup time to open, or to close itself when it has nothing to sell.
  // The result is null when no offer popup is left active, so callers check it before use.
  OfferPopup* Open(K kind, const std::string& trigger = "test") {
    monetisation::OpenOfferPopup(*popups, kind, trigger, [this] { ++completions; }, false);
    Frames(3);
    return dynamic_cast<OfferPopup*>(popups->ActivePopup());
  }
  bool Seen(K kind) const { return PlayerData::HasSeenOffer(static_cast<std::int32_t>(kind)); }

  std::vector<std::string> bought;
  std::vector<std::pair<K, std::string>> presented_kinds;
  Connection presented;
  int completions = 0;
};

TEST_F(OfferPopupTest, OwnedOrUnknownKindClosesAtOnceUncounted) {
  // This boost is what makes the Starter Pack count as owned, while 42 matches no kind. Both must
  // end the same way, and the completion callback still runs for each.
  PlayerData::GrantPrestigeBoost2();
  for (K kind : {K::StarterPack, static_cast<K>(42)}) {
    SCOPED_TRACE(static_cast<int>(kind));
    EXPECT_EQ(Open(kind), nullptr);
    EXPECT_FALSE(popups->IsPopupActive());
  }
  EXPECT_TRUE(presented_kinds.empty());
  EXPECT_FALSE(Seen(K::StarterPack)) << "a popup never presented is not met";
  EXPECT_EQ(completions, 2) << "the opener still hears the end";
}

TEST_F(OfferPopupTest, PresentedPopupShowsThePriceAndBuysThroughTheStore) {
  OfferPopup* popup = Open(K::StarterPack, "session_start");
  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(presented_kinds.size(), 1u);
  EXPECT_EQ(presented_kinds[0], std::make_pair(K::StarterPack, std::string("session_start")));
  EXPECT_NE(popup->PriceText->text().find("2.99"), std::string::npos) << popup->PriceText->text();
  EXPECT_EQ(popup->TitleText->text(), Loc::Get("Popups.Offer.StarterPack.Title"));
  EXPECT_NE(popup->DescriptionText->text().find("x2.0"), std::string::npos);
  popup->BuyButton->onClick.Emit();
  // The tap reaches the store with the product id. As the fake store grants nothing, the popup has
  // no reason to close yet.
  EXPECT_EQ(bought, std::vector<std::string>{"brasko.starterpack"});
  EXPECT_TRUE(popups->IsPopupActive()) << "nothing granted yet: the popup waits";
  EXPECT_FALSE(popup->Outcome().purchased());
}

// Each tournament tier lists what it grants, the first (which has no description) included.
TEST_F(OfferPopupTest, EveryTournamentTierListsItsChestsAndGems) {
  // Lets all three tiers open without the test first setting up a climb or a tournament window.
  OfferHooks::ShowEverything = [] { return true; };
  const struct {
    K kind;
    // The number of tournament chests is all that differs between the tiers; the 5 large chests
    // and 2,400 gems are the same in each.
    int tournament_chests;
  } tiers[] = {{K::TournamentOffer, 2}, {K::TournamentOffer2, 12}, {K::TournamentOffer3, 30}};
  for (const auto& t : tiers) {
    SCOPED_TRACE(static_cast<int>(t.kind));
    OfferPopup* popup = Open(t.kind);
    ASSERT_NE(popup, nullptr);
    std::vector<std::string> lines;
    // The popup may hold more line objects than a tier fills, so null, inactive and empty ones are
    // left out and only what a player could read is compared.
    for (const auto& l : popup->ContentLines)
      if (l && l->gameObject()->activeInHierarchy() && !l->text().empty()) lines.push_back(l->text());
    EXPECT_EQ(lines, (std::vector<std::string>{Loc::Get("Events.Reward.ChestTournament", t.tournament_chests),
                                                Loc::Get("Events.Reward.ChestLarge", 5),
                                                ui::kit::SpriteTag(kIconGem) + " 2,400"}));
    popups->CloseAllPopups({});
    // Lets the close finish, so that the next Open does not find this tier's popup still active.
    Frames(3);
  }
  // The hook is static and TearDown does not clear it, so it is put back here.
  OfferHooks::ShowEverything = nullptr;
}

TEST_F(OfferPopupTest, WithoutAStorePriceTheBuyDoesNothing) {
  // LifetimeCr has no entry in the fake price list.
  OfferPopup* popup = Open(K::LifetimeCr);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->PriceText->text(), Loc::Get("Common.NotAvailable"));
  popup->BuyButton->onClick.Emit();
  EXPECT_TRUE(bought.empty());
  // The tap is recorded in the outcome even though nothing was sent to the store.
  EXPECT_TRUE(popup->Outcome().buy_tapped());
}

TEST_F(OfferPopupTest, ClosesAsPurchasedOnceTheKindIsGranted) {
  struct Case {
    const char* name;
    K kind;
    std::function<void()> grant;
    bool closes;
  };
  // Two separate routes close the popup. The Starter Pack row emits its product's signal without
  // granting anything, and the Epic Pack row grants ownership without any signal. A signal for
  // brasko.gem1 meets neither condition, so that popup stays.
  const Case cases[] = {
      {"its own product verified", K::StarterPack,
       [] { PurchaseController::PurchaseSuccessful.Emit("brasko.starterpack"); }, true},
      {"bought on another screen", K::EpicPack, [] { PlayerData::GrantPrestigeBoost3(); }, true},
      {"another product", K::LifetimeCr, [] { PurchaseController::PurchaseSuccessful.Emit("brasko.gem1"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OfferPopup* popup = Open(c.kind);
    ASSERT_NE(popup, nullptr);
    c.grant();
    Frames(3);
    EXPECT_EQ(popups->IsPopupActive(), !c.closes);
    // The seen mark is written when the popup closes, not when it opens. In the last row it
    // therefore appears only after the close button.
    EXPECT_EQ(Seen(c.kind), c.closes);
    if (!c.closes) {
      EXPECT_EQ(popup->Outcome().Result(), "dismissed");
      popup->CloseButton->onClick.Emit();
      Frames(3);
      EXPECT_FALSE(popups->IsPopupActive());
      EXPECT_TRUE(Seen(c.kind));
    }
  }
}

TEST_F(OfferPopupTest, FailuresCountOnlyAfterThisPopupsTap) {
  OfferPopup* popup = Open(K::NoAds);
  ASSERT_NE(popup, nullptr);
  // The product matches, but the buy button has not been tapped, so the failure belongs to some
  // other attempt and the result stays "dismissed". The same signal after the tap gives
  // "purchase_cancelled".
  PurchaseController::PurchaseFailed.Emit("brasko.noads", PurchaseFailure::Cancelled);
  EXPECT_EQ(popup->Outcome().Result(), "dismissed");
  popup->BuyButton->onClick.Emit();
  PurchaseController::PurchaseFailed.Emit("brasko.noads", PurchaseFailure::Cancelled);
  EXPECT_EQ(popup->Outcome().Result(), "purchase_cancelled");
  EXPECT_TRUE(popups->IsPopupActive()) << "a failure leaves the popup open";
  popup->CloseButton->onClick.Emit();
  Frames(3);
  EXPECT_TRUE(Seen(K::NoAds));
  EXPECT_FALSE(Seen(K::StarterPack));
}

TEST_F(OfferPopupTest, NoAdsPerksOnlyWithTheNewLayout) {
  for (bool alternate : {false, true}) {
    SCOPED_TRACE(alternate);
    // Set before Open, because the layout is chosen for the popup being opened. The perk list and
    // the hero picture take turns: exactly one is active.
    OfferKinds::ShowNewNoAdsPopup = alternate;
    OfferPopup* popup = Open(K::NoAds);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->PerkList->activeSelf(), alternate);
    EXPECT_EQ(popup->Hero->activeSelf(), !alternate);
    if (alternate) {
      EXPECT_NE(popup->PerkLines[1]->text().find("<color=#E5F36B>x2</color>"), std::string::npos);
    }
    popup->CloseButton->onClick.Emit();
    Frames(3);
  }
  OfferKinds::ShowNewNoAdsPopup = false;
}

TEST_F(OfferPopupTest, TheOfflinePerkShowsTheAdClaimMultiplierInForce) {
  struct Case {
    float multiplier;
    const char* shown;
  };
  const float before = OfflineEarnings::AdClaimMultiplier;
  // Zeros at the end are dropped and up to two decimals are kept: 2.0 reads x2 and 1.25 reads
  // x1.25.
  for (const Case& c : {Case{2.0f, "x2"}, Case{3.0f, "x3"}, Case{2.5f, "x2.5"}, Case{1.25f, "x1.25"}}) {
    OfflineEarnings::AdClaimMultiplier = c.multiplier;
    const std::vector<std::string> perks = OfferPopup::NoAdsPerks();
    // An assertion that stops the test, since the next line reads index 4. The offline perk is
    // looked up by position, so a perk added before it moves the index.
    ASSERT_EQ(perks.size(), 8u);
    EXPECT_NE(perks[4].find(std::string("<color=#E5F36B>") + c.shown + "</color>"), std::string::npos)
        << c.multiplier << ": " << perks[4];
  }
  OfflineEarnings::AdClaimMultiplier = before;
}

}  // namespace
}  // namespace orv::test

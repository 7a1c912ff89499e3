#include <gtest/gtest.h>

#include "offline_fixture.h"

namespace orv::test {
namespace {

using progression::OfflineEarningsPopup;

class WelcomeBackPopupTest : public OfflineTest {};

TEST_F(WelcomeBackPopupTest, TimeAndMultiplierTexts) {
  struct Away {
    std::int64_t seconds;
    const char* text;
  };
  // Only the two largest units that matter are written: 7500 s is 2 × 3600 + 300, so "2 h 5 min".
  // Whole hours keep their "0 min", seconds appear only below a minute, and a negative time reads
  // as zero.
  for (const Away& a : {Away{7500, "2 h 5 min"}, Away{45, "45 s"}, Away{3600, "1 h 0 min"}, Away{600, "10 min"},
                        Away{-5, "0 s"}}) {
    EXPECT_EQ(OfflineEarningsPopup::FormatAway(a.seconds), a.text) << a.seconds;
  }
  struct Mult {
    float m;
    const char* text;
  };
  // One decimal at most, dropped when it is zero: 1.96 rounds to 2.0 and reads "2".
  for (const Mult& m : {Mult{2.0f, "2"}, Mult{2.5f, "2.5"}, Mult{1.0f, "1"}, Mult{1.96f, "2"}}) {
    EXPECT_EQ(OfflineEarningsPopup::FormatMult(m.m), m.text) << m.m;
  }
}

TEST_F(WelcomeBackPopupTest, ShowsTheTimePaidTheAmountAndTheRate) {
  const OfflineGrant g = PendingFor(10 * 3600);
  ASSERT_EQ(g.EffectiveSeconds, 14400);
  OfflineEarningsPopup* p = OpenPopup();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(OfflineEarningsPopup::IsOpen);
  const std::string desc = p->DescriptionText->text();
  EXPECT_NE(desc.find("<color=#E5F36B>4 h 0 min</color>"), std::string::npos) << desc;
  EXPECT_NE(desc.find(GameUtilities::FormatCost(g.Amount)), std::string::npos) << desc;
  // The fixture earns 10 a second, 36,000 an hour; the popup is expected to show a tenth of that,
  // so the rate is not the raw income.
  EXPECT_EQ(p->RateText->text(), Methods::NotateInt(BigDouble(3600.0), 2) + "/h");
  EXPECT_EQ(p->CollectButtonText->text(), "Collect x2");
  EXPECT_TRUE(p->CollectAdMark->activeSelf());
  EXPECT_TRUE(p->CollectButton->interactable());
  EXPECT_EQ(p->TitleText->text(), "Welcome back!");
}

TEST_F(WelcomeBackPopupTest, TheRateTakesTheLanguagesHourUnit) {
  const std::pair<const char*, const char*> cases[] = {{"de", "/Std"}, {"ja", "/時間"}, {"ru", "/ч"}, {"tr", "/sa"}};
  PendingFor(10 * 3600);
  OfflineEarningsPopup* p = OpenPopup();
  ASSERT_NE(p, nullptr);
  for (const auto& [language, unit] : cases) {
    Loc::SetLanguage(language);
    // The popup stays open across the languages, so Refresh has to rewrite the text. The expected
    // number is formatted after the switch as well, leaving the unit as the thing under test.
    p->Refresh();
    EXPECT_EQ(p->RateText->text(), Methods::NotateInt(BigDouble(3600.0), 2) + unit) << language;
  }
  // The language is global, and other tests compare English texts.
  Loc::SetLanguage("en");
}

TEST_F(WelcomeBackPopupTest, EachWayOutPaysOnceAndCloses) {
  struct Case {
    const char* name;
    bool no_ads;
    bool rewarded;
    bool collect;  // else the plain claim
    double factor;
  };
  const Case cases[] = {
      {"ad watched", false, true, true, 2},
      {"ad given up pays the plain amount", false, false, true, 1},
      {"no-ads owner collects without an ad", true, true, true, 2},
      {"plain claim", false, true, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty store, so the onboarding stage that unlocks the feature must
    // be set again before PendingFor can resolve a grant.
    store_->DeleteAll();
    PlayerData::DropCache();
    OfflineEarnings::DropCache();
    PlayerData::SetOnboardingStage(2);
    const OfflineGrant g = PendingFor(3600);
    const bool no_ads = c.no_ads;
    // Captured by value because OwnsNoAds is static and keeps the lambda after this pass of the
    // loop ends.
    OfflineEarningsPopup::OwnsNoAds = [no_ads] { return no_ads; };
    Ads().reward = c.rewarded;
    Ads().shows = 0;
    int claimed = 0;
    BigDouble paid;
    // The connection ends with each pass, before the `claimed` and `paid` it refers to are gone,
    // so every case counts from zero.
    ScopedConnection conn = OfflineEarnings::Claimed.Connect([&](const OfflineGrant&, const BigDouble& v) {
      ++claimed;
      paid = v;
    });
    const BigDouble before = PlayerData::Credits();
    OfflineEarningsPopup* p = OpenPopup();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->CollectAdMark->activeSelf(), !c.no_ads);
    if (c.collect) p->OnCollectClicked();
    else p->OnCloseClicked();
    // Taps during the close change nothing.
    p->OnCloseClicked();
    p->OnCollectClicked();
    EXPECT_EQ(claimed, 1);
    EXPECT_DOUBLE_EQ(paid.ToDouble(), g.Amount.ToDouble() * c.factor);
    EXPECT_DOUBLE_EQ((PlayerData::Credits() - before).ToDouble(), g.Amount.ToDouble() * c.factor);
    // An ad given up still counts as shown; it just pays factor 1. The plain claim and the no-ads
    // owner never start one.
    EXPECT_EQ(Ads().shows, c.collect && !c.no_ads ? 1 : 0);
    EXPECT_FALSE(OfflineEarnings::Pending().has_value());
    EXPECT_EQ(Count<OfflineEarningsPopup>(), 0);
    EXPECT_FALSE(OfflineEarningsPopup::IsOpen);
  }
}

TEST_F(WelcomeBackPopupTest, WhileTheAdPlaysBothButtonsWait) {
  const OfflineGrant g = PendingFor(3600);
  Ads().hold = true;
  OfflineEarningsPopup* p = OpenPopup();
  ASSERT_NE(p, nullptr);
  p->OnCollectClicked();
  ASSERT_TRUE(p->adPending());
  EXPECT_FALSE(p->CollectButton->interactable());
  EXPECT_FALSE(p->CloseButton->interactable());
  // Calling the handlers directly goes past the disabled buttons, so the handlers themselves must
  // refuse while the ad is pending.
  p->OnCloseClicked();
  p->OnCollectClicked();
  EXPECT_TRUE(OfflineEarnings::Pending().has_value()) << "nothing paid while the ad plays";
  EXPECT_EQ(Ads().shows, 1);
  ASSERT_TRUE(Ads().Finish());
  EXPECT_FALSE(OfflineEarnings::Pending().has_value());
  // The save is fresh, so the whole balance is the doubled grant.
  EXPECT_DOUBLE_EQ(PlayerData::Credits().ToDouble(), g.Amount.ToDouble() * 2);
}

// The collect button over the ad's states, one frame each: an ad that loads or goes without the
// service's notice (a network that reports a load before it can show it, an ad shown elsewhere)
// changes the button the next frame.
TEST_F(WelcomeBackPopupTest, TheCollectButtonFollowsTheAdsStateFrameByFrame) {
  PendingFor(3600);
  bool no_ads = false;
  // Captured by reference so each step can flip the answer while the popup is open; the plain
  // lambda at the end replaces it before the local goes away.
  OfflineEarningsPopup::OwnsNoAds = [&no_ads] { return no_ads; };
  Ads().loaded = false;
  OfflineEarningsPopup* p = OpenPopup();
  ASSERT_NE(p, nullptr);
  struct Step {
    const char* what;
    bool loaded, owns_no_ads;
    const char* text;
    bool interactable, ad_mark;
  };
  const Step steps[] = {
      {"no ad yet", false, false, "Loading...", false, false},
      {"loaded without a notice", true, false, "Collect x2", true, true},
      {"the ad went", false, false, "Loading...", false, false},
      {"loaded again", true, false, "Collect x2", true, true},
      {"a no-ads owner needs none", false, true, "Collect x2", true, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    Ads().loaded = s.loaded;  // no notice raised
    no_ads = s.owns_no_ads;
    // Update is the one call between changing the state and checking the button, so the popup has
    // to poll the service. The last step has no ad loaded and is still collectable, as the owner
    // needs none.
    p->Update();
    EXPECT_EQ(p->CollectButtonText->text(), s.text);
    EXPECT_EQ(p->CollectButton->interactable(), s.interactable);
    EXPECT_EQ(p->CollectAdMark->activeSelf(), s.ad_mark);
  }
  OfflineEarningsPopup::OwnsNoAds = [] { return false; };
}

TEST_F(WelcomeBackPopupTest, AGrantClaimedMeanwhileClosesThePopupWithoutPaying) {
  const OfflineGrant g = PendingFor(3600);
  OfflineEarnings::Claim(false, "close");
  // Credits are read and the signal connected after the direct claim, so both see only what the
  // popup does with the stale copy in `g`.
  const BigDouble credits = PlayerData::Credits();
  int claimed = 0;
  ScopedConnection conn = OfflineEarnings::Claimed.Connect([&](const OfflineGrant&, const BigDouble&) { ++claimed; });
  progression::OfflineEarningsPopup::Show(g);
  Frames(1);
  EXPECT_EQ(Count<OfflineEarningsPopup>(), 0);
  EXPECT_EQ(claimed, 0);
  EXPECT_EQ(PlayerData::Credits(), credits);
}

}  // namespace
}  // namespace orv::test

// The popups of a cleared planet: the reward popup's gems, chest and claim, the plain popup of a
// repeated clear, and how planet completion reaches them.
#include <gtest/gtest.h>

#include "engine/render/texture.h"
#include "screens_fixture.h"

namespace orv::test {
namespace {

// Opens the two popups of a cleared planet and checks their contents, their claim and how they
// hand control back. Most tests open a popup directly with its data handed over; the last ones go
// through the completion hook, which decides whether a popup opens and when the caller's callback
// runs. The fixture counts sounds and closings, so a test can prove that repeated taps have a
// single effect. The services are static functions that tests replace, and they must be set before
// the popup opens, because it reads them while it is being set up.
class PlanetCompletedTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    completion = run::InstallPlanetCompletedPopups(*popups);
    run::PlanetCompletedServices::PlayPlanetComplete = [this] { ++sounds; };
  }
  // Opens the popup from a fresh template with a small chest and the given title, then returns the
  // instance on screen. Each closing raises the counter, so a test that opens several must expect
  // the sum.
  run::PlanetCompletedPopup* OpenReward(std::string title = "Planet Completed!") {
    popups->OpenKind(run::PlanetCompletedPopup::MakeTemplate(), gameui::InitOrder::InitFirst, [this] { ++closed; }, false,
                     gameui::HandOver(ChestType::Small, std::move(title)));
    return Open<run::PlanetCompletedPopup>();
  }
  HookHandle completion;
  int sounds = 0;
  int closed = 0;
};

TEST_F(PlanetCompletedTest, RewardPopupShowsTheGemsOfACompletionOnlyWhenItPaysAny) {
  struct Case {
    std::int32_t gems;
    bool shown;
    const char* text;
  };
  // A reward of zero hides the gem text altogether instead of showing "x0", so that row has no
  // text to compare.
  for (const Case& c : {Case{10, true, "x10"}, Case{25, true, "x25"}, Case{0, false, nullptr}}) {
    SCOPED_TRACE(c.gems);
    PlayerData::GemsPerPlanetComplete = c.gems;
    run::PlanetCompletedPopup* p = OpenReward();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Shown(p->GemAmountText), c.shown);
    if (c.text) {
      EXPECT_EQ(p->GemAmountText->text(), c.text);
    }
    // The popup must be gone before the next row opens its own, otherwise the new one would have
    // to wait behind it.
    p->OnClaimButtonClicked();
    EXPECT_EQ(Count<run::PlanetCompletedPopup>(), 0);
  }
}

TEST_F(PlanetCompletedTest, RewardPopupTextsTitleOverrideAndSound) {
  run::PlanetCompletedPopup* p = OpenReward("Well done!");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->TitleText->text(), "Well done!");
  EXPECT_EQ(p->DescriptionText->text(), "Your reward for clearing this planet for the first time.");
  EXPECT_EQ(p->ClaimButtonText->text(), "Claim");
  EXPECT_EQ(sounds, 1);
}

TEST_F(PlanetCompletedTest, ChestImageFollowsItsDefinitionAndTheOnboardingSuppression) {
  auto sprite = Sprite::Create(Texture2D::Create(8, 8));
  struct Case {
    Color opening;
    bool suppressed;
    Color expected;
  };
  const Color white{1, 1, 1, 1}, tint{0.9f, 0.6f, 0.2f, 1};
  // An opening colour with alpha 0 counts as not set: the first row has the tint's red, green and
  // blue but still gives white. The last row shows that suppression hides the image without
  // changing its colour.
  for (const Case& c : {Case{Color{0.9f, 0.6f, 0.2f, 0}, false, white}, Case{tint, false, tint},
                        Case{tint, true, tint}}) {
    run::PlanetCompletedServices::ChestDefinition = [&](ChestType type) {
      EXPECT_EQ(type, ChestType::Small);
      return std::optional<run::PlanetCompletedServices::ChestLook>({sprite, c.opening});
    };
    run::PlanetCompletedServices::PlanetChestSuppressed = [&] { return c.suppressed; };
    run::PlanetCompletedPopup* p = OpenReward();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->ChestImage->sprite(), sprite);
    EXPECT_EQ(p->ChestImage->color(), c.expected);
    EXPECT_EQ(p->ChestImage->gameObject()->activeInHierarchy(), !c.suppressed);
    // The gems are paid either way; without the chest they sit under the title, no empty band
    // (the chest's card) above them.
    EXPECT_TRUE(Shown(p->GemAmountText));
    const Rect title = test_support::WorldBox(p->TitleText.get());
    // The parent of the gem text is measured, so the box covers the whole gem row. Since y grows
    // upwards, the title's lower edge minus the row's upper edge is the gap between them.
    const Rect gems = test_support::WorldBox(p->GemAmountText->transform()->parent()->gameObject());
    if (c.suppressed) EXPECT_LT(title.yMin() - gems.yMax(), 120) << "an empty band above the gems";
    else EXPECT_GT(title.yMin() - gems.yMax(), 240) << "the chest's card above the gems";
    p->OnClaimButtonClicked();
    Frames(2);
  }
}

TEST_F(PlanetCompletedTest, ADoubleTapClaimsAndClosesOnce) {
  std::vector<Vec2> origins;
  // Records one entry for each claim, so its size shows how many times the claim ran and its
  // content where the gems start.
  run::PlanetCompletedServices::SetPlanetGemFlyOrigin = [&](Vec2 at) { origins.push_back(at); };
  run::PlanetCompletedPopup* p = OpenReward();
  ASSERT_NE(p, nullptr);
  p->ClaimButton->onClick.Emit();
  p->ClaimButton->onClick.Emit();
  // The close button claims too, so it is a third way to pay twice in the same frame.
  if (p->CloseButton) p->CloseButton->onClick.Emit();
  Frames(2);
  EXPECT_EQ(closed, 1);
  ASSERT_EQ(origins.size(), 1u);
  // From the claim button, in the lower half of the screen.
  EXPECT_NEAR(origins[0].x, 360, 1);
  EXPECT_LT(origins[0].y, 640);
  EXPECT_FALSE(popups->IsPopupActive());
}

TEST_F(PlanetCompletedTest, WithoutAClaimButtonItWarnsAndTheCloseButtonStillClaims) {
  // Calls the regular template to build the object and then empties its button reference. This
  // happens before the popup is set up, so the setup itself meets the missing button.
  Template templ = [] {
    GameObject* go = run::PlanetCompletedPopup::MakeTemplate()();
    auto* p = go->GetComponent<run::PlanetCompletedPopup>();
    p->ClaimButton = Ref<ui::Button>();
    return go;
  };
  popups->OpenKind(templ, gameui::InitOrder::InitFirst, [this] { ++closed; }, false,
                   gameui::HandOver(ChestType::Small, std::string()));
  auto* p = Open<run::PlanetCompletedPopup>();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(Logged("[PlanetCompletedPopup] ClaimButton is not assigned"));
  EXPECT_EQ(p->TitleText->text(), "Planet Completed!");  // an empty override keeps the template's title
  // With no claim button this is the player's way out, and it must run the same closing callback.
  p->CloseButton->onClick.Emit();
  Frames(2);
  EXPECT_EQ(closed, 1);
}

TEST_F(PlanetCompletedTest, NoRewardsPopupNamesThePlanetAndContinuesOnce) {
  ASSERT_TRUE(popups->Open(run::PlanetCompletedNoRewardsPopup::Kind, [this] { ++closed; }, false, gameui::HandOver(std::int32_t{7})));
  auto* p = Open<run::PlanetCompletedNoRewardsPopup>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->TitleText->text(), "Planet 7 Completed!");
  EXPECT_EQ(p->DescriptionText->text(), "The next planet is waiting for your ship.");
  EXPECT_EQ(p->ContinueButtonText->text(), "Continue");
  EXPECT_EQ(sounds, 1);
  p->ContinueButton->onClick.Emit();
  // The second tap arrives before any frame has passed, so the popup itself has to ignore it.
  p->ContinueButton->onClick.Emit();
  Frames(2);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(Count<run::PlanetCompletedNoRewardsPopup>(), 0);
}

TEST_F(PlanetCompletedTest, CompletionHookOpensTheRewardOnAFirstClearAndThePlainPopupOtherwise) {
  ASSERT_TRUE(run::PlanetCompletionHooks::ShowPopup);
  int granted = 0;
  // The arguments are galaxy, planet, whether this is a first clear, and the callback to run once
  // the popup has gone.
  run::PlanetCompletionHooks::ShowPopup(1, 4, true, [&] { ++granted; });
  auto* reward = Open<run::PlanetCompletedPopup>();
  ASSERT_NE(reward, nullptr);
  EXPECT_EQ(reward->TitleText->text(), "Planet 4 Completed!");  // titled like the plain popup
  EXPECT_EQ(granted, 0);  // owed until the popup has closed
  reward->OnClaimButtonClicked();
  Frames(2);
  EXPECT_EQ(granted, 1);

  // A repeated clear shows nothing outside the ad-ROAS segment mode.
  run::PlanetCompletionHooks::ShowPopup(1, 4, false, [&] { ++granted; });
  // With nothing to show, the callback runs inside the call itself. Leaving it out would keep the
  // caller waiting for a popup that never comes.
  EXPECT_EQ(granted, 2);
  EXPECT_EQ(Count<run::PlanetCompletedNoRewardsPopup>(), 0);

  run::PlanetCompletedServices::AdRoasSegmentMode = [] { return true; };
  run::PlanetCompletionHooks::ShowPopup(1, 4, false, [&] { ++granted; });
  Frames(30);  // the queue's gap after the last close
  auto* plain = Open<run::PlanetCompletedNoRewardsPopup>();
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->TitleText->text(), "Planet 4 Completed!");
  // Still 2 while the plain popup is open; closing it brings the third call.
  EXPECT_EQ(granted, 2);
  plain->OnContinueClicked();
  Frames(2);
  EXPECT_EQ(granted, 3);
}

TEST_F(PlanetCompletedTest, CompletionHookRunsTheCloseAtOnceWhenNothingCanOpen) {
  int granted = 0;
  // Without this mode a repeated clear would not try to open anything, and the empty template
  // below would go untested.
  run::PlanetCompletedServices::AdRoasSegmentMode = [] { return true; };
  *popups->Field("PlanetCompletedNoRewardsPopup") = gameui::TemplateRef();
  run::PlanetCompletionHooks::ShowPopup(1, 4, false, [&] { ++granted; });
  EXPECT_EQ(granted, 1);
  // From here on the controller created by the fixture must not be used; only the static hook is
  // called.
  Engine::Reset();  // no popup factory at all
  run::PlanetCompletionHooks::ShowPopup(1, 5, true, [&] { ++granted; });
  EXPECT_EQ(granted, 2);
}

}  // namespace
}  // namespace orv::test

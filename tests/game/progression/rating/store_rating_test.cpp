// The store-rating prompt over a fresh save, a user record and the popup stack (no drawing): which
// triggers ask and when, the per-player, per-install and per-session limits, the popup's stars, and
// the hand-over to the store's review flow.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/tween.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/platform/log.h"
#include "engine/render/layers.h"
#include "game/localization/localization.h"
#include "game/online/user_service.h"
#include "game/progression/onboarding/onboarding_controller.h"
#include "game/progression/rating/rate_us_popup.h"
#include "game/progression/rating/rate_us_prompt.h"
#include "game/mining/sector_progress.h"
#include "game/seams/online_hooks.h"
#include "game/seams/popup_hooks.h"
#include "game/seams/progression_hooks.h"
#include "game/ui/game_popup_controller.h"
#include "services/store_review/store_review.h"
#include "tests/game/state/state_fixture.h"
#include "tests/support/ui_scene.h"

namespace orv::test {
namespace {

using progression::RateUsPopup;
using progression::RateUsPrompt;

// The recording stand-in, with a look at the moment a review is requested.
class SpyReview final : public store_review::ReviewService {
 public:
  // Does the real answering and counting. The fixture keeps a pointer to it for its checks.
  store_review::RecordingStoreReview inner;
  // Runs before the request is forwarded, so it sees the state at the moment of asking. It may
  // stay empty.
  std::function<void()> on_request;
  void RequestReviewFlow(std::function<void(store_review::ReviewError, store_review::ReviewInfo)> done) override {
    if (on_request) on_request();
    inner.RequestReviewFlow(std::move(done));
  }
  void LaunchReviewFlow(const store_review::ReviewInfo& info, std::function<void(store_review::ReviewError)> done) override {
    inner.LaunchReviewFlow(info, std::move(done));
  }
};

// Joins the saved player record, the user service, the popup queue and the recording review
// service. Tests raise a trigger with Ask, then call Pump, since an accepted prompt waits in the
// queue and opens only as time passes. Limits live in three places: used triggers in the player
// record, the opening count and submitted flag in the user record, and the session flag on the
// user service.
class StoreRatingTest : public StateTest {
 protected:
  void SetUp() override {
    StateTest::SetUp();
    test_support::ResetHeadlessUiScene(720, 1280);
    Loc::SetAssetDir(ORV_SOURCE_DIR "/assets");
    Loc::SetLanguage("en");
    // This sink and the hooks below capture the fixture, so they are valid only as long as it
    // lives.
    log::SetSink([this](log::Level, const std::string& line) { log_lines.push_back(line); });
    auto review = std::make_unique<SpyReview>();
    // Both raw pointers are taken before the move, because the service registry owns the object
    // from then on.
    spy = review.get();
    store = &review->inner;
    store_review::SetService(std::move(review));
    RateUsPopup::CrashLog = [this](const std::string& line) { crash_lines.push_back(line); };
    user = GameObject::Create("User")->AddComponent<online::UserService>();
    user->InitUser();
    popups = gameui::GamePopupController::Create();
    // Read through the fixture's flag at each call, so a test can switch the mode after the prompt
    // has been installed.
    RateUsPrompt::AdRoasActive = [this] { return ad_roas; };
    RateUsPrompt::Install(popups, [this] { return user.get(); });
    // Stage 6 counts as onboarding finished and stage 5 does not, as the first test shows. Tests
    // that write a new record have to set it again.
    PlayerData::SetOnboardingStage(6);
  }
  void TearDown() override {
    // Gives up the owned review service, so spy and store must not be used after this line.
    store_review::SetService(nullptr);
    anim::Tweens::Clear();
    Engine::Reset();
    Input::Reset();
    PopupFactory::Installed = {};
    UserController::ClearHandlers();
    progression::OnboardingController::Installed = {};
    run::SectorProgress::DropCache();
    log::SetSink(nullptr);
    StateTest::TearDown();
  }

  // Lets the queue open what it holds (its 2 s delay and the gap after a close).
  RateUsPopup* Pump() {
    driver.RunSeconds(3);
    // Gives null both when nothing is open and when the active popup is of another kind.
    return dynamic_cast<RateUsPopup*>(popups->ActivePopup());
  }
  // A new app session: the record stays, the session flag does not.
  void NewSession() { user->IsRateUsRequestedCurrentSession = false; }
  // The seam takes a plain integer, so the trigger is cast here and the tests can keep using the
  // enum.
  static void Ask(RateUsTrigger t) { RateUs::TryShow(static_cast<std::int32_t>(t)); }
  // Reads the stars in order, so a result can be compared with a full pattern and a gap between
  // lit stars would show.
  std::vector<bool> Lit(const RateUsPopup& p) const {
    std::vector<bool> out;
    for (const auto& f : p.StarFills) out.push_back(f->activeSelf());
    return out;
  }
  // Matches a part of a line, so whatever surrounds the message in the log does not matter.
  bool Logged(const std::string& part) const {
    for (const auto& l : log_lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  FixedStepDriver driver{1.0 / 30.0};
  // The service is a component in the scene. The prompt does not hold it but asks for it through
  // the lambda given to Install.
  Ref<online::UserService> user;
  gameui::GamePopupController* popups = nullptr;
  SpyReview* spy = nullptr;
  store_review::RecordingStoreReview* store = nullptr;
  std::vector<std::string> log_lines, crash_lines;
  bool ad_roas = false;
};

// Each case closes one gate and leaves the others open, so a refusal can come only from the gate
// named in the case.
TEST_F(StoreRatingTest, NothingAsksBeforeOnboardingEndsOrDuringTheAdReturnModeOrWithoutAUser) {
  struct Case {
    const char* name;
    int stage;
    bool ad_roas;
    bool has_user;
  } cases[] = {{"onboarding under way", 5, false, true}, {"ad-return mode", 6, true, true}, {"no user service", 6, false, false}};
  for (const Case& c : cases) {
    StoreRecord([&](PlayerDataDto& d) { d.OnboardingStage = c.stage; });
    // The record was written to storage directly, so the cached copy has to go before the new
    // stage can be read.
    PlayerData::DropCache();
    ad_roas = c.ad_roas;
    // The case is captured by value because the hook is stored and outlives this pass of the loop.
    RateUsPrompt::User = [this, c] { return c.has_user ? user.get() : nullptr; };
    Ask(RateUsTrigger::PlanetComplete);
    EXPECT_EQ(Pump(), nullptr) << c.name;
    // A refusal costs nothing: the trigger stays unused and the session flag stays clear, so a
    // later ask can still succeed.
    EXPECT_FALSE(PlayerData::IsRateUsTriggerUsed(RateUsTrigger::PlanetComplete)) << c.name;
    EXPECT_FALSE(user->IsRateUsRequestedCurrentSession) << c.name;
  }
}

TEST_F(StoreRatingTest, ASkippedOnboardingCountsAsCompleted) {
  // The stored stage stays at the start: only the onboarding's own reading says it is over. Each
  // case opens the popup once, within the install's three openings.
  struct Case {
    const char* name;
    void (*skip)();
  } cases[] = {
      {"developer flag", [] { progression::OnboardingController::Installed.dev_skip = [] { return true; }; }},
      {"show-everything mode", [] { progression::OnboardingController::Installed.show_everything = [] { return true; }; }},
      {"a later galaxy", [] { Prefs().SetInt(run::SectorProgress::kGalaxyKey, 2); }},
  };
  for (const Case& c : cases) {
    // Clears the skip set by the previous case. Without this, the check that the prompt is refused
    // before the skip would fail from the second case on.
    progression::OnboardingController::Installed = {};
    Prefs().DeleteKey(run::SectorProgress::kGalaxyKey);
    run::SectorProgress::DropCache();
    // Writing a fresh record also gives back the PlanetComplete trigger, which the previous case
    // used up.
    StoreRecord([](PlayerDataDto& d) { d.OnboardingStage = 0; });
    PlayerData::DropCache();
    user->IsRateUsRequestedCurrentSession = false;
    Ask(RateUsTrigger::PlanetComplete);
    EXPECT_EQ(Pump(), nullptr) << c.name << ": asked before the skip";
    c.skip();
    // The galaxy case changes only the stored preference, so the cached progress must be dropped
    // for the skip to be seen.
    run::SectorProgress::DropCache();
    // No new session is needed here, because the refused ask above left the session flag clear.
    Ask(RateUsTrigger::PlanetComplete);
    RateUsPopup* p = Pump();
    ASSERT_NE(p, nullptr) << c.name;
    EXPECT_TRUE(PlayerData::IsRateUsTriggerUsed(RateUsTrigger::PlanetComplete)) << c.name;
    p->OnLaterButtonClicked();
    // Closes the popup and lets the queue run out, so the next case starts with nothing open.
    EXPECT_EQ(Pump(), nullptr) << c.name;
  }
}

// The session flag is set when a prompt is accepted, before the popup opens, which is why the
// second ask is refused although both come before Pump. The trigger itself is marked only for the
// prompt that opened.
TEST_F(StoreRatingTest, EachTriggerAsksOnceAndOnlyOnePromptPerSession) {
  Ask(RateUsTrigger::EpicEquip);
  Ask(RateUsTrigger::PlanetComplete);  // same session: nothing more
  RateUsPopup* p = Pump();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(PlayerData::IsRateUsTriggerUsed(RateUsTrigger::EpicEquip));
  EXPECT_FALSE(PlayerData::IsRateUsTriggerUsed(RateUsTrigger::PlanetComplete));
  EXPECT_EQ(user->record().RateUsShowCount, 1);
  EXPECT_EQ(crash_lines, std::vector<std::string>{"RateUsPopup Opened"});
  p->OnLaterButtonClicked();
  EXPECT_EQ(Pump(), nullptr);

  NewSession();
  Ask(RateUsTrigger::EpicEquip);  // used up
  EXPECT_EQ(Pump(), nullptr);
  // An ask refused for a used trigger does not use up the session, so PlanetComplete can still be
  // asked in it.
  EXPECT_FALSE(user->IsRateUsRequestedCurrentSession);
  Ask(RateUsTrigger::PlanetComplete);
  ASSERT_NE(Pump(), nullptr);
  EXPECT_TRUE(PlayerData::IsRateUsTriggerUsed(RateUsTrigger::PlanetComplete));
}

// The trigger and the opening count are charged when the popup opens, not when it is queued. Only
// the session flag is spent by the ask, which is why a new session is enough to try again.
TEST_F(StoreRatingTest, APromptTheQueueNeverOpenedLeavesItsTriggerForALaterSession) {
  Ask(RateUsTrigger::PrestigeGain);
  popups->ResetForSceneReload();  // the queued open is dropped
  EXPECT_EQ(Pump(), nullptr);
  EXPECT_FALSE(PlayerData::IsRateUsTriggerUsed(RateUsTrigger::PrestigeGain));
  EXPECT_EQ(user->record().RateUsShowCount, 0);
  NewSession();
  Ask(RateUsTrigger::PrestigeGain);
  EXPECT_NE(Pump(), nullptr);
}

TEST_F(StoreRatingTest, ThreeOpeningsPerInstallAndNoneAfterASubmit) {
  // Three different triggers, so that the once-per-trigger rule cannot be what stops the fourth
  // prompt.
  const RateUsTrigger triggers[] = {RateUsTrigger::PrestigeGain, RateUsTrigger::EpicEquip, RateUsTrigger::PlanetComplete};
  for (RateUsTrigger t : triggers) {
    NewSession();
    Ask(t);
    RateUsPopup* p = Pump();
    ASSERT_NE(p, nullptr);
    p->OnLaterButtonClicked();
  }
  EXPECT_EQ(user->record().RateUsShowCount, 3);
  // A fresh player on the same install (no trigger spent) is not asked a fourth time.
  StoreRecord([](PlayerDataDto& d) { d.OnboardingStage = 6; });
  PlayerData::DropCache();
  NewSession();
  // The session is new and the trigger unused, so only the count of three openings is left to
  // refuse this.
  Ask(RateUsTrigger::PlanetComplete);
  EXPECT_EQ(Pump(), nullptr);

  // And a submitted rating ends the asking at once.
  user->ResetUser();
  // The reset takes the opening count out of play first, so the refusal below comes from the
  // submitted flag alone.
  user->SetRateUsSubmitted(true);
  NewSession();
  Ask(RateUsTrigger::EpicEquip);
  EXPECT_EQ(Pump(), nullptr);
}

TEST_F(StoreRatingTest, StarsStartLitAndATapLightsUpToIt) {
  Ask(RateUsTrigger::PlanetComplete);
  RateUsPopup* p = Pump();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->TitleText->text(), "Enjoying Orvantis?");
  EXPECT_EQ(Lit(*p), std::vector<bool>(5, true));
  // Buttons are indexed from 0 and ratings from 1, so the button at index 1 gives two stars.
  p->StarButtons[1]->onClick.Emit();
  EXPECT_EQ(p->selectedStarCount(), 2);
  EXPECT_EQ(Lit(*p), (std::vector<bool>{true, true, false, false, false}));
}

// Pins the threshold: 1 and 3 stars are only recorded, while 4 and 5 also start the store's review
// flow.
TEST_F(StoreRatingTest, SubmittingRecordsTheAnswerAndHighRatingsGoOnToTheStore) {
  struct Case {
    int stars;
    int reviews;
  } cases[] = {{1, 0}, {3, 0}, {4, 1}, {5, 1}};
  // Starts as true so that the final check also fails if no request was made. It holds the reading
  // of the latest request.
  bool open_at_request = true;
  spy->on_request = [&] { open_at_request = popups->IsPopupShowing(); };
  int reviews = 0;
  for (const Case& c : cases) {
    // Clears the submitted flag and the opening count. Otherwise the second case would be refused
    // at once, and the fourth would be over the limit of three.
    user->ResetUser();
    StoreRecord([](PlayerDataDto& d) { d.OnboardingStage = 6; });
    PlayerData::DropCache();
    NewSession();
    Ask(RateUsTrigger::PlanetComplete);
    RateUsPopup* p = Pump();
    ASSERT_NE(p, nullptr) << c.stars;
    p->OnStarClicked(c.stars);
    p->OnSubmitButtonClicked();
    p->OnSubmitButtonClicked();  // a second tap does nothing
    // The store's counters run on through the whole loop, so the expected number is a running sum:
    // 0, 0, 1, 2.
    reviews += c.reviews;
    EXPECT_TRUE(user->record().IsRateUsSubmitted) << c.stars;
    EXPECT_FALSE(popups->IsPopupShowing()) << c.stars;
    EXPECT_EQ(store->requests(), reviews) << c.stars;
    EXPECT_EQ(store->sheets_shown(), reviews) << c.stars;
  }
  EXPECT_FALSE(open_at_request) << "the store's flow starts after the popup has closed";
}

TEST_F(StoreRatingTest, ReviewFlowErrorsAreLoggedAndEndTheSequence) {
  store->request_error = store_review::ReviewError::PlayStoreNotFound;
  // The review flow can be started without a popup. A failed request must stop before the launch,
  // so the launch count stays 0.
  RateUsPopup::TriggerNativeReview();
  EXPECT_EQ(store->launches(), 0);
  EXPECT_TRUE(Logged("[RateUs] In-app review REQUEST failed: PlayStoreNotFound"));
  store->request_error = store_review::ReviewError::None;
  store->launch_error = store_review::ReviewError::Cancelled;
  RateUsPopup::TriggerNativeReview();
  // Launches count attempts, failed ones included, while sheets_shown counts only those that
  // reached the player.
  EXPECT_EQ(store->launches(), 1);
  EXPECT_EQ(store->sheets_shown(), 0);
  EXPECT_TRUE(Logged("[RateUs] In-app review LAUNCH failed: Cancelled"));
  EXPECT_EQ(crash_lines, (std::vector<std::string>{"RateUs in-app review request failed: PlayStoreNotFound",
                                                   "RateUs in-app review launch failed: Cancelled"}));
}

TEST(StoreReviewStandIn, AnswersHeldBackUntilCompletedAndLaunchesNeedAnIssuedRequest) {
  store_review::RecordingStoreReview r;
  r.answer_at_once = false;
  // Starts on an error value the request is not expected to give, so an unanswered callback can be
  // told from a successful one.
  store_review::ReviewError got = store_review::ReviewError::Internal;
  store_review::ReviewInfo info;
  r.RequestReviewFlow([&](store_review::ReviewError e, store_review::ReviewInfo i) { got = e; info = i; });
  EXPECT_EQ(got, store_review::ReviewError::Internal) << "not answered yet";
  ASSERT_TRUE(r.Complete());
  EXPECT_EQ(got, store_review::ReviewError::None);
  EXPECT_FALSE(r.Complete());
  r.answer_at_once = true;
  store_review::ReviewError launched = store_review::ReviewError::Internal;
  r.LaunchReviewFlow(store_review::ReviewInfo{}, [&](store_review::ReviewError e) { launched = e; });
  EXPECT_EQ(launched, store_review::ReviewError::Internal) << "no request behind it";
  // The info handed out by the completed request is what makes this launch valid. The empty one
  // above was refused and showed no sheet, so the count ends at 1.
  r.LaunchReviewFlow(info, [&](store_review::ReviewError e) { launched = e; });
  EXPECT_EQ(launched, store_review::ReviewError::None);
  EXPECT_EQ(r.sheets_shown(), 1);
}

}  // namespace
}  // namespace orv::test

/*
 * Drives the offline-earnings controller by hand against a fake clock, time service and popup
 * queue, checking when an absence becomes a grant and when that grant is offered. The controller's
 * hooks read the fixture's fields, so a test changes `now` or `popup_open` and then calls a
 * lifecycle method or Update. Server-time refreshes wait in `refreshes` until Answer ends one;
 * offers land in `queued`, and RunQueued passes them on to `shown`. Adding to `now` alone stands
 * for time with no frames running, while Pass is time in front.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "offline_fixture.h"

namespace orv::test {
namespace {

using progression::OfflineEarningsController;

class OfflineControllerTest : public OfflineTest {
 protected:
  void SetUp() override {
    OfflineTest::SetUp();
    // Installed is static and OfflineTest::SetUp empties it, so the hooks go in after that call
    // and before Spawn. The base TearDown empties it again, which keeps the captured `this` from
    // outliving the test.
    auto& h = OfflineEarningsController::Installed;
    h.clock_trusted_at_boot = [this] { return trusted_at_boot; };
    h.refresh_time = [this](std::function<void(bool)> done) {
      refreshes.push_back(std::move(done));
      return true;
    };
    h.now_unix = [this] { return now; };
    h.realtime = [this] { return realtime; };
    h.away_from_own_planet = [this] { return away_from_planet; };
    h.popup_open = [this] { return popup_open; };
    h.enqueue = [this](std::function<void()> show) {
      queued.push_back(std::move(show));
      return true;
    };
    h.show = [this](const OfflineGrant& g) { shown.push_back(g); };
    controller = Spawn();
  }

  OfflineEarningsController* Spawn() {
    return GameObject::Create("PlanetMiningSetup")->AddComponent<OfflineEarningsController>();
  }
  // The answer of the oldest server-time refresh in flight.
  void Answer(bool ok) {
    ASSERT_FALSE(refreshes.empty());
    auto done = std::move(refreshes.front());
    // The callback is moved out and its slot erased before it runs, so a refresh started from
    // inside it lands in a consistent list and counts as a new one.
    refreshes.erase(refreshes.begin());
    done(ok);
  }
  // Real and server time move on together.
  void Pass(double seconds) {
    realtime += seconds;
    // Server time moves in whole seconds: Pass(0.5) would advance `realtime` only. Update runs
    // once after the whole jump, so Pass(45) is a single long frame.
    now += static_cast<std::int64_t>(seconds);
    controller->Update();
  }
  void RunQueued() {
    for (auto& q : queued) q();
    queued.clear();
  }

  bool trusted_at_boot = false, away_from_planet = false, popup_open = false;
  std::int64_t now = kNow;
  double realtime = 100;
  std::vector<std::function<void(bool)>> refreshes;
  std::vector<std::function<void()>> queued;
  std::vector<OfflineGrant> shown;
  OfflineEarningsController* controller = nullptr;
};

TEST_F(OfflineControllerTest, NothingIsStampedOrPaidBeforeTheClockIsTrusted) {
  PlayerData::DebugSetOfflineLastSeen(kNow - 10 * 3600);
  controller->OnPlanetBuilt();
  EXPECT_FALSE(controller->ClockVerified());
  EXPECT_TRUE(controller->Verifying());
  EXPECT_FALSE(controller->WelcomeBackSettled());
  Pass(45);
  EXPECT_EQ(PlayerData::OfflineLastSeenUnix(), kNow - 10 * 3600) << "no stamp on an untrusted clock";
  EXPECT_FALSE(OfflineEarnings::Pending().has_value());

  // A failed fetch retries after a minute of real time, not before.
  Answer(false);
  EXPECT_FALSE(controller->ClockVerified());
  Pass(10);
  EXPECT_TRUE(refreshes.empty());
  Pass(10);
  // The minute counts from the request, not from its failure: asked at realtime 100 and failed at
  // 145, it is still quiet at 155 and asks again at 165.
  ASSERT_EQ(refreshes.size(), 1u);

  Answer(true);
  ASSERT_TRUE(OfflineEarnings::Pending().has_value());
  // The absence is 36,065 s by now (ten hours plus the 65 s passed above), but the paid time stops
  // at the four-hour cap, 14,400 s.
  EXPECT_EQ(OfflineEarnings::Pending()->EffectiveSeconds, 14400);
  EXPECT_TRUE(OfflineEarnings::Pending()->Capped);
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_TRUE(controller->WelcomeBackSettled());
  RunQueued();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].EffectiveSeconds, 14400);
}

TEST_F(OfflineControllerTest, AnUnclaimedGrantSurvivesAKillWaitsForAnAbsenceAndPlayIsNeverPaid) {
  trusted_at_boot = true;
  PlayerData::DebugSetOfflineLastSeen(kNow - 2 * 3600);
  controller->OnPlanetBuilt();
  ASSERT_TRUE(OfflineEarnings::Pending().has_value());
  const OfflineGrant first = *OfflineEarnings::Pending();
  EXPECT_EQ(first.EffectiveSeconds, 7200);

  // Three hours of play with the grant unclaimed: the stamp keeps up with the clock.
  for (int i = 0; i < 360; ++i) Pass(30);
  // 360 steps of 30 s make 10,800 s. Were the stamp left behind, the next launch would take those
  // three hours of play for an absence.
  EXPECT_EQ(PlayerData::OfflineLastSeenUnix(), now);
  PlayerData::Save();

  // The process is killed without a quit and relaunched a minute later: the grant comes back from
  // the store, but a minute is no absence to welcome the player back from.
  DestroyImmediate(controller->gameObject());
  // Both caches go, so the new controller can only find what reached the store. Clearing `queued`
  // drops the offer made before the kill, which would otherwise hide whether the relaunch makes
  // its own.
  PlayerData::DropCache();
  OfflineEarnings::DropCache();
  queued.clear();
  now += 60;
  controller = Spawn();
  controller->OnPlanetBuilt();
  ASSERT_TRUE(OfflineEarnings::Pending().has_value());
  EXPECT_EQ(OfflineEarnings::Pending()->SecondsAway, 7200);
  EXPECT_TRUE(queued.empty()) << "no welcome back after a minute away";

  // Ten minutes in the background: offered with those minutes on top, none of the play.
  Pass(30);
  controller->OnApplicationPause(true);
  now += 600;
  controller->OnApplicationPause(false);
  Answer(true);
  ASSERT_EQ(queued.size(), 1u) << "offered after a real absence";
  ASSERT_TRUE(OfflineEarnings::Pending().has_value());
  // 7200 + 600: neither the 60 s before the relaunch nor the 30 s played after it is added.
  EXPECT_EQ(OfflineEarnings::Pending()->SecondsAway, 7800);
  const BigDouble ten_minutes =
      BigDouble(10.0) * BigDouble(600.0) * BigDouble(static_cast<double>(OfflineEarnings::Efficiency));
  EXPECT_EQ(OfflineEarnings::Pending()->Amount, first.Amount + ten_minutes);

  const BigDouble paid = OfflineEarnings::Claim(false, "close");
  EXPECT_EQ(paid, first.Amount + ten_minutes);
  // A later return pays only the time really spent away since the last stamp.
  Pass(30);
  controller->OnApplicationPause(true);
  // The stamp is read before `now` moves on, to show that going to the background writes it at
  // that very second; the 600 s below are measured from it.
  const std::int64_t stamped = PlayerData::OfflineLastSeenUnix();
  EXPECT_EQ(stamped, now);
  now += 600;
  controller->OnApplicationPause(false);
  Answer(true);
  ASSERT_TRUE(OfflineEarnings::Pending().has_value());
  EXPECT_EQ(OfflineEarnings::Pending()->SecondsAway, 600);
}

TEST_F(OfflineControllerTest, AnOpenPopupIsNotReplacedOnReturn) {
  trusted_at_boot = true;
  PlayerData::DebugSetOfflineLastSeen(kNow - 3600);
  controller->OnPlanetBuilt();
  ASSERT_EQ(queued.size(), 1u);
  RunQueued();
  popup_open = true;
  controller->OnApplicationFocus(false);
  EXPECT_FALSE(controller->ClockVerified()) << "trust is dropped in the background";
  now += 3600;
  controller->OnApplicationFocus(true);
  Answer(true);
  EXPECT_TRUE(queued.empty());
  // Still the one popup from before the background trip: the hour away neither queues nor shows a
  // second.
  EXPECT_EQ(shown.size(), 1u);
}

TEST_F(OfflineControllerTest, BackgroundTimeDuringAnEventModeIsPaidBackOnTheMainRun) {
  trusted_at_boot = true;
  PlayerData::DebugSetOfflineLastSeen(kNow - 10);
  controller->OnPlanetBuilt();
  // Ten seconds away are too short for a grant, so whatever is pending later in this test comes
  // from the event part.
  ASSERT_FALSE(OfflineEarnings::Pending().has_value());

  controller->SetAway(true);
  away_from_planet = true;
  Pass(120);  // playing the event is not time away
  controller->OnApplicationPause(true);
  now += 3600;
  controller->OnApplicationPause(false);
  Answer(true);
  EXPECT_FALSE(OfflineEarnings::Pending().has_value()) << "nothing is paid inside the event";
  // Only the 3600 s in the background are collected; the 120 s of event play before them are left
  // out.
  EXPECT_EQ(controller->OfflineWhileAwaySeconds(), 3600);

  Pass(60);
  controller->SetAway(false);
  ASSERT_TRUE(OfflineEarnings::Pending().has_value());
  EXPECT_EQ(OfflineEarnings::Pending()->SecondsAway, 3600) << "the minute in front was stamped";
  // The popup waits for the main layout.
  EXPECT_TRUE(queued.empty());
  EXPECT_FALSE(controller->WelcomeBackSettled());
  // SetAway(false) has already made the grant, but the offer is held while the
  // away_from_own_planet hook says true; the next Update after it turns false queues it.
  away_from_planet = false;
  controller->Update();
  EXPECT_EQ(queued.size(), 1u);
  EXPECT_TRUE(controller->WelcomeBackSettled());
}

TEST_F(OfflineControllerTest, TheFeatureWaitsForTheStageOnboardingReports) {
  trusted_at_boot = true;
  // Wiping the store removes the stage 2 the fixture saved, so the stored stage reads 0. The
  // last-seen stamp has to be set after the wipe or it would be lost too.
  store_->DeleteAll();
  PlayerData::DropCache();
  PlayerData::DebugSetOfflineLastSeen(kNow - 3600);
  // A later galaxy skips onboarding: the stored first-planet stage does not lock the feature.
  OfflineEarnings::Installed.onboarding_stage = [] { return 6; };
  controller->OnPlanetBuilt();
  EXPECT_TRUE(OfflineEarnings::Pending().has_value());
  EXPECT_EQ(PlayerData::OnboardingStage(), 0);
}

TEST_F(OfflineControllerTest, DebugSimulateDiscardsAndResolvesAgain) {
  // Works without OnPlanetBuilt and with the clock never trusted; 10 is in hours, giving 36,000 s.
  controller->DebugSimulate(10);
  ASSERT_TRUE(OfflineEarnings::Pending().has_value());
  EXPECT_EQ(OfflineEarnings::Pending()->SecondsAway, 36000);
  popup_open = true;
  controller->DebugSimulate(1);
  // An accepted second call would have left 3600 s here.
  EXPECT_EQ(OfflineEarnings::Pending()->SecondsAway, 36000) << "refused while the popup is open";
  EXPECT_TRUE(Logged("claim it before simulating again"));
}

}  // namespace
}  // namespace orv::test

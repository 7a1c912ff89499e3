/*
 * Runs the controller root against a wall clock that the tests move by hand, and checks when a
 * session starts, survives an absence or is replaced, when play time is saved, and what happens to
 * a second root. Run advances frames and wall time together, while adding to wall alone stands for
 * a suspended app. LoadUser must come before a test expects a session or a play-time flush.
 */
#include "game/online/user_service.h"
#include "tests/game/shell/shell_fixture.h"

namespace orv::testing {
namespace {

class SessionTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // Set after ShellTest::SetUp, which resets RealClock, and before the root and its controllers
    // exist.
    SessionController::RealClock = [this] { return wall; };
    root = ControllerManager::Create();
    session = ControllerManager::Session();
    driver.RunFrames(1);
  }
  void LoadUser() {
    ControllerManager::User()->InitUser();
    driver.RunFrames(2);
  }
  // Real seconds pass while the app runs.
  void Run(double seconds) {
    // The frames run first and wall then jumps once, so code called during these frames still
    // reads the old time.
    driver.RunSeconds(seconds);
    wall += seconds;
  }

  ControllerManager* root = nullptr;
  SessionController* session = nullptr;
  double wall = 1000;
};

TEST_F(SessionTest, AnIdHandedOutEarlyIsKeptByTheFirstSession) {
  const std::int64_t early = session->GameSessionId();
  Run(3);
  EXPECT_FALSE(session->sessionActive()) << "no session before the user record is loaded";
  LoadUser();
  EXPECT_TRUE(session->sessionActive());
  EXPECT_EQ(session->GameSessionId(), early);
}

TEST_F(SessionTest, ShortAbsencesContinueTheSessionAndLongOnesStartANewOne) {
  LoadUser();
  const std::int64_t first = session->GameSessionId();
  Engine::NotifyFocus(false);
  Engine::NotifyPause(true);  // both: one countdown
  wall += 600;                 // ten minutes suspended: no frames run
  Engine::NotifyPause(false);
  Engine::NotifyFocus(true);
  EXPECT_TRUE(session->sessionActive());
  EXPECT_EQ(session->GameSessionId(), first);
  Run(1900);
  EXPECT_TRUE(session->sessionActive()) << "the cancelled countdown must not end the session later";

  Engine::NotifyPause(true);
  wall += 2000;  // suspended past the grace: the countdown never ran
  Engine::NotifyPause(false);
  EXPECT_TRUE(session->sessionActive());
  EXPECT_TRUE(Logged("Session ended: " + std::to_string(first)));
  // One start comes from LoadUser and the other from the return after 2000 seconds; the 600 second
  // absence added none.
  EXPECT_EQ(CountLogged("Session started: "), 2);
}

TEST_F(SessionTest, PlayTimeIsFlushedEveryThirtySecondsOnceTheBaseIsLoaded) {
  const int before = prefs->saves;
  Run(31);
  EXPECT_EQ(prefs->saves, before) << "no base, no flush";
  LoadUser();
  const int loaded = prefs->saves;
  ControllerManager::Time()->StartGameplayTimer();
  // The extra half second puts the run clearly past the 30 second mark.
  Run(30.5);
  EXPECT_GE(prefs->saves, loaded + 1);
  EXPECT_GE(ControllerManager::User()->GetTotalActivePlayTimeSec(), 29);
  const int after_one = prefs->saves;
  Run(30);
  EXPECT_GE(prefs->saves, after_one + 1);
}

TEST_F(SessionTest, ASecondRootIsDestroyedBeforeItsServicesStart) {
  EXPECT_EQ(ControllerManager::Create(), root);
  auto* stray = GameObject::Create("Stray")->AddComponent<ControllerManager>();
  // The Ref can be tested after the object is destroyed, when the raw stray pointer may no longer
  // be used.
  Ref<GameObject> stray_go = stray->gameObject();
  EXPECT_TRUE(Logged("ControllerManager already exist!"));
  driver.RunFrames(1);
  EXPECT_FALSE(stray_go);
  EXPECT_EQ(ControllerManager::Instance, root);
  LoadUser();
  EXPECT_EQ(CountLogged("Session started: "), 1);
}

}  // namespace
}  // namespace orv::testing

/*
 * Drives the scene loading controller through three small registered scenes and checks how it
 * handles its cover, requests made while it is busy, the bridge between scenes, and failures. Each
 * scene builder appends its name to built, so that vector is the order of loads, while completed
 * counts finished transitions. A test makes its requests, runs the driver for a time that ends
 * inside or after a transition, and then reads these two records.
 */
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "tests/game/shell/shell_fixture.h"

namespace orv::testing {
namespace {

class SceneTransitionTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    for (const char* name : {"A", "B", "C"})
      SceneManager::Register(name, [this, name](Scene&) {
        GameObject::Create(std::string("In") + name);
        built.push_back(name);
      });
    loader = SceneLoadingController::Create();
    // The connection has to come after ShellTest::SetUp, which clears this static signal and would
    // drop the handler.
    completed_link = SceneLoadingController::OnSceneTransitionComplete.Connect([this] { ++completed; });
  }
  bool CoverUp() const { return loader->transitionCanvasGroup->gameObject()->activeSelf(); }

  SceneLoadingController* loader = nullptr;
  ScopedConnection completed_link;
  std::vector<std::string> built;
  int completed = 0;
};

TEST_F(SceneTransitionTest, ACoverHidesTheLoadAndFadesOutInRealTime) {
  loader->OpenScene("A", SceneTransition::White);
  EXPECT_TRUE(loader->isLoading());
  EXPECT_TRUE(CoverUp());
  EXPECT_EQ(loader->transitionCanvasGroup->alpha(), 1.0f);
  EXPECT_EQ(loader->darkImage->color(), (Color{1, 1, 1, 1})) << "the stored colour's zero alpha is not used";
  Time::setTimeScale(0);  // the fade runs on real time
  // One second is past the load but still inside the transition, so A is built while isLoading
  // holds. Three seconds in total are enough for the cover to go.
  driver.RunSeconds(1);
  EXPECT_EQ(built, std::vector<std::string>{"A"});
  EXPECT_TRUE(loader->isLoading());
  driver.RunSeconds(2);
  EXPECT_FALSE(loader->isLoading());
  EXPECT_FALSE(CoverUp());
  EXPECT_EQ(completed, 1);
  loader->OpenScene("B", SceneTransition::Black);
  EXPECT_EQ(loader->darkImage->color(), (Color{0, 0, 0, 1}));
}

TEST_F(SceneTransitionTest, RequestsDuringATransitionAreKeptAndTheLatestWins) {
  loader->OpenScene("A");
  loader->OpenScene("B");
  // There is one pending slot: C overwrites B, while A is already running and is not disturbed.
  loader->OpenScene("C");
  EXPECT_EQ(loader->pendingScene(), std::optional<std::string>("C"));
  driver.RunSeconds(2);
  EXPECT_EQ(built, (std::vector<std::string>{"A"})) << "nothing else loads during the first transition";
  driver.RunSeconds(6);
  EXPECT_EQ(built, (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(completed, 2);
}

TEST_F(SceneTransitionTest, BeginningATransitionStopsRunningTweensWithoutFinishingThem) {
  bool finished = false;
  float v = 0;
  anim::Value(0, 1, 5, [&](float x) { v = x; }).OnComplete([&] { finished = true; });
  driver.RunFrames(10);
  loader->OpenScene("A");
  // Six seconds outlast the tween's five, so a tween that was still running would have reached 1
  // and set finished.
  driver.RunSeconds(6);
  EXPECT_FALSE(finished);
  EXPECT_LT(v, 0.5f);
}

TEST_F(SceneTransitionTest, TheBridgeUnloadsEveryGameSceneLastFirstBeforeItsStep) {
  SceneManager::LoadScene("A");
  SceneManager::LoadScene("B", LoadSceneMode::Additive);
  SceneManager::LoadScene("C", LoadSceneMode::Additive);
  std::vector<std::string> unloaded;
  SceneManager::sceneUnloaded.Connect([&](Scene* s) { unloaded.push_back(s->name()); });
  // The value -1 tells a step that did not run from one that ran and found no game scene.
  int game_scenes_seen = -1;
  loader->OpenSceneThroughBridge("B", [&] {
    game_scenes_seen = 0;
    // The bridge is itself a loaded scene while the step runs, so it is left out of the count.
    for (int i = 0; i < SceneManager::sceneCount(); ++i)
      if (SceneManager::GetSceneAt(i)->name() != "SaveBridge") ++game_scenes_seen;
    throw std::runtime_error("step failed");
  });
  driver.RunSeconds(4);
  EXPECT_EQ(game_scenes_seen, 0);
  // This has to stop the test on failure, because begin() + 3 would run past the end of a shorter
  // vector.
  ASSERT_GE(unloaded.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(unloaded.begin(), unloaded.begin() + 3), (std::vector<std::string>{"C", "B", "A"}));
  EXPECT_TRUE(Logged("the step between scenes failed: step failed"));
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "B") << "the load goes on after a failed step";
}

TEST_F(SceneTransitionTest, ABridgeRequestedDuringATransitionWaitsForItsEnd) {
  bool stepped = false;
  loader->OpenScene("A");
  loader->OpenSceneThroughBridge("C", [&] { stepped = true; });
  driver.RunSeconds(2);
  EXPECT_FALSE(stepped);
  EXPECT_EQ(completed, 0);
  // At four seconds the first transition has completed and the step has run, but the bridge's own
  // transition is still open, so completed is 1 and not 2.
  driver.RunSeconds(2);
  EXPECT_TRUE(stepped);
  EXPECT_EQ(completed, 1);
  driver.RunSeconds(4);
  EXPECT_EQ(built, (std::vector<std::string>{"A", "C"}));
}

TEST_F(SceneTransitionTest, AnUnknownSceneDoesNotLeaveTheCoverUp) {
  loader->OpenScene("Nowhere");
  driver.RunSeconds(3);
  EXPECT_FALSE(loader->isLoading());
  EXPECT_FALSE(CoverUp());
  EXPECT_TRUE(Logged("cannot load scene Nowhere"));
  loader->OpenScene("A");
  driver.RunSeconds(1);
  EXPECT_EQ(built, std::vector<std::string>{"A"}) << "later requests still work";
}

TEST_F(SceneTransitionTest, ACoverlessControllerDisablesItself) {
  // Adding the component directly, without Create, leaves it with no canvas group.
  auto* bare = GameObject::Create("Bare")->AddComponent<SceneLoadingController>();
  EXPECT_FALSE(bare->Setup());
  EXPECT_FALSE(bare->enabled());
  EXPECT_TRUE(Logged("TransitionCanvasGroup is not assigned."));
}

}  // namespace
}  // namespace orv::testing

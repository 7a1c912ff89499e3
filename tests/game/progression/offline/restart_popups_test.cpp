// A restart that owes both the welcome-back grant and a cleared planet's reward: the two popups
// open one after the other through the pending queue, never one over the other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/seams/planet_completion_hooks.h"
#include "offline_fixture.h"

namespace orv::test {
namespace {

using progression::OfflineEarningsController;
using progression::OfflineEarningsPopup;

class RestartPopupsTest : public OfflineTest {
 protected:
  void SetUp() override {
    OfflineTest::SetUp();
    completion_popups_ = run::InstallPlanetCompletedPopups(*popups);
    auto& h = OfflineEarningsController::Installed;
    h.clock_trusted_at_boot = [] { return true; };
    h.now_unix = [] { return kNow; };
  }
  void TearDown() override {
    completion_popups_.Disconnect();
    OfflineTest::TearDown();
  }
  HookHandle completion_popups_;
  // Which popups are on screen, by class.
  std::vector<std::string> OnScreen() {
    std::vector<std::string> names(FindObjectsOfType<OfflineEarningsPopup>().size(), "welcome");
    names.resize(names.size() + FindObjectsOfType<run::PlanetCompletedPopup>().size(), "planet");
    return names;
  }
  // Runs frames until `name` alone is on screen, checking that at most one popup ever shows.
  bool RunUntilAlone(const std::string& name, int max_frames = 120) {
    for (int i = 0; i < max_frames; ++i) {
      Frames(1);
      const auto shown = OnScreen();
      EXPECT_LE(shown.size(), 1u) << "two popups at once at frame " << i;
      if (shown.size() == 1 && shown.front() == name) return true;
    }
    return false;
  }
};

TEST_F(RestartPopupsTest, WelcomeBackThenPlanetCompletedOneAtATime) {
  struct Case {
    const char* name;
    bool planet_first;  // the completion asks before the welcome-back is queued
  };
  for (const Case& c : {Case{"welcome-back queued first", false}, Case{"completion asks first", true}}) {
    SCOPED_TRACE(c.name);
    int granted = 0;
    PlayerData::DebugSetOfflineLastSeen(kNow - 10 * 3600);
    auto complete = [&] { run::PlanetCompletionHooks::ShowPopup(1, 3, true, [&] { ++granted; }); };
    auto* controller = GameObject::Create("PlanetMiningSetup")->AddComponent<OfflineEarningsController>();
    if (c.planet_first) complete();
    controller->OnPlanetBuilt();
    controller->Update();
    if (!c.planet_first) complete();

    ASSERT_TRUE(RunUntilAlone("welcome")) << "the welcome-back goes first";
    EXPECT_EQ(granted, 0);
    auto* welcome = FindObjectsOfType<OfflineEarningsPopup>().front();
    welcome->CloseButton->onClick.Emit();

    ASSERT_TRUE(RunUntilAlone("planet")) << "the planet-completed popup follows once it has closed";
    auto* planet = FindObjectsOfType<run::PlanetCompletedPopup>().front();
    EXPECT_EQ(planet->TitleText->text(), "Planet 3 Completed!");
    planet->OnClaimButtonClicked();
    Frames(3);
    EXPECT_TRUE(OnScreen().empty());
    EXPECT_EQ(granted, 1);
    EXPECT_FALSE(OfflineEarnings::Pending().has_value());
    DestroyImmediate(controller->gameObject());
    Frames(30);  // past the gap after the last close
  }
}

}  // namespace
}  // namespace orv::test

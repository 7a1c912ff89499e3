/*
 * Checks the client's own feature list by order alone, without installing anything. The list must
 * resolve with no problems, and in each listed pair the first feature must stand somewhere before
 * the second. Pairs that are not listed may change order without failing here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/features/gameplay_features.h"

namespace orv::features {
namespace {

// The entries of every folder, as the client links them: each name resolves and the order keeps
// the dependencies the scene relies on.
TEST(GameplayListTest, TheClientsEntriesResolveWithoutProblemsInTheOrderTheSceneNeeds) {
  const FeatureList& list = GameplayFeatures::List();
  const std::vector<std::string> order = list.Order();
  // The message is evaluated only when the check fails, so front is not called on an empty list.
  EXPECT_TRUE(list.Problems().empty()) << list.Problems().front();
  auto at = [&](const std::string& name) {
    auto it = std::find(order.begin(), order.end(), name);
    // The check continues after a missing name, whose position is then the list's size. As the
    // later name of a pair it would still pass the comparison below, so this line is what reports
    // it.
    EXPECT_NE(it, order.end()) << name << " is not in the list";
    return it - order.begin();
  };
  struct Before {
    const char* first;
    const char* then;
    const char* why;
  };
  const Before rules[] = {
      {"weapon-upgrade-screens", "run", "the upgrade cache re-reads its overrides before the driver re-levels"},
      {"prestige-screens", "hud", "the Prestige tab's page is in the tabs the HUD is built with"},
      {"weapon-list-page", "hud", "the main page is built into the HUD"},
      {"hud", "hud-init", "the HUD exists before its init"},
      {"hud-init", "onboarding-offline", "onboarding shows and hides the initialised tab buttons"},
      {"run-side-screens", "onboarding-offline", "the introduction sits on the driver before the offline controller"},
      {"quests", "hud-buttons", "the quest button goes into the icon column"},
      {"battle-pass", "hud-buttons", "the pass button goes into the icon column"},
      {"hud-buttons", "weapon-list", "the rows show after the column is placed"},
      {"onboarding-offline", "weapon-list", "the rows read onboarding's stage"},
  };
  for (const Before& r : rules) EXPECT_LT(at(r.first), at(r.then)) << r.why;
}

}  // namespace
}  // namespace orv::features

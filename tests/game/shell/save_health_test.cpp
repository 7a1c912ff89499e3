#include <gtest/gtest.h>

#include <vector>

#include "game/shell/save_health.h"

namespace orv {
namespace {

using N = SaveHealth::Notice;

// What the player is told over a run of frames: the start-up finding first, then each change of
// the store's state once, never a notice per failed retry.
TEST(SaveHealthTest, SaysEachChangeOnceAndTheStartFindingFirst) {
  struct Case {
    const char* what;
    bool moved_aside, not_kept;
    std::vector<bool> failing;  // the store's state, frame by frame
    std::vector<N> told;        // the notices of those frames
  };
  const Case cases[] = {
      {"a healthy store says nothing", false, false, {false, false, false}, {N::None, N::None, N::None}},
      {"a full disk that clears", false, false, {false, true, true, true, false, false},
       {N::None, N::Failing, N::None, N::None, N::WorksAgain, N::None}},
      {"failing again after recovering", false, false, {true, false, true}, {N::Failing, N::WorksAgain, N::Failing}},
      {"a moved-aside file, then saves fail", true, false, {true, true, false}, {N::MovedAside, N::Failing, N::WorksAgain}},
      {"nothing can be kept outranks moved aside", true, true, {false, false}, {N::NotKept, N::None}},
  };
  for (const Case& c : cases) {
    SaveHealth health;
    health.SetStart(c.moved_aside, c.not_kept);
    std::vector<N> told;
    for (bool f : c.failing) told.push_back(health.Step(f));
    EXPECT_EQ(told, c.told) << c.what;
  }
}

}  // namespace
}  // namespace orv

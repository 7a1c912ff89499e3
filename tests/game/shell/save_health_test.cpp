#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/stored_text.h"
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

// A failure stays on screen for as long as it lasts: said again at each interval, not once; and a
// file set aside is told as it was, with "what could be read was kept" only when something was.
TEST(SaveHealthTest, AFailureIsSaidAgainWhileItLastsAndTheStartIsToldAsItWas) {
  const double r = SaveHealth::kRepeatSeconds;
  struct Step {
    double at;
    bool failing;
    N told;
  };
  SaveHealth health;
  health.SetStart(false, false);
  const Step steps[] = {{0, true, N::Failing},      {r / 2, true, N::None},      {r, true, N::Failing},
                        {r * 1.5, true, N::None},   {r * 2, true, N::Failing},   {r * 2 + 1, false, N::WorksAgain},
                        {r * 4, false, N::None}};
  for (const Step& s : steps) EXPECT_EQ(health.Step(s.failing, s.at), s.told) << "at " << s.at;

  struct Start {
    bool moved_aside, not_kept;
    std::size_t kept;
    bool restored;
    N told;
  };
  const Start starts[] = {{true, false, 12, false, N::MovedAside},
                          {true, false, 0, false, N::MovedAsideNothingKept},
                          {false, false, 0, true, N::Restored},
                          {true, true, 0, false, N::NotKept}};
  // A store made again after its folder was deleted is told once per time it happens.
  {
    SaveHealth h;
    EXPECT_EQ(h.StepRemade(0), N::None);
    EXPECT_EQ(h.StepRemade(1), N::Remade);
    EXPECT_EQ(h.StepRemade(1), N::None);
    EXPECT_EQ(h.StepRemade(2), N::Remade);
    EXPECT_FALSE(SaveHealth::Text(N::Remade).empty());
  }
  for (const Start& s : starts) {
    SaveHealth h;
    h.SetStart(s.moved_aside, s.not_kept, s.kept, s.restored);
    EXPECT_EQ(h.Step(false), s.told);
    EXPECT_FALSE(SaveHealth::Text(s.told).empty());
  }
}

// A failing save says the cause the store reports: space to free only on a full disk.
TEST(SaveHealthTest, AFailingSaveTellsTheCauseTheStoreReports) {
  using F = PreferenceStore::WriteFault;
  const std::string free_space = "Free some space";
  const struct {
    F fault;
    bool asks_for_space;
  } rows[] = {{F::NoSpace, true}, {F::ReadOnly, false}, {F::Locked, false}, {F::Other, false}};
  std::vector<std::string> texts;
  for (const auto& r : rows) {
    const std::string text = SaveHealth::Text(N::Failing, r.fault);
    SCOPED_TRACE(text);
    EXPECT_EQ(text.find(free_space) != std::string::npos, r.asks_for_space);
    EXPECT_EQ(text.find("Messages."), std::string::npos) << "a text, not its key";
    for (const auto& earlier : texts) EXPECT_NE(text, earlier);
    texts.push_back(text);
  }
  // The cause belongs to a failure only.
  EXPECT_EQ(SaveHealth::Text(N::WorksAgain, F::ReadOnly), SaveHealth::Text(N::WorksAgain));
}

// What record loads did with copies set aside is told one notice at a time, each once, the game
// that came back over a fresh one first.
TEST(SaveHealthTest, ACopyTakenBackIsToldOnceEachTheGameThatCameBackFirst) {
  SaveHealth h;
  EXPECT_EQ(h.StepRecovered(), N::None);
  h.AddRecoveries(kTakenBack | kFreshOverCopy);
  h.AddRecoveries(kCopyOverFresh);
  h.AddRecoveries(kTakenBack);
  EXPECT_EQ(h.StepRecovered(), N::RestoredOverFresh);
  EXPECT_EQ(h.StepRecovered(), N::FreshKeptOverCopy);
  EXPECT_EQ(h.StepRecovered(), N::Restored);
  EXPECT_EQ(h.StepRecovered(), N::None);
  for (N n : {N::RestoredOverFresh, N::FreshKeptOverCopy}) {
    EXPECT_EQ(SaveHealth::Text(n).find("Messages."), std::string::npos) << "a text, not its key";
    EXPECT_NE(SaveHealth::Text(n), SaveHealth::Text(N::Restored));
  }
}

}  // namespace
}  // namespace orv

/*
 * Drives named features through install, build, tick and teardown, then compares the steps that
 * ran with the expected list of strings. Features from the journal append one line per step, so a
 * whole walk can be checked at once. Order comes from the names in each record's after list, with
 * ties settled by name; some tests read it through Order and Problems without installing anything.
 * The fixture collects error lines from the log, so a test can also check that a refusal or an
 * unresolved name was reported.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/hook.h"
#include "engine/platform/log.h"
#include "game/features/feature_list.h"

namespace orv::features {
namespace {

using Names = std::vector<std::string>;

// Every step of every feature writes into one journal, so order across walks shows.
struct Journal {
  Names lines;
  Feature Make(std::string name, Names after = {}) {
    Feature f;
    f.name = name;
    f.after = std::move(after);
    // The name is captured by value because the closures outlive this call. The journal is
    // captured by pointer, so it must stay in place while a feature made here can still run.
    f.install = [this, name](GameplayParts&) { lines.push_back("install " + name); };
    f.on_build = [this, name](run::PlanetRenderer*) { lines.push_back("build " + name); };
    f.tick = [this, name](float) { lines.push_back("tick " + name); };
    f.teardown = [this, name] { lines.push_back("teardown " + name); };
    return f;
  }
};

class FeatureListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::SetSink([this](log::Level level, const std::string& line) {
      if (level == log::Level::Error) errors.push_back(line);
    });
  }
  // The sink captures the fixture, so it is replaced before the fixture is destroyed; a later log
  // line would otherwise reach a dead object.
  void TearDown() override { log::SetSink({}); }

  FeatureList list;
  Journal journal;
  GameplayParts parts;
  Names errors;
};

TEST_F(FeatureListTest, OrderFollowsTheRecordsNotTheRegistration) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, Names>> added;  // in registration order
    Names order;
  };
  // In the third case only hud is free at first. Pass and quests then wait for nothing more and go
  // by name, and buttons comes last because it names both.
  const Case cases[] = {
      {"free of each other: by name", {{"rating", {}}, {"hud", {}}, {"quests", {}}}, {"hud", "quests", "rating"}},
      {"a dependency goes first, whatever its name",
       {{"a-weapon-list", {"run"}}, {"run", {"weapon-upgrades"}}, {"weapon-upgrades", {}}},
       {"weapon-upgrades", "run", "a-weapon-list"}},
      {"a feature waits for all it names",
       {{"buttons", {"quests", "pass"}}, {"pass", {"hud"}}, {"hud", {}}, {"quests", {"hud"}}},
       {"hud", "pass", "quests", "buttons"}},
      {"a repeated name counts once", {{"b", {"a", "a"}}, {"a", {}}}, {"a", "b"}},
  };
  for (const Case& c : cases) {
    // A fresh list per case keeps names such as hud from clashing with an earlier case.
    FeatureList l;
    for (const auto& [name, after] : c.added) ASSERT_TRUE(l.Add(journal.Make(name, after))) << c.what;
    EXPECT_EQ(l.Order(), c.order) << c.what;
    EXPECT_TRUE(l.Problems().empty()) << c.what;
  }
}

TEST_F(FeatureListTest, ASecondFeatureUnderATakenNameIsRefusedAndTheFirstKeepsItsPlace) {
  ASSERT_TRUE(list.Add(journal.Make("hud")));
  ASSERT_TRUE(list.Add(journal.Make("quests", {"hud"})));
  // If this record replaced the first hud, it would form a cycle with quests, and its different
  // install line would show in the journal.
  Feature again = journal.Make("hud", {"quests"});
  again.install = [this](GameplayParts&) { journal.lines.push_back("install second hud"); };
  EXPECT_FALSE(list.Add(std::move(again)));
  // An empty name is refused too, which accounts for the second logged error.
  EXPECT_FALSE(list.Add(journal.Make("")));
  EXPECT_EQ(errors.size(), 2u);
  EXPECT_EQ(list.size(), 2u);
  list.Install(parts);
  EXPECT_EQ(journal.lines, (Names{"install hud", "install quests"}));
}

TEST_F(FeatureListTest, AMissingDependencyIsReportedAndTheRestStillRuns) {
  ASSERT_TRUE(list.Add(journal.Make("quests", {"hud", "skills"})));
  ASSERT_TRUE(list.Add(journal.Make("hud")));
  list.Install(parts);
  EXPECT_EQ(journal.lines, (Names{"install hud", "install quests"}));
  // Only skills counts as a problem: hud is registered after quests, yet it still resolves.
  ASSERT_EQ(list.Problems().size(), 1u);
  EXPECT_NE(list.Problems()[0].find("'skills'"), std::string::npos) << list.Problems()[0];
  EXPECT_FALSE(errors.empty());
}

TEST_F(FeatureListTest, ACycleIsReportedAndBrokenByName) {
  ASSERT_TRUE(list.Add(journal.Make("b", {"a"})));
  ASSERT_TRUE(list.Add(journal.Make("a", {"b"})));
  ASSERT_TRUE(list.Add(journal.Make("c", {"b"})));
  // a and b wait for each other, so neither is free; a goes first by name, which frees b, and then
  // c. The cycle gives one problem, and c, which merely depends on it, adds none.
  EXPECT_EQ(list.Order(), (Names{"a", "b", "c"}));
  ASSERT_EQ(list.Problems().size(), 1u);
  EXPECT_NE(list.Problems()[0].find("cycle"), std::string::npos);
}

TEST_F(FeatureListTest, WalksRunInOrderAndTeardownInReverse) {
  ASSERT_TRUE(list.Add(journal.Make("run", {"hud"})));
  ASSERT_TRUE(list.Add(journal.Make("hud")));
  ASSERT_TRUE(list.Add(journal.Make("credit-popups", {"run"})));
  // Nothing is built or ticked before the install.
  list.Build(nullptr);
  list.Tick(0.1f);
  EXPECT_TRUE(journal.lines.empty());

  list.Install(parts);
  list.Build(nullptr);
  list.Tick(0.1f);
  list.Teardown();
  // By name alone credit-popups would come first; the chain through run to hud puts it last, and
  // so first in the teardown.
  EXPECT_EQ(journal.lines, (Names{"install hud", "install run", "install credit-popups", "build hud", "build run",
                                  "build credit-popups", "tick hud", "tick run", "tick credit-popups",
                                  "teardown credit-popups", "teardown run", "teardown hud"}));
  // Torn down, the walks stop; a second teardown does nothing.
  journal.lines.clear();
  list.Tick(0.1f);
  list.Teardown();
  EXPECT_TRUE(journal.lines.empty());
}

// The walk ticks only the features that have a tick, in the install order; features added after
// the install (enough to grow the list's storage many times) tick from the next install on.
TEST_F(FeatureListTest, TicksSkipFeaturesWithoutOneAndLateFeaturesWaitForTheNextInstall) {
  for (const char* name : {"a", "b", "c", "d", "e"}) {
    Feature f = journal.Make(name);
    // An empty function stands for a feature with no tick.
    if (std::string(name) == "b" || std::string(name) == "d") f.tick = {};
    ASSERT_TRUE(list.Add(std::move(f)));
  }
  list.Install(parts);
  // Counting from 1000 keeps four digits in each name, so sorting by name matches the numbers and
  // late1199 is the last.
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(list.Add(journal.Make("late" + std::to_string(1000 + i))));
  journal.lines.clear();
  list.Tick(0.1f);
  EXPECT_EQ(journal.lines, (Names{"tick a", "tick c", "tick e"}));
  // The teardown is needed here, since an install on an already installed list does nothing and
  // the late features would stay out.
  list.Teardown();
  list.Install(parts);
  journal.lines.clear();
  list.Tick(0.1f);
  // Three of the first five tick, plus the 200 late ones.
  ASSERT_EQ(journal.lines.size(), 203u);
  EXPECT_EQ(journal.lines.front(), "tick a");
  EXPECT_EQ(journal.lines.back(), "tick late1199");
}

TEST_F(FeatureListTest, ASecondInstallDoesNothingUntilTheTeardown) {
  ASSERT_TRUE(list.Add(journal.Make("hud")));
  list.Install(parts);
  list.Install(parts);
  EXPECT_EQ(journal.lines, (Names{"install hud"}));
  list.Teardown();
  list.Install(parts);
  EXPECT_EQ(journal.lines, (Names{"install hud", "teardown hud", "install hud"}));
}

TEST_F(FeatureListTest, AStepThatEndsTheSceneStopsTheWalk) {
  Feature ender = journal.Make("a-ender");
  ender.tick = [this](float) {
    journal.lines.push_back("tick a-ender");
    // Tears down the list from inside its own tick walk. The name a-ender sorts before b, so b is
    // still waiting for its tick and must not get it.
    list.Teardown();
  };
  ASSERT_TRUE(list.Add(std::move(ender)));
  ASSERT_TRUE(list.Add(journal.Make("b")));
  list.Install(parts);
  journal.lines.clear();
  list.Tick(0.1f);
  EXPECT_EQ(journal.lines, (Names{"tick a-ender", "teardown b", "teardown a-ender"}));
}

TEST_F(FeatureListTest, InstallsReadWhatEarlierFeaturesSet) {
  // Stays 0 if the second install never runs, and becomes -1 if it runs before the page is set.
  int built_value = 0;
  Feature first;
  first.name = "page";
  // The address is only a non-null marker; the other install compares it with null and does not
  // dereference it.
  first.install = [](GameplayParts& p) { p.main_page = reinterpret_cast<GameObject*>(0x10); };
  Feature second;
  second.name = "hud";
  second.after = {"page"};
  second.install = [&](GameplayParts& p) { built_value = p.main_page ? 1 : -1; };
  // Registered in reverse, so only the after entry can put page first.
  ASSERT_TRUE(list.Add(std::move(second)));
  ASSERT_TRUE(list.Add(std::move(first)));
  list.Install(parts);
  EXPECT_EQ(built_value, 1);
}

// A feature's hooks are held by the feature and dropped by its teardown, so the scene's next
// install finds the slots free.
TEST_F(FeatureListTest, HooksHeldByAFeatureGoWithItsTeardown) {
  static Hook<int()> answer{"Test::answer"};
  // Shared by both closures, so the teardown clears the same handles that the install filled.
  auto held = std::make_shared<HookHandles>();
  Feature f;
  f.name = "answers";
  f.install = [held](GameplayParts&) { *held += answer.Install([] { return 42; }); };
  f.teardown = [held] { held->Clear(); };
  ASSERT_TRUE(list.Add(std::move(f)));
  // The second round shows that the slot was freed: its install has to succeed again without
  // logging an error.
  for (int round = 0; round < 2; ++round) {
    list.Install(parts);
    ASSERT_TRUE(answer) << round;
    EXPECT_EQ(answer(), 42);
    list.Teardown();
    EXPECT_FALSE(answer) << round;
  }
  EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace orv::features

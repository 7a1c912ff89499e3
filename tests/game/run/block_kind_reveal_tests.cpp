// The special block introduction: which kind is due, the wait for a quiet moment, and the popup
// with its energy bar and gold badge.
#include <gtest/gtest.h>

#include "engine/ui/graphic.h"
#include "game/mining/planet_generator.h"
#include "game/run/screens/reveal_demo_scene.h"
#include "game/run/screens/reveal_demo.h"
#include "game/run/screens/block_kind_reveal.h"
#include "screens_fixture.h"

namespace orv::test {
namespace {

using run::SpecialBlockIntro;
using Step = SpecialBlockIntro::Step;

// Checks the introduction of special blocks at three depths: the choice of the due kind, the timed
// wait fed with hand-picked clock values, and the controller and popup run through real frames.
// The choice depends on saved "seen" marks and the planet configuration, so tests change those
// first and then ask again. The popup tests install the template on the popup controller, open the
// popup with a block kind handed over, and read its labels, stage and scene as time passes. The
// hooks they set are static and shared, which is why the fixture supplies the configuration before
// each test and clears the hooks after it.
class SpecialBlockIntroTest : public ScreensTest {
 protected:
  // The demonstration reads the run's planet configuration; the built-in one stands in for it.
  void SetUp() override {
    ScreensTest::SetUp();
    run::SpecialBlockIntroController::ConfigSource = [this] { return &config; };
  }
  // These hooks outlive the test object, while the lambdas put in them capture the fixture or a
  // test's locals. They are emptied before the base class tears down, so nothing can call into a
  // test that has ended.
  void TearDown() override {
    run::SpecialBlockIntroHooks::ExoticBlocksSpawnIn = nullptr;
    run::SpecialBlockInfoPopup::PauseGame = nullptr;
    run::SpecialBlockInfoPopup::ResumeGame = nullptr;
    run::SpecialBlockIntroController::ConfigSource = nullptr;
    run::SpecialBlockIntroController::InSolarEvent = nullptr;
    ScreensTest::TearDown();
  }
  run::PlanetConfig config;
};

TEST_F(SpecialBlockIntroTest, KindsComeDueByTheirUnlockPlanetOneAtATime) {
  // Planet 5 of galaxy 1 with nothing introduced: explosive, then energy, then gold.
  for (BlockKind expected : {BlockKind::Explosive, BlockKind::Energy, BlockKind::Gold}) {
    auto due = SpecialBlockIntro::Pending(1, 5, &config);
    ASSERT_TRUE(due.has_value());
    EXPECT_EQ(*due, expected);
    // Marking the kind as seen is what moves the queue on: the next call with the same planet
    // skips it and returns the next kind, until none is left.
    PlayerData::MarkSpecialIntroSeen(*due);
  }
  EXPECT_FALSE(SpecialBlockIntro::Pending(1, 5, &config).has_value());
}

TEST_F(SpecialBlockIntroTest, DueKindsByGalaxyPlanetAndConfiguration) {
  struct Case {
    std::int32_t galaxy, planet;
    bool exotic;
    std::optional<BlockKind> due;
  };
  // Nothing is marked as seen between rows, so each starts from the same save. Planet 9 of galaxy
  // 2 yields nothing without exotic blocks, so a high planet number alone makes no kind due
  // outside galaxy 1. Exotic ignores the planet number: it is due even on planet 1 when the hook
  // says such blocks spawn.
  const Case cases[] = {
      {1, 2, false, std::nullopt},          {1, 3, false, BlockKind::Explosive}, {1, 4, false, BlockKind::Explosive},
      {2, 9, false, std::nullopt},          {2, 9, true, BlockKind::Exotic},     {1, 1, true, BlockKind::Exotic},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.galaxy << "/" << c.planet << " exotic " << c.exotic);
    // The lambda refers to the loop's current row, so it must be replaced or cleared before a
    // later call to Pending outside the loop.
    run::SpecialBlockIntroHooks::ExoticBlocksSpawnIn = [&](std::int32_t) { return c.exotic; };
    EXPECT_EQ(SpecialBlockIntro::Pending(c.galaxy, c.planet, &config), c.due);
  }
  // Equal unlock planets: the kind considered first; a lower unlock planet beats the order.
  run::SpecialBlockIntroHooks::ExoticBlocksSpawnIn = nullptr;
  // On planet 6 all three kinds are unlocked. Explosive came first with the default configuration
  // but now unlocks at 6 and loses to the two at 4; of those, energy is considered before gold, so
  // energy wins the tie.
  config.ExplosiveUnlockPlanet = 6;
  config.EnergyUnlockPlanet = 4;
  config.GoldUnlockPlanet = 4;
  EXPECT_EQ(SpecialBlockIntro::Pending(1, 6, &config), BlockKind::Energy);
  // Without a configuration there are no unlock planets to compare, and the answer is "nothing
  // due" rather than a failure.
  EXPECT_FALSE(SpecialBlockIntro::Pending(1, 6, nullptr).has_value());
}

TEST_F(SpecialBlockIntroTest, TheWaitShowsOnTheFirstQuietFrameAfterItsDelay) {
  // The second argument is the clock time at which the wait begins, so the readings below are
  // absolute times and not seconds elapsed.
  SpecialBlockIntro wait(BlockKind::Gold, 10);
  EXPECT_EQ(wait.Advance({10.1f}), Step::Waiting);
  EXPECT_EQ(wait.Advance({10.25f, /*finale*/ true}), Step::Waiting);
  // The finale flag alone holds the introduction back here; the next reading drops it and gets
  // Show at once.
  EXPECT_EQ(wait.Advance({11.0f, true}), Step::Waiting);
  EXPECT_EQ(wait.Advance({11.1f}), Step::Show);
  EXPECT_EQ(wait.Advance({11.2f}), Step::GiveUp);  // over once answered
}

TEST_F(SpecialBlockIntroTest, ACoveredScreenWaitsWithoutLimitAndAnOpenPopupAtMostTwentySeconds) {
  SpecialBlockIntro wait(BlockKind::Energy, 0);
  ASSERT_EQ(wait.Advance({0.2f, false, true}), Step::Waiting);
  // Every covered frame restarts the twenty seconds. The last covered reading is at 99, so the
  // limit moves to 119; counted from the start, the wait would have run out long before 100.
  for (float t = 1; t < 100; t += 1) ASSERT_EQ(wait.Advance({t, false, true}), Step::Waiting) << t;
  // Uncovered at 100 s (the patience renewed at 99 s): a popup holds it until 119 s.
  EXPECT_EQ(wait.Advance({100, false, false, true}), Step::Waiting);
  EXPECT_EQ(wait.Advance({118.9f, false, false, true}), Step::Waiting);
  // The limit is inclusive: 118.9 is 19.9 seconds after 99 and still waits, 119.0 is exactly
  // twenty and ends it. An open popup ends in GiveUp, so the kind is not shown now.
  EXPECT_EQ(wait.Advance({119.0f, false, false, true}), Step::GiveUp);

  // A descent that never ends gives way after twenty seconds.
  SpecialBlockIntro stuck(BlockKind::Energy, 0);
  EXPECT_EQ(stuck.Advance({0.2f, true}), Step::Waiting);
  EXPECT_EQ(stuck.Advance({20.1f, true}), Step::Waiting);
  // The twenty seconds count from 0.2, not from the start at 0: 20.1 is still too early. Unlike an
  // open popup, a finale that lasts too long ends in Show.
  EXPECT_EQ(stuck.Advance({20.2f, true}), Step::Show);
}

TEST_F(SpecialBlockIntroTest, AKindIsIntroducedOnlyOnceItsPopupIsOnScreen) {
  GameObject* go = GameObject::Create("Intro");
  auto* controller = go->AddComponent<run::SpecialBlockIntroController>();
  run::SpecialBlockIntroController::ConfigSource = [this] { return &config; };
  EXPECT_FALSE(controller->TryGetPendingIntro(nullptr));  // planet 1: nothing yet
  // Explosive is due from planet 3 on, so this gives the controller something to wait for.
  run::SectorProgress::SetCurrent(3);
  // No template: nothing opens and the kind stays due.
  controller->OnPlanetBuilt(nullptr);
  ASSERT_TRUE(controller->waiting());
  Frames(10);
  EXPECT_FALSE(controller->waiting());
  // The mark is written only when the popup really opens. Were it written when the wait ends, a
  // failed opening would lose the introduction for good.
  EXPECT_FALSE(PlayerData::HasSeenSpecialIntro(BlockKind::Explosive));

  run::InstallSpecialBlockIntro(*popups);
  // Same planet and same controller as before; only the template is new, which shows that the
  // failed attempt left the kind due.
  controller->OnPlanetBuilt(nullptr);
  Frames(10);
  auto open = FindObjectsOfType<run::SpecialBlockInfoPopup>();
  ASSERT_EQ(open.size(), 1u);
  EXPECT_TRUE(PlayerData::HasSeenSpecialIntro(BlockKind::Explosive));
  EXPECT_EQ(open.front()->BlockNameText->text(), "Explosive Block");
  EXPECT_EQ(open.front()->DescriptionText->text(), "Blows up when broken and damages the blocks around it.");
  EXPECT_EQ(open.front()->OkayButtonText->text(), "OK");
  EXPECT_FALSE(open.front()->EnergyBarRoot->activeSelf());

  // The solar event's run never introduces anything.
  run::SpecialBlockIntroController::InSolarEvent = [] { return true; };
  // Only explosive has been seen, so energy would be due on planet 5. The solar event is therefore
  // the sole reason the controller does not wait.
  run::SectorProgress::SetCurrent(5);
  controller->OnPlanetBuilt(nullptr);
  EXPECT_FALSE(controller->waiting());
  run::SpecialBlockIntroController::InSolarEvent = nullptr;
}

TEST_F(SpecialBlockIntroTest, EnergyBarFillsPerMoteAndRestartsWithTheLoop) {
  run::InstallSpecialBlockIntro(*popups);
  int paused = 0, resumed = 0;
  // The hook reports success by returning true, and the count lets the end of the test check that
  // pause and resume come in a pair.
  run::SpecialBlockInfoPopup::PauseGame = [&] { return ++paused > 0; };
  run::SpecialBlockInfoPopup::ResumeGame = [&] { ++resumed; };
  int closed = 0;
  popups->Open(run::SpecialBlockInfoPopup::Kind, [&] { ++closed; }, false, gameui::HandOver(BlockKind::Energy));
  auto* p = Open<run::SpecialBlockInfoPopup>();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->EnergyBarRoot->activeSelf());
  EXPECT_EQ(p->EnergyBarText->text(), "25/100");
  p->OnEnergyOrbArrived();
  EXPECT_EQ(p->EnergyBarText->text(), "30/100");
  // One mote adds 5, so twenty more would bring 30 to 130; the text and the fill must both stop at
  // the maximum.
  for (int i = 0; i < 20; ++i) p->OnEnergyOrbArrived();
  EXPECT_EQ(p->EnergyBarText->text(), "100/100");
  EXPECT_FLOAT_EQ(p->EnergyBarFill->fillAmount(), 1.0f);
  p->OnLoopRestarted();
  EXPECT_EQ(p->EnergyBarText->text(), "25/100");
  // A zero maximum would otherwise be divided by. The opening value scales with the maximum: a
  // quarter of 1 shows as 0, whereas a fixed 25 would be capped and read 1/1.
  p->EnergyTextMax = 0;  // counts as 1
  p->OnLoopRestarted();
  EXPECT_EQ(p->EnergyBarText->text(), "0/1");
  EXPECT_EQ(paused, 1);
  p->OkayButton->onClick.Emit();
  // A second button pressed in the same frame must not close again, or the callback and the resume
  // would both run twice.
  p->CloseButton->onClick.Emit();
  Frames(2);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(resumed, 1);
}

TEST_F(SpecialBlockIntroTest, GoldBadgeShowsAfterTheBreakAndHidesASecondLater) {
  run::InstallSpecialBlockIntro(*popups);
  popups->Open(run::SpecialBlockInfoPopup::Kind, {}, false, gameui::HandOver(BlockKind::Gold));
  auto* p = Open<run::SpecialBlockInfoPopup>();
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->GoldRewardPop->activeSelf());
  const float t0 = Time::time();
  // Called by hand so that the badge's timing starts at a known moment: still hidden after 0.5
  // seconds, visible by 0.7 and gone by 1.6.
  p->OnSpecialDestroyed();
  while (Time::time() < t0 + 0.5f) Frames(1);
  EXPECT_FALSE(p->GoldRewardPop->activeSelf());
  while (Time::time() < t0 + 0.7f) Frames(1);
  EXPECT_TRUE(p->GoldRewardPop->activeSelf());
  while (Time::time() < t0 + 1.6f) Frames(1);
  EXPECT_FALSE(p->GoldRewardPop->activeSelf());
}

TEST_F(SpecialBlockIntroTest, TheDemonstrationBreaksTheBlockAndItsMotesFillTheBar) {
  run::InstallSpecialBlockIntro(*popups);
  popups->Open(run::SpecialBlockInfoPopup::Kind, {}, false, gameui::HandOver(BlockKind::Energy));
  auto* p = Open<run::SpecialBlockInfoPopup>();
  ASSERT_NE(p, nullptr);
  ASSERT_NE(p->stage(), nullptr);
  const int s = run::SpecialBlockDemoStage::kSpecialCell;
  // The reference is held across the loop's restart, so the test relies on the stage refilling
  // this same grid object.
  const run::MiningGrid& grid = p->stage()->grid();
  const float t0 = Time::time();
  while (Time::time() < t0 + 1.6f) Frames(1);
  EXPECT_TRUE(grid.IsSolid(s, s));
  while (Time::time() < t0 + 2.6f) Frames(1);
  EXPECT_FALSE(grid.IsSolid(s, s));  // broken by the third shot
  // The break's energy motes fly to the bar: each one that lands adds 5.
  EXPECT_NE(p->EnergyBarText->text(), "25/100");
  while (Time::time() < t0 + 4.0f) Frames(1);
  EXPECT_TRUE(grid.IsSolid(s, s));  // the loop restarted
  EXPECT_EQ(p->EnergyBarText->text(), "25/100");
}

TEST_F(SpecialBlockIntroTest, TheExplosiveDemonstrationBlowsUpTheDiscAndBuildsItAgain) {
  run::InstallSpecialBlockIntro(*popups);
  popups->Open(run::SpecialBlockInfoPopup::Kind, {}, false, gameui::HandOver(BlockKind::Explosive));
  auto* p = Open<run::SpecialBlockInfoPopup>();
  ASSERT_NE(p, nullptr);
  // The count of the untouched disc is the yardstick: the blast must remove more than 20 cells,
  // and the next loop must restore the number exactly.
  const int disc = p->stage()->grid().SolidCount();
  const float t0 = Time::time();
  while (Time::time() < t0 + 2.4f) Frames(1);
  // The rings of radius 2 leave only the rim of the radius-3.4 disc.
  EXPECT_LT(p->stage()->grid().SolidCount(), disc - 20);
  while (Time::time() < t0 + 4.2f) Frames(1);
  EXPECT_EQ(p->stage()->grid().SolidCount(), disc);
  p->OnOkayClicked();
  Frames(3);
  EXPECT_TRUE(FindObjectsOfType<run::SpecialBlockInfoPopup>().empty());
}

TEST_F(SpecialBlockIntroTest, WithoutTheRunsPlanetConfigurationThePopupHidesItsDemonstration) {
  // The source is installed but returns null, which is a different case from having no source. The
  // cast gives the lambda the pointer type the hook expects.
  run::SpecialBlockIntroController::ConfigSource = [] { return static_cast<const run::PlanetConfig*>(nullptr); };
  run::InstallSpecialBlockIntro(*popups);
  popups->Open(run::SpecialBlockInfoPopup::Kind, {}, false, gameui::HandOver(BlockKind::Gold));
  auto* p = Open<run::SpecialBlockInfoPopup>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->scene(), nullptr);
  EXPECT_FALSE(p->DemoView->gameObject()->activeSelf());
  EXPECT_TRUE(Logged("demo skipped"));
}

TEST_F(SpecialBlockIntroTest, TheDemonstrationLivesExactlyAsLongAsThePopup) {
  run::InstallSpecialBlockIntro(*popups);
  popups->Open(run::SpecialBlockInfoPopup::Kind, {}, false, gameui::HandOver(BlockKind::Energy));
  auto* p = Open<run::SpecialBlockInfoPopup>();
  ASSERT_NE(p, nullptr);
  ASSERT_NE(p->scene(), nullptr);
  // The view shows the scene's own output texture, so the scene must not go away while the popup
  // is still open.
  EXPECT_EQ(p->DemoView->texture(), p->scene()->Output());
  EXPECT_EQ(FindObjectsOfType<run::SpecialBlockDemoScene>().size(), 1u);
  p->OnOkayClicked();
  Frames(30);
  EXPECT_TRUE(FindObjectsOfType<run::SpecialBlockInfoPopup>().empty());
  // The scene is an object of its own, so closing the popup has to remove it as well, or each
  // opening would leave one behind.
  EXPECT_TRUE(FindObjectsOfType<run::SpecialBlockDemoScene>().empty());
}

}  // namespace
}  // namespace orv::test

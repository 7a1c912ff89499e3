// The gates run without drawing: the session's step accounting, its states from the lobby to the
// report, a whole level played through it, the short number texts, and what the overlay and the
// result popup show from a run.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "game/events/gates/scene/gates_autopilot.h"
#include "game/events/gates/scene/gates_feedback.h"
#include "game/events/gates/scene/gates_hud_model.h"
#include "game/events/gates/scene/gates_session.h"
#include "game/localization/localization.h"

namespace orv::gates {
namespace {

// Tests the layers around the world: GatesSession, the autopilot, the HUD model, and the text and
// feedback helpers. Playing takes a session through Prepare, Begin and a first held drag, in that
// order, since each is accepted in its own state. From there Frame turns frame time into fixed
// steps, and the callback given to Begin collects the final report in reports_. The HUD tests read
// the session or take plain numbers, while the label, curve and sound tests need no session at
// all. Time is passed in by hand throughout, so nothing waits on a real clock.
constexpr float kStep = GatesWorld::Step;

class GatesRunTest : public ::testing::Test {
 protected:
  // Several tests compare English texts, so assets and language are set before the first test of a
  // suite. GatesHudTest inherits this and runs it again for its own suite.
  static void SetUpTestSuite() {
    Loc::SetAssetDir(std::string(ORV_SOURCE_DIR) + "/assets");
    Loc::SetLanguage("en");
  }
  // A session playing level `level` after its first drag.
  GatesSession& Playing(int level = 1) {
    session_.Prepare(level);
    session_.Begin([this](const GatesRunOutcome& o) { reports_.push_back(o); });
    // The drag has to be held and large enough to leave the intro. Its frame carries a full step
    // of time, so tests take the world's time afterwards as their start instead of assuming zero.
    session_.Frame({.dt = kStep, .unscaled_dt = kStep, .drag = 0.5f, .held = true});
    return session_;
  }
  GatesSession session_;
  std::vector<GatesRunOutcome> reports_;
};

TEST(GatesShortTest, CompactNumbers) {
  struct Case {
    double v;
    const char* text;
  } cases[] = {
      {0, "0"},          {1500, "1500"},     {9999, "9999"},     {9999.4, "9999"},   {2.5, "2"},
      {3.5, "4"},        {12345, "12.3K"},   {12250, "12.2K"},   {99999, "100.0K"},  {123456, "123K"},
      {999999, "1000K"}, {2500000, "2.50M"}, {12345678, "12.3M"}, {3000000000, "3.00B"}, {-42, "-42"},
      {-0.5, "-0"},      {-12345, "-12.3K"}, {std::nan(""), "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(GatesSession::Short(c.v), c.text) << c.v;
}

TEST_F(GatesRunTest, FixedStepsFromUnevenFrames) {
  GatesSession& s = Playing();
  const int before = static_cast<int>(std::lround(s.World()->Time / kStep));
  // Frame times that never line up with the step: every step owed is taken, none twice.
  const float frames[] = {0.007f, 0.021f, 0.016f, 0.033f, 0.0105f, 0.05f, 0.002f, 0.017f};
  float total = s.Accumulated();
  int steps = 0;
  for (float dt : frames) {
    const float alpha = s.Frame({.dt = dt, .unscaled_dt = dt});
    steps += s.StepsLastFrame();
    total += dt;
    EXPECT_GE(alpha, 0.0f);
    EXPECT_LE(alpha, 1.0f);
    // The returned alpha is the time left over as a share of one step, for drawing between two
    // world states.
    EXPECT_NEAR(alpha, s.Accumulated() / kStep, 1e-5f);
    EXPECT_LT(s.Accumulated(), kStep);
  }
  // The small addition keeps a sum of floats that lands just under a whole number of steps from
  // losing one.
  EXPECT_EQ(steps, static_cast<int>(std::floor(total / kStep + 1e-4f)));
  EXPECT_EQ(static_cast<int>(std::lround(s.World()->Time / kStep)), before + steps);
}

TEST_F(GatesRunTest, CatchUpIsBounded) {
  GatesSession& s = Playing();
  const float t0 = s.World()->Time;
  // Sixty steps are owed here. The leftover being under one step shows that the other 45 are not
  // carried into later frames, which would otherwise each run at the limit.
  s.Frame({.dt = 1.0f, .unscaled_dt = 1.0f});
  // A one second stall runs 15 steps (0.25 s); the rest of that time is dropped.
  EXPECT_EQ(s.StepsLastFrame(), 15);
  EXPECT_NEAR(s.World()->Time - t0, 0.25f, 1e-4f);
  EXPECT_LT(s.Accumulated(), kStep);
}

TEST_F(GatesRunTest, NothingMovesBeforeTheFirstRealDrag) {
  session_.Prepare(1);
  // Begin is only taken while waiting.
  session_.Frame({.dt = 0.5f, .drag = 1, .held = true});
  EXPECT_EQ(session_.State(), GatesSessionState::Waiting);
  EXPECT_EQ(session_.World()->Time, 0);
  session_.Begin([this](const GatesRunOutcome& o) { reports_.push_back(o); });
  EXPECT_EQ(session_.State(), GatesSessionState::Intro);
  session_.Begin(nullptr);  // a second Begin changes nothing, the first callback stays
  // The cases share one session, so the one that starts the run has to come last. A start needs a
  // held drag, no popup, and a size somewhere above 0.005 and up to 0.02; the sign does not
  // matter, as -0.02 shows.
  struct Case {
    GatesFrameInput in;
    GatesSessionState after;
  } cases[] = {
      {{.dt = 0.1f, .drag = 0, .held = true}, GatesSessionState::Intro},        // a tap
      {{.dt = 0.1f, .drag = 0.005f, .held = true}, GatesSessionState::Intro},   // a twitch
      {{.dt = 0.1f, .drag = 0.5f, .held = false}, GatesSessionState::Intro},    // not touching
      {{.dt = 0.1f, .drag = 0.5f, .held = true, .popup = true}, GatesSessionState::Intro},  // under a popup
      {{.dt = 0.1f, .drag = -0.02f, .held = true}, GatesSessionState::Playing},
  };
  for (const Case& c : cases) {
    const float time = session_.World()->Time;
    session_.Frame(c.in);
    EXPECT_EQ(session_.State(), c.after) << c.in.drag;
    if (c.after == GatesSessionState::Intro) { EXPECT_EQ(session_.World()->Time, time); }
  }
  EXPECT_TRUE(session_.IsPlaying());
}

TEST_F(GatesRunTest, DragTargetStaysOnTheField) {
  GatesSession& s = Playing();
  const float edge = s.Field().Width() / 2 - s.Config().EdgeMargin;
  // With dt at zero the target moves without a world step, so the clamp is seen by itself. The
  // margin keeps the target inside the field's edge on both sides.
  s.Frame({.dt = 0, .drag = 100, .held = true});
  EXPECT_FLOAT_EQ(s.TargetX(), edge);
  s.Frame({.dt = 0, .drag = -100, .held = true});
  EXPECT_FLOAT_EQ(s.TargetX(), -edge);
  // Under a popup the drag is ignored, but the run goes on.
  const float t = s.World()->Time;
  s.Frame({.dt = 0.1f, .drag = 5, .held = true, .popup = true});
  EXPECT_FLOAT_EQ(s.TargetX(), -edge);
  EXPECT_GT(s.World()->Time, t);
}

TEST_F(GatesRunTest, EndMidFrameStopsTheStepsAndReportsOnceAfterTheEnding) {
  GatesSession& s = Playing(1);
  GatesAutopilot pilot;
  // Frames of 15 steps each, until one of them ends the run.
  float alpha = 0;
  int steps = 0;
  // The run's time limit bounds this loop. The pilot gets the current target each frame because
  // its drag is a change relative to it.
  while (s.State() == GatesSessionState::Playing) {
    alpha = s.Frame({.dt = 0.25f, .unscaled_dt = 0.25f, .drag = pilot.Drag(*s.World(), s.TargetX()), .held = true});
    steps = s.StepsLastFrame();
  }
  ASSERT_EQ(s.State(), GatesSessionState::Ending);
  // No step ran after the one that ended the run, and the frame draws at alpha 1.
  EXPECT_LE(steps, 15);
  EXPECT_EQ(alpha, 1.0f);
  const GatesOutcome outcome = s.World()->Outcome;
  // The report waits 1.1 s of real time from the ending frame (which counts its own 0.25 s),
  // even with the game paused.
  for (int i = 0; i < 8; ++i) s.Frame({.dt = 0, .unscaled_dt = 0.1f});
  EXPECT_TRUE(reports_.empty());
  s.Frame({.dt = 0, .unscaled_dt = 0.06f});
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(s.State(), GatesSessionState::Done);
  EXPECT_EQ(reports_[0].Level, 1);
  EXPECT_EQ(reports_[0].Outcome, outcome);
  // Later frames must not send the report again, and Begin is refused once the session is done.
  for (int i = 0; i < 30; ++i) s.Frame({.dt = kStep, .unscaled_dt = kStep});
  EXPECT_EQ(reports_.size(), 1u);
  EXPECT_EQ(s.BulletFade(), 0.0f);
  s.Begin(nullptr);
  EXPECT_EQ(s.State(), GatesSessionState::Done);
}

TEST_F(GatesRunTest, ProgressBeforeTheBossNeverReadsWhole) {
  GatesSession& s = Playing(3);
  const float boss_time = s.LevelDef()->Boss.Time;
  struct Case {
    float share;
    int percent;
  } cases[] = {{0, 0}, {0.5f, 50}, {0.994f, 99}, {0.996f, 99}};
  for (const Case& c : cases) {
    // The clock is set by hand and no frame follows, so Outcome is read for exactly this moment.
    // At 0.996 the share is 99.6 %, yet it reads 99: a whole 100 is kept for runs that reached the
    // boss.
    s.World()->Time = boss_time * c.share;
    const GatesRunOutcome o = s.Outcome();
    EXPECT_FALSE(o.ReachedBoss);
    EXPECT_EQ(o.ProgressPercent, c.percent) << c.share;
    EXPECT_EQ(o.BossHpLeftPercent, 0);
  }
}

TEST_F(GatesRunTest, BossReportCountsWhatIsLeftOfIt) {
  GatesSession& s = Playing(2);
  s.World()->GainDrones(4000, {0, 6});
  // Fly to the boss; the army is big enough to meet it.
  for (int i = 0; i < 60 * 40 && !s.World()->Boss && s.World()->Outcome == GatesOutcome::Playing; ++i)
    s.Frame({.dt = kStep, .unscaled_dt = kStep});
  ASSERT_NE(s.World()->Boss, nullptr);
  struct Case {
    double hp_share;
    int percent;
  } cases[] = {{0.002, 1}, {0.5, 50}, {0.501, 51}, {1.0, 100}};
  // The share left is rounded up, so a boss still alive does not read 0: 0.2 % gives 1 and 50.1 %
  // gives 51.
  for (const Case& c : cases) {
    s.World()->Boss->Hp = s.World()->Boss->MaxHp * c.hp_share;
    const GatesRunOutcome o = s.Outcome();
    EXPECT_TRUE(o.ReachedBoss);
    EXPECT_EQ(o.ProgressPercent, 100);
    EXPECT_EQ(o.BossHpLeftPercent, c.percent) << c.hp_share;
  }
}

TEST_F(GatesRunTest, HostileFrameInputsCountAsNone) {
  GatesSession& s = Playing();
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const GatesFrameInput cases[] = {
      {.dt = nan, .unscaled_dt = nan, .drag = nan, .held = true},
      {.dt = inf, .unscaled_dt = inf, .drag = inf, .held = true},
      {.dt = -1, .unscaled_dt = -1, .drag = -inf, .held = true},
  };
  // Non-finite and negative values count as zero, each field by itself. The comparisons are exact
  // because such a frame must leave clock and target untouched, not merely close.
  for (const GatesFrameInput& in : cases) {
    const float time = s.World()->Time, target = s.TargetX();
    s.Frame(in);
    EXPECT_EQ(s.World()->Time, time);
    EXPECT_EQ(s.TargetX(), target);
    EXPECT_TRUE(std::isfinite(s.World()->ShipX));
  }
  // An ending fed non-finite real time still reports once its real time has passed.
  s.World()->End(GatesOutcome::LostArmy);
  // An infinite time taken at face value would report here at once. A counted -1 would leave just
  // 0.2 s after the next frame, and no report.
  for (const GatesFrameInput& in : cases) s.Frame(in);
  EXPECT_TRUE(reports_.empty());
  s.Frame({.dt = 0, .unscaled_dt = 1.2f});
  EXPECT_EQ(reports_.size(), 1u);
}

TEST_F(GatesRunTest, PrepareAbandonsARunWithoutReport) {
  GatesSession& s = Playing();
  s.World()->End(GatesOutcome::LostArmy);
  // End moves the session to Ending at once, through the world's own signal and without a frame in
  // between.
  EXPECT_EQ(s.State(), GatesSessionState::Ending);
  s.Prepare(2);
  EXPECT_TRUE(s.IsWaiting());
  EXPECT_EQ(s.Level(), 2);
  // These frames last 3.3 s, three times the delay of a report, so one left over from the
  // abandoned run would have shown up.
  for (int i = 0; i < 200; ++i) s.Frame({.dt = kStep, .unscaled_dt = kStep});
  EXPECT_TRUE(reports_.empty());
}

TEST_F(GatesRunTest, ReportsTheLevelItBuilt) {
  struct Case {
    int asked, built;
  } cases[] = {{1, 1}, {37, 37}, {0, 1}, {-4, 1}};
  // Levels below 1 are raised to 1. The session, its level definition and the report must all give
  // the level built, not the one asked for.
  for (const Case& c : cases) {
    session_.Prepare(c.asked);
    EXPECT_EQ(session_.Level(), c.built) << c.asked;
    EXPECT_EQ(session_.LevelDef()->Level, c.built);
    EXPECT_EQ(session_.Outcome().Level, c.built);
  }
}

TEST_F(GatesRunTest, PreparedSignalComesBeforeTheFirstSpawns) {
  int spawned = 0;
  // A listener has to attach inside this signal: Prepare fills the field right after it, so
  // connecting once Prepare has returned would miss the first rocks and gates.
  session_.Prepared.Connect([&](GatesWorld& w) {
    EXPECT_TRUE(w.Rocks.empty());
    w.RockSpawned.Connect([&](GatesRock*) { ++spawned; });
    w.GateSpawned.Connect([&](GatesGate*) { ++spawned; });
  });
  session_.Prepare(1);
  // No step has run yet, so nothing has left the field and the signals heard must equal the
  // objects present.
  EXPECT_EQ(spawned, static_cast<int>(session_.World()->Rocks.size() + session_.World()->Gates.size()));
}

// Whole levels played by the autopilot through the session, headless, to their report.
TEST_F(GatesRunTest, LevelsPlayToTheirOutcome) {
  for (int level : {1, 2, 5, 12}) {
    // The loop reuses one fixture, so the previous level's report must go or the frame loop would
    // stop before it began.
    reports_.clear();
    session_.Prepare(level);
    session_.Begin([this](const GatesRunOutcome& o) { reports_.push_back(o); });
    GatesAutopilot pilot;
    float uneven = 0;
    for (int frame = 0; frame < 60 * 60 && reports_.empty(); ++frame) {
      uneven = std::fmod(uneven + 0.37f, 1.0f);
      // Frames last 0.6 to 1.4 steps and so run none, one or two. The first two are 0.896 and
      // 1.192 steps; from an empty accumulator the first runs none, and the sum of 2.088 then
      // gives two.
      const float dt = kStep * (0.6f + 0.8f * uneven);
      session_.Frame({.dt = dt, .unscaled_dt = dt, .drag = pilot.Drag(*session_.World(), session_.TargetX()), .held = true});
    }
    ASSERT_EQ(reports_.size(), 1u) << level;
    const GatesRunOutcome& o = reports_[0];
    EXPECT_EQ(o.Level, level);
    EXPECT_NE(o.Outcome, GatesOutcome::Playing);
    EXPECT_EQ(o.Outcome, session_.World()->Outcome);
    if (o.Won()) {
      EXPECT_TRUE(o.ReachedBoss);
      EXPECT_EQ(o.BossHpLeftPercent, 0);
    }
    EXPECT_GE(o.ProgressPercent, 0);
    EXPECT_LE(o.ProgressPercent, 100);
  }
}

TEST_F(GatesRunTest, AutopilotWinsTheFirstLevel) {
  session_.Prepare(1);
  std::optional<GatesRunOutcome> got;
  // The optional shows both that a report came and what it holds. It ends the loop, with 60 * 60
  // frames as the upper bound.
  session_.Begin([&](const GatesRunOutcome& o) { got = o; });
  GatesAutopilot pilot;
  for (int frame = 0; frame < 60 * 60 && !got; ++frame)
    session_.Frame({.dt = kStep, .unscaled_dt = kStep, .drag = pilot.Drag(*session_.World(), session_.TargetX()), .held = true});
  ASSERT_TRUE(got);
  EXPECT_EQ(got->Outcome, GatesOutcome::Won);
}

TEST(GatesAutopilotTest, PicksTheGateThatLeavesTheBiggestArmy) {
  struct Case {
    GatesGateDef left, right;
    int army;
    float goal_sign;  // -1 left, +1 right
  } cases[] = {
      {GatesGateDef::Mul(2), {GatesGateOp::Add, 5, false}, 10, -1},
      {GatesGateDef::Mul(2), {GatesGateOp::Add, 15, false}, 10, +1},
      {GatesGateDef::Div(2), {GatesGateOp::Add, -3, false}, 10, +1},  // both lose: the lesser loss
      {GatesGateDef::Grow(-15), {GatesGateOp::Add, -34, false}, 5, -1},
  };
  // With 10 drones, doubling gives 20, which beats +5 (15) but loses to +15 (25). Halving leaves 5
  // against 7 for -3. In the last case both gates cost more than the 5 drones there are, and the
  // smaller loss is still preferred. The goal is the centre of the chosen gate, at -4 or 4.
  for (const Case& c : cases) {
    const GatesConfig cfg;
    GatesLevelDef level;
    level.TimeLimit = 30;
    const GatesPlayfield field(cfg.FieldWidth, cfg.FieldHeight);
    GatesWorld w(cfg, level, field, {});
    w.Army = c.army;
    for (int side : {-1, 1}) {
      auto g = std::make_unique<GatesGate>();
      g->Row = 1;
      g->Pos = g->PrevPos = {side * 4.0f, 20};
      g->HalfWidth = 4;
      const GatesGateDef& d = side < 0 ? c.left : c.right;
      g->Op = d.Op;
      g->Value = d.Value;
      w.Gates.push_back(std::move(g));
    }
    EXPECT_FLOAT_EQ(GatesAutopilot::Goal(w), c.goal_sign * 4.0f);
  }
}

// Shares the session helpers and the English texts under a suite name of its own.
class GatesHudTest : public GatesRunTest {};

TEST_F(GatesHudTest, Countdown) {
  struct Case {
    float remaining;
    const char* text;
    bool low;
  } cases[] = {{30, "0:30", false}, {5.2f, "0:06", false}, {5.0f, "0:05", true}, {0.2f, "0:01", true}, {-1, "0:00", true}};
  // Seconds are rounded up, so 0.2 still shows 0:01, and a negative rest shows 0:00. Each case
  // gets a fresh model because the model compares with the number it showed last.
  for (const Case& c : cases) {
    GatesHudModel hud;
    hud.ResetFor(4, 30);
    hud.SetTime(c.remaining);
    EXPECT_EQ(hud.TimerText(), c.text) << c.remaining;
    EXPECT_EQ(hud.TimerLow(), c.low) << c.remaining;
  }
  // The colour changes only with the shown number: 5.4 shows 0:06 in the normal colour, and so
  // does 5.05, until 0:05 is shown.
  GatesHudModel hud;
  hud.ResetFor(1, 30);
  EXPECT_EQ(hud.LevelText(), "Level 1");
  // SetTime returns whether the shown number changed: 5.4 brings 0:06, 5.05 rounds up to the same
  // 6, and 4.9 brings 0:05 together with the low colour.
  EXPECT_TRUE(hud.SetTime(5.4f));
  EXPECT_FALSE(hud.SetTime(5.05f));
  EXPECT_FALSE(hud.TimerLow());
  EXPECT_TRUE(hud.SetTime(4.9f));
  EXPECT_TRUE(hud.TimerLow());
}

TEST_F(GatesHudTest, WeaponBannerAndBoss) {
  GatesHudModel hud;
  hud.ResetFor(1, 30);
  const GatesConfig cfg;
  // The level is passed counting from zero and shown counting from one: level 0 leaves the text
  // empty and level 1 reads Lv. 2. The last argument asks for the punch, which is over after 0.61
  // s.
  EXPECT_TRUE(hud.SetWeapon(cfg.Weapon(0), 0, 0, false));
  EXPECT_EQ(hud.WeaponName(), "Blaster");
  EXPECT_EQ(hud.WeaponLevel(), "");
  EXPECT_EQ(hud.WeaponScale(), 1.0f);
  EXPECT_TRUE(hud.SetWeapon(cfg.Weapon(0), 0, 1, true));
  EXPECT_EQ(hud.WeaponLevel(), "Lv. 2");
  hud.Advance(0.3f);
  EXPECT_GT(hud.WeaponScale(), 1.2f);
  hud.Advance(0.31f);
  EXPECT_EQ(hud.WeaponScale(), 1.0f);
  EXPECT_FALSE(hud.SetWeapon(cfg.Weapon(0), 0, 1, true));  // a repeat does not punch again
  EXPECT_EQ(hud.WeaponScale(), 1.0f);

  hud.ShowBanner("Boss");
  struct Case {
    float at;
    float alpha;
    bool shown;
  } fades[] = {{0.1f, 0.5f, true}, {0.2f, 1, true}, {1.59f, 1, true}, {1.8f, 0.5f, true}, {2.01f, 0, false}};
  float t = 0;
  for (const Case& c : fades) {
    // The table gives times since the banner appeared while Advance takes a difference, hence the
    // running t.
    hud.Advance(c.at - t);
    t = c.at;
    EXPECT_NEAR(hud.BannerAlpha(), c.alpha, 1e-3f) << c.at;
    EXPECT_EQ(hud.BannerShown(), c.shown) << c.at;
  }

  EXPECT_TRUE(hud.ShowBoss(12345.2, 50000));
  EXPECT_EQ(hud.BossText(), "12.3K");
  EXPECT_NEAR(hud.BossFill(), 0.2469f, 1e-3f);
  EXPECT_FALSE(hud.ShowBoss(12345.9, 50000));  // the same text is not rewritten
  // Negative hit points and a maximum of zero must still give a text of 0 and an empty bar instead
  // of a division by zero.
  EXPECT_TRUE(hud.ShowBoss(-3, 0));
  EXPECT_EQ(hud.BossText(), "0");
  EXPECT_EQ(hud.BossFill(), 0.0f);
  hud.HideBoss();
  EXPECT_FALSE(hud.BossShown());
}

TEST_F(GatesHudTest, TextsFollowTheWorld) {
  GatesSession& s = Playing(2);
  GatesHudModel hud;
  hud.ResetFor(s.Level(), s.LevelDef()->TimeLimit);
  // The large army keeps the run alive up to the boss although nobody steers.
  s.World()->GainDrones(4000, {0, 6});
  for (int i = 0; i < 60 * 5; ++i) s.Frame({.dt = kStep, .unscaled_dt = kStep});
  hud.Sync(s);
  const float left = s.LevelDef()->TimeLimit - s.World()->Time;
  // The expected text adds no leading zero, so this holds while 10 to 59 whole seconds are left
  // after the first five.
  EXPECT_EQ(hud.TimerText(), "0:" + std::to_string(static_cast<int>(std::ceil(left))));
  EXPECT_NEAR(hud.Progress(), s.World()->Time / s.LevelDef()->Boss.Time, 1e-4f);
  EXPECT_FALSE(hud.BossShown());
  while (!s.World()->Boss && s.World()->Outcome == GatesOutcome::Playing) s.Frame({.dt = kStep, .unscaled_dt = kStep});
  ASSERT_NE(s.World()->Boss, nullptr);
  hud.Sync(s);
  EXPECT_TRUE(hud.BossShown());
  // The hit points are rounded up before being shortened, so the text does not show 0 while the
  // boss has a fraction of a point left.
  EXPECT_EQ(hud.BossText(), GatesSession::Short(std::ceil(s.World()->Boss->Hp)));
}

TEST_F(GatesHudTest, ResultTexts) {
  struct Case {
    GatesOutcome outcome;
    bool reached_boss;
    int gate_gems, gems, satellite;
    const char* title;
    const char* result;
    bool rewards;
  } cases[] = {
      {GatesOutcome::Won, true, 12, 0, 0, "Victory!", "Level 7 cleared", true},
      {GatesOutcome::LostTime, true, 0, 0, 0, "Defeat", "Time ran out", false},
      {GatesOutcome::LostBoss, true, 0, 5, 0, "Defeat", "The boss broke through", true},
      {GatesOutcome::LostArmy, false, 0, 0, 3, "Defeat", "Your army was destroyed", true},
  };
  // The reward block shows when at least one of the three amounts is above zero; the second case
  // has none and hides it. The amount texts are filled in either way, so a hidden one reads x0.
  for (const Case& c : cases) {
    GatesRunOutcome o;
    o.Level = 7;
    o.Outcome = c.outcome;
    o.ReachedBoss = c.reached_boss;
    o.GateGems = c.gate_gems;
    const GatesResultTexts t = GatesResultTexts::For(o, c.gems, c.satellite);
    EXPECT_EQ(t.title, c.title);
    EXPECT_EQ(t.result, c.result);
    EXPECT_EQ(t.rewards_shown, c.rewards);
    EXPECT_EQ(t.gate_gems_shown, c.gate_gems > 0);
    EXPECT_EQ(t.gems_shown, c.gems > 0);
    EXPECT_EQ(t.gate_gems, "x" + std::to_string(c.gate_gems));
    EXPECT_EQ(t.satellite, "x" + std::to_string(c.satellite));
  }
}

TEST(GatesTextsTest, GateAndRockLabels) {
  // The literals are split because a hex escape takes every hex digit after it: written as one,
  // the 3 would become part of the escape. The bytes are the UTF-8 division and multiplication
  // signs.
  EXPECT_EQ(GatesTexts::GateLabel(GatesGateOp::Divide, 3), "\xC3\xB7" "3");
  EXPECT_EQ(GatesTexts::GateLabel(GatesGateOp::Multiply, 2), "\xC3\x97" "2");
  EXPECT_EQ(GatesTexts::GateLabel(GatesGateOp::Add, 0), "+0");
  EXPECT_EQ(GatesTexts::GateLabel(GatesGateOp::Add, -3), "-3");
  GatesGate add;
  add.Op = GatesGateOp::Add;
  add.Value = -3;
  bool good = true;
  EXPECT_EQ(GatesTexts::GateTaken(add, -3, good), "-3");
  EXPECT_FALSE(good);
  // For an add gate the text comes from the change passed in, not from the gate's value, which is
  // still -3 here. The divide gate below keeps its label, and the change just decides whether it
  // counts as good.
  EXPECT_EQ(GatesTexts::GateTaken(add, 12000, good), "+12.0K");
  EXPECT_TRUE(good);
  GatesGate div;
  div.Op = GatesGateOp::Divide;
  div.Value = 2;
  EXPECT_EQ(GatesTexts::GateTaken(div, -10, good), "\xC3\xB7" "2");
  EXPECT_FALSE(good);
  EXPECT_EQ(GatesTexts::RockHp(12), "12");
  // Rounded up, as with the boss, so a part of a point still counts.
  EXPECT_EQ(GatesTexts::RockHp(12.01), "13");
}

TEST(GatesFeedbackTest, RingsAndPopupsOverTheirLives) {
  EXPECT_EQ(GatesRingCurve::Life(0.01f), 0.05f);  // a ring of life 0.01 lasts 0.05 s
  EXPECT_EQ(GatesRingCurve::Life(0.35f), 0.35f);
  // The share of life is eased as 1 - (1 - f)^2 and held at 0 from below. At 0.5 that is 0.75, so
  // the diameter is 2 + 0.75 * 8 = 8.
  EXPECT_FLOAT_EQ(GatesRingCurve::Diameter(0, 2, 10), 2);
  EXPECT_FLOAT_EQ(GatesRingCurve::Diameter(0.5f, 2, 10), 8);  // eased out: 75 % at half life
  EXPECT_FLOAT_EQ(GatesRingCurve::Diameter(-1, 2, 10), 2);
  // A popup of life 1: full size 1.35 at 0.15 s, back to 1 at 0.3 s, 0.85 at its end; fading
  // from 0.6 s; risen 75 % at 0.5 s.
  struct Case {
    float f, scale, alpha, rise;
  } cases[] = {{0, 0.4f, 1, 0}, {0.15f, 1.35f, 1, 0.2775f}, {0.3f, 1, 1, 0.51f}, {0.5f, 0.9571429f, 1, 0.75f},
               {0.6f, 0.9357143f, 1, 0.84f}, {0.8f, 0.8928571f, 0.5f, 0.96f}, {1, 0.85f, 0, 1}};
  // Worked for f = 0.8: the scale falls evenly from 1 at 0.3 to 0.85 at 1, giving 1 - 0.15 * 0.5 /
  // 0.7 = 0.893. Alpha is 0.2 / 0.4 = 0.5, and the rise is 1 - 0.2^2 = 0.96.
  for (const Case& c : cases) {
    EXPECT_NEAR(GatesPopupCurve::Scale(c.f), c.scale, 1e-5f) << c.f;
    EXPECT_NEAR(GatesPopupCurve::Alpha(c.f), c.alpha, 1e-5f) << c.f;
    EXPECT_NEAR(GatesPopupCurve::Rise(c.f), c.rise, 1e-5f) << c.f;
  }
}

TEST(GatesFeedbackTest, SoundGate) {
  GatesSoundGate gate;
  struct Case {
    int id;
    float interval, now;
    bool plays;
  } cases[] = {
      {1, 0.04f, 10.00f, true},   {1, 0.04f, 10.03f, false},  // two pickups 0.03 s apart: one sound
      {1, 0.04f, 10.05f, true},   {101, 0.07f, 10.05f, true},  // another weapon kind in the same frame plays
      {102, 0.07f, 10.05f, true}, {101, 0.07f, 10.10f, false}, {101, 0.07f, 10.121f, true},
  };
  // One gate serves all cases, so their order matters. Each id keeps its own time, and a refused
  // sound does not restart the wait: id 101 plays at 10.05, is refused at 10.10, and plays at
  // 10.121, 0.071 s after the first but just 0.021 s after the refusal.
  for (const Case& c : cases) EXPECT_EQ(gate.Ready(c.id, c.interval, c.now), c.plays) << c.id << " at " << c.now;
}

}  // namespace
}  // namespace orv::gates

// The director's charge-and-pick cycle, stepped headless at a fixed rate.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "creatives/director.h"
#include "engine/core/time.h"

namespace orv::creatives {
namespace {

// The game step, 1/30 s. Tests give times in seconds and Clip turns them into whole steps of this
// length, so 1 s is 30 steps.
constexpr float kStep = 1 / 30.0f;

// Splices `extra` in just before the closing brace, so it must be empty or begin with a comma. A
// test may name a key again to override the base: a second "Charge" with SecondsToFull 0 takes the
// place of the 1 s given here. Weapons A, B and C have a fire rate of 0 and serve as cards to
// pick, while Gun is the one that shoots.
CreativeConfig Read(const std::string& extra) {
  const std::string text = R"({
    "Field": {"Style": 5, "Width": 20, "Height": 20, "CellSize": 0.5, "CenterOffset": [0, 14]},
    "Weapons": {"A": {"DisplayName": "A", "FireRate": 0}, "B": {"DisplayName": "B", "FireRate": 0},
                "C": {"DisplayName": "C", "FireRate": 0}, "Gun": {"DisplayName": "Gun", "FireRate": 12}},
    "Charge": {"Mode": 0, "SecondsToFull": 1},
    "Gates": [{"Position": [0, 2]}, {"Position": [0, 4]}, {"Position": [0, 6]}])" +
                           extra + "}";
  CreativeReadResult r = ReadCreative(text);
  EXPECT_TRUE(r.config) << r.error;
  // EXPECT_TRUE records a failure but does not stop the test, so a default config is handed back
  // instead of dereferencing an empty one.
  return r.config ? *r.config : CreativeConfig{};
}

// Owns a built director and steps it. The time scale is global and the director sets it to 0 while
// cards show, so it is put back to 1 at both ends; otherwise a test that ends with the panel open
// would leave the next one frozen. Two clips alive in the same test share that scale.
struct Clip {
  CreativeDirector d;
  explicit Clip(CreativeConfig c, bool finger = true) : d(std::move(c)) {
    Time::setTimeScale(1);
    // Must come before Build, which decides whether there is a finger to make.
    d.with_finger = finger;
    d.Build();
  }
  ~Clip() { Time::setTimeScale(1); }
  // Rounds to the nearest whole step: 0.9 s gives 27 steps, and Seconds(kStep) gives exactly one.
  void Seconds(float s) {
    for (int i = 0, n = static_cast<int>(s / kStep + 0.5f); i < n; ++i) {
      // Read again on each step because a Tick may open or close the panel. While frozen dt is 0,
      // and the finger and the pick timer still advance on the unscaled kStep passed beside it.
      const float dt = kStep * Time::timeScale();
      d.Tick(dt, kStep);
      d.LateTick(dt, kStep);
    }
  }
  // Runs until the cards show; false after `limit` seconds.
  bool UntilPanel(float limit = 10) {
    for (float t = 0; t < limit; t += kStep) {
      if (d.Panel()->IsOpen()) return true;
      Seconds(kStep);
    }
    // The loop looks before it steps, so a panel opened by the last step is seen here.
    return d.Panel()->IsOpen();
  }
  std::vector<std::string> CardNames() const {
    std::vector<std::string> out;
    // A card without a weapon is listed as "-", which keeps the names lined up with the card
    // indices.
    for (const WeaponCard& c : d.Panel()->Cards()) out.push_back(c.weapon ? c.weapon->DisplayName : "-");
    return out;
  }
  std::vector<bool> GatesShown() const {
    std::vector<bool> out;
    for (const Gate& g : d.Gates()) out.push_back(g.active);
    return out;
  }
};

// Starts with a comma so that it can go straight to Read, and leaves the object open so that a
// test can append more keys. It has a single progression step, so picks after the first come from
// the pool.
const char* kProgression = R"(,
    "StartWeapon": "A",
    "Progression": [{"Weapon": "B", "SlotMode": 2}],
    "PlaceholderWeapons": ["A", "C"],
    "WeaponPool": ["A", "B", "C"],
    "Demo": {"AutoPlay": true, "AutoPickDelay": 1.3})";

TEST(DirectorCycle, TheHintFingerPicksTheCorrectCard) {
  Clip clip(Read(kProgression));
  clip.Seconds(0.9f);
  EXPECT_FALSE(clip.d.Panel()->IsOpen());
  // The bar needs 1 s, or 30 steps. 27 have run and the panel was still closed, so 0.3 s more is
  // enough to reach it.
  ASSERT_TRUE(clip.UntilPanel(0.3f));
  EXPECT_EQ(Time::timeScale(), 0);
  EXPECT_EQ(clip.d.Panel()->Count(), 3);
  const std::string correct = clip.CardNames()[clip.d.CorrectIndex()];
  EXPECT_EQ(correct, "B");
  EXPECT_TRUE(clip.d.Finger()->Playing());
  // Start delay, two wrong cards (move and hover), then the move, hover and press on the right one.
  clip.Seconds(0.5f + 2 * (0.35f + 0.35f * 0.55f) + 0.35f + 0.35f * 0.6f + 0.18f - 0.1f);
  // The sum above is 2.225 s, run as 67 steps. That is well past the AutoPickDelay of 1.3 s, so
  // this also shows that the timer does not pick while the finger is at work.
  EXPECT_TRUE(clip.d.Panel()->IsOpen());
  {
    // Pressing, the finger (at its largest, the hover's scale) leaves the card's name to read.
    const PickHintFinger& f = *clip.d.Finger();
    const Vec2 card = clip.d.Panel()->CardPosition(clip.d.CorrectIndex());
    // The finger is measured at its hover scale, its largest, so the check holds at the smaller
    // press scale too.
    const float reach = PickHintFinger::kReach * f.hover_scale;
    const float name_top = card.y + WeaponPickPanel::kNameY + WeaponPickPanel::kNameBoxHeight / 2;
    EXPECT_GE(f.Position().y - reach, name_top) << "the finger at " << f.Position().y << " covers the name";
    EXPECT_LE(std::abs(f.Position().x - card.x) + reach, WeaponPickPanel::kCardWidth / 2 + 1) << "it taps on the card";
  }
  // Six more steps make 73, about 2.43 s, which passes the end of the press at 2.325 s.
  clip.Seconds(0.2f);
  EXPECT_FALSE(clip.d.Panel()->IsOpen());
  EXPECT_FALSE(clip.d.Finger()->Visible());
  EXPECT_EQ(Time::timeScale(), 1);
  // The start weapon A plus the picked B: SlotMode 2 adds a weapon and leaves the first in its
  // slot.
  ASSERT_EQ(clip.d.Player()->WeaponCount(), 2);
  EXPECT_EQ(clip.d.Player()->Weapons()[1]->Config()->DisplayName, "B");
  EXPECT_EQ(clip.d.PickStep(), 1);
  EXPECT_EQ(clip.GatesShown(), (std::vector<bool>{true, true, false}));
  EXPECT_FALSE(clip.d.Bar()->IsFull());
}

TEST(DirectorCycle, WithoutAFingerTheTimerPicks) {
  Clip clip(Read(kProgression), false);
  ASSERT_TRUE(clip.UntilPanel());
  // 36 steps, short of the 39 that make up the 1.3 s delay. The next 0.2 s brings it to 42.
  clip.Seconds(1.2f);
  EXPECT_TRUE(clip.d.Panel()->IsOpen());
  clip.Seconds(0.2f);
  EXPECT_FALSE(clip.d.Panel()->IsOpen());
  EXPECT_EQ(clip.d.Player()->Weapons().back()->Config()->DisplayName, "B");
  EXPECT_EQ(Time::timeScale(), 1);
}

TEST(DirectorCycle, GatesShowOneByOneAndAllOpenShowsThemAtOnce) {
  Clip clip(Read(kProgression), false);
  EXPECT_EQ(clip.GatesShown(), (std::vector<bool>{true, false, false}));
  std::vector<std::vector<bool>> seen;
  for (int pick = 0; pick < 3; ++pick) {
    ASSERT_TRUE(clip.UntilPanel());
    // 1.4 s outlasts the 1.3 s delay by about three steps, so the pick is made and the next charge
    // has barely begun.
    clip.Seconds(1.4f);
    seen.push_back(clip.GatesShown());
  }
  // The first gate shows from the start, so two picks bring out the other two and the third pick
  // has no gate left to add.
  EXPECT_EQ(seen, (std::vector<std::vector<bool>>{{true, true, false}, {true, true, true}, {true, true, true}}));
  EXPECT_EQ(clip.d.Player()->WeaponCount(), 4);  // the start weapon and three stacked picks

  Clip open(Read(std::string(kProgression) + R"(, "GateMode": 1)"), false);
  EXPECT_EQ(open.GatesShown(), (std::vector<bool>{true, true, true}));
  ASSERT_TRUE(open.UntilPanel());
  open.Seconds(1.4f);
  // With all gates open from the start, a pick does not move the index on.
  EXPECT_EQ(open.d.GateIndex(), 0);
}

TEST(DirectorCycle, ProgressionPanelsHoldTheStepAndItsDecoys) {
  struct Case {
    int choices;
    std::size_t cards;
  };
  // One card is the step's weapon and the rest are decoys. Asking for 5 still shows 3: B with the
  // placeholders A and C.
  for (const Case c : {Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{5, 3}}) {
    Clip clip(Read(std::string(kProgression) + R"(, "Picks": {"ChoicesPerPanel": )" + std::to_string(c.choices) + "}"));
    ASSERT_TRUE(clip.UntilPanel());
    EXPECT_EQ(clip.CardNames().size(), c.cards) << c.choices;
    EXPECT_EQ(clip.CardNames()[clip.d.CorrectIndex()], "B");
  }
}

TEST(DirectorCycle, AStepWithoutAWeaponIsSkippedAndADecoyConsumesItsStep) {
  Clip clip(Read(R"(,
    "Progression": [{"Weapon": ""}, {"Weapon": "B", "SlotMode": 0, "Slot": 0}, {"Weapon": "C"}],
    "PlaceholderWeapons": ["A"], "Picks": {"ChoicesPerPanel": 2})"));
  ASSERT_TRUE(clip.UntilPanel());
  // The step with the empty weapon name was passed over when the panel opened, so the panel is
  // showing step 1.
  EXPECT_EQ(clip.d.PickStep(), 1);
  // With two cards at indices 0 and 1, this is the index of the other one.
  const int decoy = 1 - clip.d.CorrectIndex();
  EXPECT_EQ(clip.CardNames()[decoy], "A");
  clip.d.Panel()->PickIndex(decoy);
  EXPECT_EQ(clip.d.PickStep(), 2);
  ASSERT_EQ(clip.d.Player()->WeaponCount(), 1);  // appended to an empty ship
  EXPECT_EQ(clip.d.Player()->Weapons()[0]->Config()->DisplayName, "A");
  clip.d.Panel()->PickIndex(0);  // the panel is closed: nothing
  EXPECT_EQ(clip.d.PickStep(), 2);
}

TEST(DirectorCycle, SequentialPoolPanelsRotate) {
  Clip clip(Read(R"(, "WeaponPool": ["A", "B", "C"],
    "Picks": {"ChoicesPerPanel": 2, "RandomChoices": false, "Result": 1}, "Demo": {"RandomAutoPick": false})"));
  std::vector<std::vector<std::string>> panels;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(clip.UntilPanel());
    panels.push_back(clip.CardNames());
    clip.d.Panel()->PickIndex(0);
  }
  // Each panel takes up where the last one ended, wrapping round the pool of three: entries 0 and
  // 1, then 2 and 0, then 1 and 2.
  EXPECT_EQ(panels, (std::vector<std::vector<std::string>>{{"A", "B"}, {"C", "A"}, {"B", "C"}}));
  // Replace: every pool pick lands in slot 0.
  ASSERT_EQ(clip.d.Player()->WeaponCount(), 1);
  // The first cards were A, C and B in turn, each replacing the one before, so B is left.
  EXPECT_EQ(clip.d.Player()->Weapons()[0]->Config()->DisplayName, "B");
}

TEST(DirectorCycle, APoolSmallerThanThePanelShowsWhatItHas) {
  Clip clip(Read(R"(, "WeaponPool": ["A", "B"], "Picks": {"ChoicesPerPanel": 3})"));
  ASSERT_TRUE(clip.UntilPanel());
  EXPECT_EQ(clip.d.Panel()->Count(), 2);
}

TEST(DirectorCycle, WithoutOptionsAFullBarStartsAgain) {
  Clip clip(Read(""));
  EXPECT_EQ(clip.d.Player()->WeaponCount(), 0);
  clip.Seconds(1.5f);
  EXPECT_FALSE(clip.d.Panel()->IsOpen());
  EXPECT_EQ(Time::timeScale(), 1);
  // The bar fills at 1 s and starts from zero, so at 1.5 s it stands near 0.5. A bar that stayed
  // full would read 1.
  EXPECT_LT(clip.d.Bar()->Value(), 0.6f);
}

TEST(DirectorCharge, HitsFillTheBarAndZeroCountsAsOne) {
  // The field is 20 cells of 0.5 centred at y 14, so its lower edge is at 14 - 5 = 9, just above a
  // ship at 8. The gun breaks a cell early on, and with HitsToFull 0 read as 1 that is enough to
  // fill the bar.
  Clip clip(Read(R"(, "StartWeapon": "Gun", "WeaponPool": ["A"],
    "Charge": {"Mode": 1, "HitsToFull": 0}, "Player": {"StartPos": [0, 8]})"));
  ASSERT_TRUE(clip.UntilPanel(3));
  EXPECT_GE(clip.d.Field()->TotalDestroyed(), 1);
  // Zero seconds means no charging at all, not an instantly full bar: after 90 steps the value is
  // still 0.
  Clip never(Read(R"(, "WeaponPool": ["A"], "Charge": {"Mode": 0, "SecondsToFull": 0})"));
  never.Seconds(3);
  EXPECT_FALSE(never.d.Panel()->IsOpen());
  EXPECT_EQ(never.d.Bar()->Value(), 0);
}

TEST(DirectorBuild, StartWeaponFallsBackToTheClampedPoolEntry) {
  struct Case {
    int index;
    const char* weapon;
  };
  // Indices are clamped to 0..2, so -5 gives the first entry and 10 the last.
  for (const Case c : {Case{-5, "A"}, Case{10, "C"}, Case{1, "B"}}) {
    Clip clip(Read(R"(, "WeaponPool": ["A", "B", "C"], "StartingWeaponIndex": )" + std::to_string(c.index)));
    ASSERT_EQ(clip.d.Player()->WeaponCount(), 1);
    EXPECT_EQ(clip.d.Player()->Weapons()[0]->Config()->DisplayName, c.weapon);
  }
}

TEST(DirectorBuild, OverridesMakeACopyOnlyWhenTheyChangeSomething) {
  Clip shared(Read(R"(, "StartWeapon": "A", "StartWeaponOverrides": {"Enabled": true})"));
  EXPECT_EQ(shared.d.Clones(), 0u);
  // Compares pointers: with no Ov flag set, the ship uses the very object held in the director's
  // config.
  EXPECT_EQ(shared.d.Player()->Weapons()[0]->Config(), shared.d.Config().FindWeapon("A"));
  Clip copied(Read(R"(, "StartWeapon": "A", "StartWeaponOverrides": {"Enabled": true, "OvFireRate": true, "FireRate": 7})"));
  EXPECT_EQ(copied.d.Clones(), 1u);
  EXPECT_EQ(copied.d.Player()->Weapons()[0]->Config()->FireRate, 7);
  EXPECT_EQ(copied.d.Config().FindWeapon("A")->FireRate, 0);  // the authored weapon is untouched
}

TEST(DirectorBuild, AStartKeyCreativeHoldsStillUntilStarted) {
  Clip clip(Read(R"(, "StartOnKey": true, "StartWeapon": "Gun", "Player": {"StartPos": [0, 8]},
    "Field": {"Style": 5, "Width": 20, "Height": 20, "CellSize": 0.5, "CenterOffset": [0, 14], "ScrollSpeed": [0, -1]})"));
  const Vec2 origin = clip.d.Grid()->Origin();
  // Longer than the 1 s charge, so the zero bar below shows that charging waits for the key along
  // with firing and scrolling.
  clip.Seconds(1.5f);
  EXPECT_EQ(clip.d.Field()->TotalDestroyed(), 0);
  EXPECT_EQ(clip.d.Grid()->Origin(), origin);
  EXPECT_EQ(clip.d.Bar()->Value(), 0);
  // The third argument holds the restart key, then the start key. One step with the key down is
  // enough, as the steps after it pass no input.
  clip.d.Tick(kStep, kStep, {false, true});
  clip.Seconds(1);
  EXPECT_GT(clip.d.Field()->TotalDestroyed(), 0);
  EXPECT_LT(clip.d.Grid()->Origin().y, origin.y);
}

TEST(DirectorRestart, TearsEverythingDownAndStartsOver) {
  Clip clip(Read(std::string(kProgression) + R"(, "StartWeapon": "Gun", "Player": {"StartPos": [0, 8]},
    "StartWeaponOverrides": {"Enabled": true, "OvDamage": true})"));
  ASSERT_TRUE(clip.UntilPanel());
  // Shots may be in flight or may already have broken cells, so the sum proves that the gun fired
  // in either case.
  ASSERT_GT(clip.d.Effects().projectiles.Live() + clip.d.Field()->TotalDestroyed(), 0);
  clip.d.Tick(0, kStep, {true, false});  // the restart key while the cards show
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_EQ(clip.d.PickStep(), 0);
  EXPECT_EQ(clip.GatesShown(), (std::vector<bool>{true, false, false}));
  EXPECT_FALSE(clip.d.Panel()->IsOpen());
  EXPECT_EQ(clip.d.Field()->TotalDestroyed(), 0);
  EXPECT_TRUE(clip.d.Effects().Empty());
  for (int i = 0; i < 5; ++i) clip.d.Restart();
  // The key and the loop make six restarts. Each list must still hold one entry, since a rebuild
  // that kept the old one would leave more.
  EXPECT_EQ(clip.d.Bar()->full.size(), 1u);
  EXPECT_EQ(clip.d.Panel()->picked.size(), 1u);
  // Rebuilt, it runs the same cycle again.
  ASSERT_TRUE(clip.UntilPanel());
  EXPECT_EQ(clip.CardNames()[clip.d.CorrectIndex()], "B");

  // The cards are open again here and the time scale is 0, so Teardown itself has to set it back
  // to 1.
  clip.d.Teardown();
  EXPECT_FALSE(clip.d.Built());
  EXPECT_EQ(clip.d.Field(), nullptr);
  EXPECT_EQ(clip.d.Player(), nullptr);
  EXPECT_EQ(clip.d.Panel(), nullptr);
  EXPECT_EQ(clip.d.Finger(), nullptr);
  EXPECT_TRUE(clip.d.Gates().empty());
  EXPECT_EQ(clip.d.Clones(), 0u);
  EXPECT_TRUE(clip.d.Effects().Empty());
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_EQ(clip.d.Camera().position.y, 0);  // back home
}

}  // namespace
}  // namespace orv::creatives

namespace orv::creatives {
namespace {

TEST(DirectorBuild, SparkOverridesChangeTheBurstOnlyWhenEnabled) {
  struct Case {
    const char* spark;
    int burst;
  };
  // The plain burst is 10. A multiplier of 2.5 gives 25, a multiplier of 0 is held at one spark,
  // and the 3 is ignored while Enabled is false.
  for (const Case c : {Case{R"({"Enabled": false, "OvAmount": true, "AmountMultiplier": 3})", 10},
                       Case{R"({"Enabled": true, "OvAmount": true, "AmountMultiplier": 2.5})", 25},
                       Case{R"({"Enabled": true, "OvAmount": true, "AmountMultiplier": 0})", 1},
                       Case{R"({"Enabled": true})", 10}}) {
    Clip clip(Read(std::string(R"(, "StartWeapon": "Gun", "Player": {"StartPos": [0, 8]}, "Spark": )") + c.spark));
    // Steps for at most 2 s and stops at the first burst, so the count is read as soon as it
    // exists.
    for (int i = 0; i < 60 && clip.d.Effects().sparks.empty(); ++i) clip.Seconds(kStep);
    ASSERT_FALSE(clip.d.Effects().sparks.empty()) << c.spark;
    EXPECT_EQ(clip.d.Effects().sparks[0].count, c.burst) << c.spark;
  }
}

TEST(DirectorCamera, FollowsTheShipAtItsRateEvenWhileFrozen) {
  Clip clip(Read(R"(, "CameraPosition": [1, 2], "CameraFollowYOffset": 4, "CameraFollowLerp": 6,
    "Player": {"StartPos": [0, 10]})"));
  EXPECT_EQ(clip.d.Camera().position.x, 1);
  clip.d.LateTick(kStep, kStep);  // closes 6 / 30 of the gap to 14
  // From 2 towards 10 + 4 = 14, a fifth of the gap of 12 is 2.4, which puts the camera at 4.4.
  EXPECT_NEAR(clip.d.Camera().position.y, 2 + (14 - 2) * 0.2f, 1e-4);
  Time::setTimeScale(0);
  clip.d.LateTick(0, kStep);  // frozen game, the camera still follows on unscaled time
  EXPECT_GT(clip.d.Camera().position.y, 4.4f);
  Time::setTimeScale(1);
}

}  // namespace
}  // namespace orv::creatives

namespace orv::creatives {
namespace {

// The runtime templates decide what the build makes: a muzzle-less turret aiming at the nearest
// cell, two-way gates, a smaller spark burst, no finger; a rebuild makes the same again and a
// teardown leaves none of it.
TEST(DirectorTemplates, TheTemplatesShapeTheSceneAndRestartsLeaveNothingBehind) {
  CreativeRuntimeAssets a;
  ShooterTemplate& turret = a.Shooters["Turret"];
  turret.Muzzles.clear();
  turret.Aim = AimMode::NearestCell;
  a.Gates["TwoWay"].ForwardOnly = false;
  a.Sparks["Shards"].Burst = 3;
  a.UI.Finger = false;
  CreativeConfig c = Read(std::string(kProgression) +
                          R"(, "StartWeapon": "Gun", "PlayerTemplate": "Turret", "GateTemplate": "TwoWay",
                               "SparkPrefab": "Shards", "Player": {"StartPos": [0, 8]})");
  // The config refers to templates by name, and an empty message means that they were all found.
  // Checked first, so that a misspelt name fails here and not as an odd scene later.
  ASSERT_EQ(CheckTemplates(c, a), "");
  CreativeDirector d(c, a);
  // This test drives the director without a Clip, so it sets the global scale by hand.
  Time::setTimeScale(1);
  for (int round = 0; round < 3; ++round) {
    d.Build();
    ASSERT_NE(d.Player(), nullptr);
    EXPECT_EQ(d.Player()->MuzzleCount(), 0);
    EXPECT_EQ(d.Finger(), nullptr);
    ASSERT_EQ(d.Gates().size(), 3u);
    for (const Gate& g : d.Gates()) EXPECT_FALSE(g.forward_only);
    // The gun fires from the turret's centre at the field above it, breaking cells that throw 3 sparks.
    for (int i = 0; i < 30; ++i) {
      // The bar takes 1 s to fill, so the game may freeze around the last of these 30 steps.
      const float dt = kStep * Time::timeScale();
      d.Tick(dt, kStep);
      d.LateTick(dt, kStep);
    }
    EXPECT_GT(d.Field()->TotalDestroyed(), 0);
    ASSERT_FALSE(d.Effects().sparks.empty());
    for (const SparkBurst& b : d.Effects().sparks) EXPECT_EQ(b.count, 3);
    d.Teardown();
    EXPECT_EQ(d.Player(), nullptr);
    EXPECT_EQ(d.Field(), nullptr);
    EXPECT_TRUE(d.Gates().empty());
    EXPECT_TRUE(d.Effects().Empty());
    EXPECT_EQ(Time::timeScale(), 1);
  }
}

TEST(DirectorTemplates, AShipWithoutABarNeverFreezes) {
  CreativeRuntimeAssets a;
  a.Shooters["Drone"].Bar = false;
  // The config names no PlayerTemplate, so the choice of ship comes from the assets.
  a.Player = "Drone";
  CreativeDirector d(Read(std::string(kProgression) + R"(, "StartWeapon": "Gun", "Player": {"StartPos": [0, 8]})"), a);
  Time::setTimeScale(1);
  d.Build();
  EXPECT_EQ(d.Bar(), nullptr);
  // 150 steps are 5 s, five times what a bar would need to fill and open the cards.
  for (int i = 0; i < 150; ++i) {
    d.Tick(kStep * Time::timeScale(), kStep);
    d.LateTick(kStep * Time::timeScale(), kStep);
  }
  EXPECT_FALSE(d.Panel()->IsOpen());
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_GT(d.Field()->TotalDestroyed(), 0) << "it fires all the same";
}

}  // namespace
}  // namespace orv::creatives

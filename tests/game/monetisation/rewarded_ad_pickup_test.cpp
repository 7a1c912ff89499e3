// The flying pickup's life: arming after the delay and every cooldown, spawns refused near the
// screen's edges or under a covered screen, the flight's phases and where it settles behind a
// still ship, the exit past the rectangle, and the reward a tap rolls.
#include <gtest/gtest.h>

#include <optional>

#include "../state/state_fixture.h"
#include "game/events/asteroid/asteroid_ads.h"
#include "game/events/solar/solar_ads.h"
#include "game/monetisation/rewarded_ad_pickup.h"

namespace orv {
namespace {

using monetisation::OfferChannel;
using monetisation::OfferRewardKind;
using monetisation::RewardedAdOfferConfig;
using monetisation::RewardedAdPickup;
using Phase = RewardedAdPickup::Phase;

constexpr Vec2 kScreen{720, 1280};
// A positive z places the point in front of the camera; a row below uses z = -1 to stand behind
// it.
constexpr Vec3 kMiddle{360, 640, 10};

// The services read these members through the fixture's pointer, so a test changes the game under
// a running pickup by setting a member between frames. A pickup must not outlive the fixture it
// came from.
class PickupTest : public test::StateTest {
 protected:
  // Init takes the fixture's current time, so a pickup made late in a test still waits its full
  // initial delay.
  std::unique_ptr<RewardedAdPickup> Make(RewardedAdOfferConfig cfg = {}, OfferChannel ch = OfferChannel::Main) {
    RewardedAdPickup::Services s;
    s.playable = [this] { return playable; };
    s.main_screen_covered = [this] { return covered; };
    s.popups_busy = [this] { return popups; };
    s.daily_remaining = [this] {
      // Counts the reads, so a test can tell when the pickup asked and not just what it was told.
      ++daily_reads;
      return remaining;
    };
    s.random01 = [this] { return draw; };
    s.cell_layout = [](int x, int y) { return std::optional<Vec2>(Vec2{float(x), float(y)}); };
    s.ship_world = [this] { return std::optional<Vec3>(ship); };
    s.world_layout = [](Vec3 w) { return std::optional<Vec2>(Vec2{w.x, w.y}); };
    s.cell_size = [] { return 10.0f; };
    auto p = std::make_unique<RewardedAdPickup>(s, cfg, ch);
    p->Init(now);
    return p;
  }
  // Steps frames of 1/60 s on both clocks.
  void Run(RewardedAdPickup& p, double seconds) {
    // Adding 0.5 rounds to the nearest frame: 0.35 s gives 21 frames, and a product that lands
    // just under a whole number does not lose one.
    const int n = static_cast<int>(seconds * 60 + 0.5);
    for (int i = 0; i < n; ++i) {
      now += 1.0 / 60;
      p.Frame(now, 1.0f / 60);
    }
  }
  // Runs three frames past the delay but asserts nothing, so it also serves the tests where the
  // pickup must stay unarmed.
  void Arm(RewardedAdPickup& p) { Run(p, p.Config().InitialDelay + 0.05); }
  // The edge and depth checks look at screen, while at is the layout position the flight starts
  // from. The cell index is at cut to integers, which the fixture's cell_layout turns back into
  // the same point.
  bool Spawn(RewardedAdPickup& p, Vec3 screen = kMiddle, Vec2 at = {100, 0}) {
    return p.OnCellDestroyed(static_cast<int>(at.x), static_cast<int>(at.y), screen, kScreen, at);
  }

  double now = 1000;
  bool playable = true, covered = false, popups = false;
  std::int32_t remaining = 50;
  int daily_reads = 0;
  // One value answers every random call, so it settles the spawn chance, the exit side and the
  // reward kind alike. A test that needs a certain side or kind must pick a draw that lets the
  // spawn through as well.
  double draw = 0.25;
  Vec3 ship{0, 0, 0};
};

TEST_F(PickupTest, ArmsAfterTheInitialDelayWhilePlayableWithClaimsLeft) {
  auto p = Make();
  Run(*p, 89.9);
  EXPECT_FALSE(p->armed());
  EXPECT_EQ(daily_reads, 0) << "the daily count is read only once an offer is due";
  Run(*p, 0.2);
  EXPECT_TRUE(p->armed()) << "90 s after initialisation";
  EXPECT_EQ(daily_reads, 1);
  Run(*p, 5);
  EXPECT_EQ(daily_reads, 1) << "an armed pickup reads it no more";

  struct Case {
    const char* name;
    bool playable;
    std::int32_t remaining;
  };
  for (const Case& c : {Case{"paused game", false, 50}, Case{"daily limit reached", true, 0}}) {
    SCOPED_TRACE(c.name);
    playable = c.playable;
    remaining = c.remaining;
    // A fresh pickup for each case, since one that had armed would not show whether the condition
    // holds it back.
    auto q = Make();
    Arm(*q);
    EXPECT_FALSE(q->armed());
  }
}

TEST_F(PickupTest, SpawnNeedsAFreeScreenAndACellAwayFromTheEdges) {
  auto p = Make();
  Arm(*p);
  struct Case {
    const char* name;
    Vec3 screen;
    bool covered, popups;
    double draw;
    bool spawns;
  };
  // Each refused row breaks one condition and keeps the rest good. The margin is 40 px inclusive:
  // 39 is refused, 681 is 39 px short of 720, and 40 passes. The spawning row must stay last,
  // because all rows share one pickup and a spawn uses up its arming.
  const Case cases[] = {
      {"left edge", {39, 640, 10}, false, false, 0.1, false},
      {"bottom edge", {360, 39, 10}, false, false, 0.1, false},
      {"right edge", {681, 640, 10}, false, false, 0.1, false},
      {"behind the camera", {360, 640, -1}, false, false, 0.1, false},
      {"a tab page covers it", kMiddle, true, false, 0.1, false},
      {"a popup is open", kMiddle, false, true, 0.1, false},
      {"the draw above the chance", kMiddle, false, false, 0.6, false},
      {"40 px in", {40, 40, 10}, false, false, 0.1, true},
  };
  RewardedAdOfferConfig half;
  // With a chance of 0.5 the draw of 0.1 passes, so the refusals at that draw come from the place
  // or the screen, and 0.6 fails on the chance alone.
  half.SpawnChancePerBreak = 0.5f;
  p = Make(half);
  Arm(*p);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    covered = c.covered;
    popups = c.popups;
    draw = c.draw;
    EXPECT_EQ(Spawn(*p, c.screen), c.spawns);
    EXPECT_EQ(p->armed(), !c.spawns) << "a refused spawn stays armed";
  }
  EXPECT_TRUE(p->active());
  EXPECT_FLOAT_EQ(p->scale(), 0) << "scales in from nothing";
}

TEST_F(PickupTest, UntappedFlightFollowsThenLeavesAndArmsAMinuteLater) {
  auto p = Make();
  Arm(*p);
  ASSERT_TRUE(Spawn(*p));
  // The runs add up to 0.35, 1.55, 8.55, 9.55 and 11.6 s after the spawn, and each check falls
  // just inside the phase it names. A change to a phase's length moves all the later ones.
  Run(*p, 0.35);
  EXPECT_NEAR(p->scale(), 1, 1e-3) << "the scale-in settles at 1";
  Run(*p, 1.2);
  EXPECT_EQ(p->phase(), Phase::Follow);
  // A still ship: the pickup settles 150 units behind it, away from where it began to follow.
  Run(*p, 7);
  // The flight began at (100, 0) with the ship at the origin, so away from the ship is +x and 150
  // units give (150, 0).
  EXPECT_NEAR(p->position().x, 150, 1);
  EXPECT_NEAR(p->position().y, 0, 1);
  EXPECT_NEAR(p->scale(), 1.7f, 1e-3);
  Run(*p, 1);
  ASSERT_EQ(p->phase(), Phase::Exit);
  Run(*p, 2.05);
  EXPECT_FALSE(p->active());
  const double left_at = now;
  // The run ends a few frames after the pickup has gone, so left_at is slightly late and the
  // tolerance covers that.
  EXPECT_NEAR(p->next_offer_time(), left_at + 60, 0.15);
  Run(*p, 59.8);
  EXPECT_FALSE(p->armed());
  Run(*p, 0.3);
  EXPECT_TRUE(p->armed());
}

TEST_F(PickupTest, ExitFliesPastTheRectangleOnEitherSide) {
  for (double d : {0.25, 0.75}) {
    // Below 0.5 the pickup leaves to the left, otherwise to the right. The spawn sees the same
    // draw and has to accept 0.75 too.
    draw = d;
    auto p = Make();
    p->half_width = 400;
    Arm(*p);
    ASSERT_TRUE(Spawn(*p));
    // 11.4 s is shortly before the exit ends, so the pickup is still active and almost at its
    // target: 400 + 300 = 700, with 20 units left for the rest of the way.
    Run(*p, 1.5 + 8 + 1.9);
    ASSERT_EQ(p->phase(), Phase::Exit);
    EXPECT_NEAR(p->position().x, d < 0.5 ? -700 : 700, 20) << "300 units past half the rectangle";
  }
}

TEST_F(PickupTest, AStillShipNearTheSpawnIsTrailedStraightDown) {
  auto p = Make();
  Arm(*p);
  ASSERT_TRUE(Spawn(*p, kMiddle, {0, 0}));  // within 1 unit of the ship
  Run(*p, 1.5 + 6);
  EXPECT_NEAR(p->position().x, 0, 1);
  // A start on top of the ship gives no direction to trail in, so straight down stands in for it
  // and the pickup settles at (0, -150).
  EXPECT_NEAR(p->position().y, -150, 1);
}

TEST_F(PickupTest, TapRollsTheRewardAndTheCooldownWaitsForThePopups) {
  RewardedAdOfferConfig cfg;
  cfg.Cooldown = 0;
  auto p = Make(cfg);
  p->Income().Record(now, BigDouble(500));  // too long ago by the tap
  Arm(*p);
  ASSERT_TRUE(Spawn(*p));
  // Recorded after the spawn so that both entries fall in the 30 s before the tap: 60 + 40 = 100,
  // times 14 is 1400. The 500 from before arming is over 90 s old and drops out.
  p->Income().Record(now - 20, BigDouble(60));
  p->Income().Record(now, BigDouble(40));
  popups = true;  // the claim popup opens
  // The draw of 0.25 would roll gems on the main channel, so getting credits shows that the
  // unfinished tutorial overrides the weights.
  auto reward = p->Tap(now, /*skills_done=*/false);
  ASSERT_TRUE(reward);
  EXPECT_EQ(reward->Kind, OfferRewardKind::Credits) << "credits before the skills tutorial";
  EXPECT_EQ(reward->Credits, BigDouble(1400)) << "the last 30 s of income x 14";
  EXPECT_FALSE(p->Tap(now, false)) << "one tap";
  EXPECT_FALSE(p->active());
  // The popup is still open, so 30 s pass without the cooldown even starting.
  Run(*p, 30);
  EXPECT_TRUE(p->cooldown_pending());
  EXPECT_FALSE(p->armed());
  popups = false;
  // The first frame without a popup starts the cooldown, which is why the next offer is timed from
  // here and not from the tap.
  Run(*p, 1.0 / 60);
  const double closed_at = now;
  EXPECT_NEAR(p->next_offer_time(), closed_at + 1, 1e-6) << "a cooldown of 0 is still 1 s";
}

TEST_F(PickupTest, RolledRewardsByChannel) {
  struct Case {
    OfferChannel channel;
    bool skills_done;
    double draw;
    OfferRewardKind kind;
  };
  // The main rows have the tutorial done and so follow the weights. The event rows have it undone
  // and still pay their rolled kinds, gems included, because that rule belongs to the main
  // channel.
  const Case cases[] = {
      {OfferChannel::Main, true, 0.2, OfferRewardKind::Gems},
      {OfferChannel::Main, true, 0.4, OfferRewardKind::Credits},
      {events::solar::kOfferChannel, false, 0.2, events::solar::kOfferGems},
      {events::asteroid::kOfferChannel, false, 0.9, events::asteroid::kOfferCredits},
  };
  for (const Case& c : cases) {
    draw = c.draw;
    auto p = Make({}, c.channel);
    // Called directly, with no arming, spawn or tap before it.
    const auto r = p->ResolveReward(now, c.skills_done);
    EXPECT_EQ(r.Kind, c.kind) << static_cast<int>(c.channel) << " " << c.draw;
    if (r.Kind == OfferRewardKind::Gems) {
      EXPECT_TRUE(r.Gems >= 5 && r.Gems <= 12) << r.Gems;
    }
    if (r.Kind == events::solar::kOfferGems) {
      EXPECT_TRUE(r.Gems >= 10 && r.Gems <= 25) << r.Gems;
    }
  }
}

TEST_F(PickupTest, DismissHidesWithoutACooldown) {
  auto p = Make();
  Arm(*p);
  ASSERT_TRUE(Spawn(*p));
  const double before = p->next_offer_time();
  p->Dismiss();
  EXPECT_FALSE(p->active());
  EXPECT_FALSE(p->armed());
  // Compared exactly, since a dismissal must leave the time alone. That time has already passed,
  // so a single frame arms the pickup again.
  EXPECT_EQ(p->next_offer_time(), before);
  Run(*p, 1.0 / 60);
  EXPECT_TRUE(p->armed()) << "arms again as soon as the time allows";
}

}  // namespace
}  // namespace orv

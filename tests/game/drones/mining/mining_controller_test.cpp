// The controller over a fresh save: the first visit, the laser timer, the daily ad counts, taps
// and the three tools on hand-laid windows with their sounds, auto-mine, a stored record cut at
// any write, the mine-level milestones and what they report to analytics.
#include <gtest/gtest.h>

#include <map>

#include "engine/platform/prefs.h"
#include "game/drones/mining/drone_mining_sounds.h"
#include "tests/game/drones/mining/mining_fixture.h"
#include "tests/game/drones/recorded_analytics.h"

namespace orv::test {
namespace {

using drones::DroneMiningController;
using drones::DroneMiningEvents;
using drones::DroneMiningState;
using drones::DroneMiningToolType;
using drones::MiningCell;
using drones::SpaceOreType;

// Drives a real controller over a saved record and checks what it stores, signals and spends. A
// test usually prepares the record with Returning, opens a hand-drawn window with OpenOn, taps or
// starts auto-mine, and then ticks in 10 ms frames until the work is done. Settings, hooks and
// record values that opening must see are set before the controller opens. Reopening is played by
// assigning an empty controller, and dropping the save cache makes the next Data() call read the
// stored record again.
class MiningControllerTest : public MiningTest {
 protected:
  // A returning player: a world exists, full tools, the timer running from now.
  void Returning(int lasers = 30) {
    Data().Seed = 12345;
    Data().Laser = lasers;
    Data().DrillMissile = 5;
    Data().NovaBeam = 5;
    // Both stamps at the current time mean that opening earns no lasers and clears no ad counts,
    // so the amounts set here are the ones a test starts from.
    Data().LastLaserRegenTime = static_cast<std::int32_t>(now);
    Data().LastAdResetTime = static_cast<std::int32_t>(now);
  }
  // Opens on a hand-laid window with the ship at (ship_x, top row).
  void OpenOn(const std::vector<std::string>& window, int ship_x = 3) {
    Open(window);
    // The ship is placed after Open because Depth() asks the controller, which has no window until
    // Init has run.
    controller.Ship().SnapTo({ship_x, Depth()});
  }
  int Depth() const { return controller.GetCurrentDepth(); }
  // Window rows count from the current depth while grid cells use absolute depth, so row 0 is the
  // row the ship starts on.
  MiningCell At(int x, int row) const { return {x, Depth() + row}; }
  // Fills the window up to nine rows with solid rock, so a test draws just the rows it cares about
  // and knows what lies below them.
  static std::vector<std::string> Rock(std::vector<std::string> top) {
    while (top.size() < 9) top.push_back("#########");
    return top;
  }
};

TEST_F(MiningControllerTest, FirstVisitCreatesTheWorld) {
  // The fixture's random returns its lower bound. Without it the seed is unpredictable, so the
  // checks below test its range instead of a value.
  services.random = nullptr;
  Open();
  EXPECT_GE(Data().Seed, 1);
  EXPECT_LT(Data().Seed, 2147483647);
  EXPECT_EQ(Data().Laser, 30);
  EXPECT_EQ(Data().DrillMissile, 5);
  EXPECT_EQ(Data().NovaBeam, 5);
  EXPECT_EQ(Data().LastLaserRegenTime, now);
  EXPECT_EQ(controller.State(), DroneMiningState::Idle);
  EXPECT_TRUE(controller.Grid().IsWalkable(controller.Ship().GridPosition()));
  // The stored record already holds the new world.
  EXPECT_NE(Prefs().GetString("orvantis.dronemining").find("\"Seed\":"), std::string::npos);
}

// Regeneration pays whole 300-second steps and moves the stamp forward by the steps paid. After 17
// minutes, 1020 s give 3 lasers and leave 120 s on the stamp, so the next one is 180 s away. Once
// the count is full the stamp moves to now and the spare time is lost.
TEST_F(MiningControllerTest, LasersRegenerateOnTheServerClock) {
  struct Case {
    const char* name;
    int lasers;
    int elapsed_s;
    int expect_lasers;
    int expect_stamp_back;  // seconds the stamp stays behind now
    int expect_next;
  } cases[] = {
      {"17 min at 5-min steps", 10, 17 * 60, 13, 2 * 60, 180},
      {"less than a step", 10, 4 * 60, 10, 4 * 60, 60},
      {"capped at the maximum", 29, 60 * 60, 30, 0, 0},
      {"time spent full earns nothing", 30, 60 * 60, 30, 0, 0},
  };
  for (const Case& c : cases) {
    drones::DroneMiningSave::DropCache();
    Returning(c.lasers);
    Data().LastLaserRegenTime = static_cast<std::int32_t>(now - c.elapsed_s);
    int changes = 0;
    // Connected before Open because the lasers are granted while the controller opens. Several
    // lasers earned at once raise a single event.
    auto sub = DroneMiningEvents::LaserCountChanged().Connect([&](int) { ++changes; });
    controller = {};
    Open();
    EXPECT_EQ(Data().Laser, c.expect_lasers) << c.name;
    EXPECT_EQ(now - Data().LastLaserRegenTime, c.expect_stamp_back) << c.name;
    EXPECT_EQ(controller.GetSecondsUntilNextLaser(), c.expect_next) << c.name;
    EXPECT_EQ(changes, c.expect_lasers != c.lasers ? 1 : 0) << c.name;
    // The handler refers to this iteration's counter, so it has to go before the counter leaves
    // scope.
    sub.Disconnect();
  }
  // After spending at the cap, the next laser is a whole interval away.
  controller.AddToolCount(DroneMiningToolType::Laser, -1);
  // The last case left a full count with its stamp at now, so no part of the interval has passed
  // yet.
  EXPECT_EQ(controller.GetSecondsUntilNextLaser(), 300);
}

// The clock stands at 08:00 UTC. One hour back is still the same day, while nine hours back is
// 23:00 the day before and clears the count. A stamp a day ahead keeps it, so setting the clock
// back does not win new ads.
TEST_F(MiningControllerTest, DailyAdCountsClearOnALaterUtcDayOnly) {
  struct Case { const char* name; std::int64_t stamp; int expect; } cases[] = {
      {"same day", now - 3600, 4},
      {"the day before", now - 9 * 3600, 0},
      {"a clock that went back", now + 86400, 4},
  };
  for (const Case& c : cases) {
    drones::DroneMiningSave::DropCache();
    Returning();
    Data().LastAdResetTime = static_cast<std::int32_t>(c.stamp);
    Data().LaserAdDailyCount = 4;
    controller = {};
    Open();
    EXPECT_EQ(controller.GetAdDailyCount(DroneMiningToolType::Laser), c.expect) << c.name;
    EXPECT_EQ(controller.GetRemainingAdCount(DroneMiningToolType::Laser), 6 - c.expect) << c.name;
  }
  // A tool value outside the known ones gets a limit of zero, so no ads are granted for it.
  EXPECT_EQ(controller.GetDailyAdLimit(static_cast<DroneMiningToolType>(9)), 0);
}

TEST_F(MiningControllerTest, TimersKeepCountingPast2038AndOldStampsReadTheSame) {
  struct Case {
    const char* name;
    std::int64_t now;
  } cases[] = {
      {"2038-01-20 12:00 UTC", 2'147'601'600},
      {"2100-01-01 12:00 UTC", 4'102'488'000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture's clock service reads this member at each call, so changing it moves the time
    // for a controller that is already open.
    now = c.now;
    drones::DroneMiningSave::DropCache();
    Returning(10);
    // Returning narrows the stamps to 32 bits, which cannot hold these dates, so both are set
    // again here at full width.
    Data().LastLaserRegenTime = now - 17 * 60;
    Data().LastAdResetTime = now - 3600;
    Data().LaserAdDailyCount = 4;
    controller = {};
    Open();
    EXPECT_EQ(Data().Laser, 13);
    EXPECT_EQ(now - Data().LastLaserRegenTime, 2 * 60);
    EXPECT_EQ(controller.GetSecondsUntilNextLaser(), 180);
    EXPECT_EQ(controller.GetAdDailyCount(DroneMiningToolType::Laser), 4) << "the same UTC day keeps the count";
    // The stamps come back from the stored record as they were.
    const std::int64_t stamp = Data().LastLaserRegenTime;
    // Saving and then dropping the cache forces the next read to come from the stored text, which
    // shows that the 64-bit stamps survive it.
    drones::DroneMiningSave::ForceSave();
    drones::DroneMiningSave::DropCache();
    EXPECT_EQ(Data().LastLaserRegenTime, stamp);
    EXPECT_EQ(Data().LastAdResetTime, now - 3600);
    // The next UTC day clears the counts once, not at every check after it.
    now += 86400;
    // The check must move its stamp to the new day as well as clear the count. Otherwise the
    // second check an hour later would wipe the ad counted in between.
    controller.CheckAndResetDailyAdCounts();
    EXPECT_EQ(controller.GetAdDailyCount(DroneMiningToolType::Laser), 0);
    controller.IncrementAdDailyCount(DroneMiningToolType::Laser);
    now += 3600;
    controller.CheckAndResetDailyAdCounts();
    EXPECT_EQ(controller.GetAdDailyCount(DroneMiningToolType::Laser), 1);
  }
  // A record written by a 32-bit reader's time, and one with stamps no clock gives, load bounded.
  struct Stored {
    const char* text;
    std::int64_t laser, ad;
  } stored[] = {
      {R"({"Seed":7,"LastLaserRegenTime":1799999000,"LastAdResetTime":-1})", 1'799'999'000, -1},
      {R"({"Seed":7,"LastLaserRegenTime":-50,"LastAdResetTime":99999999999999})", -1, drones::kMaxDroneStampSeconds},
  };
  for (const Stored& s : stored) {
    SCOPED_TRACE(s.text);
    controller = {};
    Prefs().SetString("orvantis.dronemining", s.text);
    drones::DroneMiningSave::DropCache();
    EXPECT_EQ(Data().Seed, 7);
    // Stamps are held between -1 and kMaxDroneStampSeconds, so -50 loads as -1 and the oversized
    // ad stamp loads as the upper bound.
    EXPECT_EQ(Data().LastLaserRegenTime, s.laser);
    EXPECT_EQ(Data().LastAdResetTime, s.ad);
  }
}

TEST_F(MiningControllerTest, ToolBundlesIgnoreNegativeAmounts) {
  Returning();
  int laser_events = 0, completed = 0;
  auto a = DroneMiningEvents::LaserCountChanged().Connect([&](int) { ++laser_events; });
  auto b = DroneMiningEvents::ToolActionCompleted().Connect([&] { ++completed; });
  // The arguments are lasers, drill missiles and nova beams. The negative laser amount is skipped
  // rather than subtracted, so no laser event fires, while the missiles go from 5 to 7 and the
  // bundle still reports one completion.
  DroneMiningController::GrantToolBundle(-5, 2, 0);
  EXPECT_EQ(Data().Laser, 30);
  EXPECT_EQ(Data().DrillMissile, 7);
  EXPECT_EQ(laser_events, 0);
  EXPECT_EQ(completed, 1);
  a.Disconnect();
  b.Disconnect();
}

TEST_F(MiningControllerTest, TapsAreRefusedOrIgnoredWithoutSpending) {
  Returning();
  OpenOn(Rock({".........", "....b...."}));
  controller.OnBlockTapped(At(4, 8));  // the window's last row
  controller.OnBlockTapped(At(0, 0));  // an open cell
  // One warning for two taps shows that the open cell was ignored silently.
  EXPECT_EQ(warnings, std::vector<std::string>{"Messages.Mining.CantReachDeep"});
  EXPECT_EQ(Data().Laser, 30);

  // Without lasers the first tap of a visit opens the offer; later ones warn.
  Data().Laser = 0;
  int offers = 0;
  services.show_offer = [&](const std::string& trigger) { ++offers; EXPECT_EQ(trigger, "mining_no_lasers"); return true; };
  // The offer is made once per visit, so a new controller is needed to get a first tap again. The
  // regeneration stamp still equals now, so reopening leaves the lasers at zero.
  controller = {};
  OpenOn(Rock({".........", "....b...."}));
  warnings.clear();
  controller.OnBlockTapped(At(4, 1));
  controller.OnBlockTapped(At(4, 1));
  EXPECT_EQ(offers, 1);
  EXPECT_EQ(warnings, std::vector<std::string>{"Messages.Mining.NoLaser"});

  Data().DrillMissile = 0;
  controller.SelectTool(DroneMiningToolType::DrillMissile);
  controller.OnBlockTapped(At(4, 1));
  EXPECT_EQ(warnings.back(), "Messages.Mining.NoDrillMissiles");
  // A block no walkable cell touches cannot be approached.
  Data().Laser = 3;
  controller.SelectTool(DroneMiningToolType::Laser);
  // This cell is surrounded by rock on all sides, so the ship has no open place to shoot from.
  controller.OnBlockTapped(At(4, 4));
  EXPECT_EQ(warnings.back(), "Messages.Mining.NoPath");
  EXPECT_EQ(Data().Laser, 3);
}

TEST_F(MiningControllerTest, ALaserShotBreaksTheTappedBlockForItsOre) {
  Returning();
  OpenOn(Rock({".........", "....b....", "....##...", "#...a...#"}));
  std::vector<MiningCell> broken;
  // The hook is set before the controller is opened again, so that Init receives services that
  // already contain it.
  services.block_broken = [&](MiningCell c, const drones::DroneMiningBlock&, drones::MiningColor) { broken.push_back(c); };
  controller = {};
  OpenOn(Rock({".........", "....b....", "....##...", "#...a...#"}));
  const MiningCell ship = controller.Ship().GridPosition();
  // The ship stands at column 3 of the top row, diagonal to this block, and adjacent cells have a
  // clear line of sight.
  controller.OnBlockTapped(At(4, 1));
  EXPECT_EQ(controller.State(), DroneMiningState::Mining);
  RunIdle();
  EXPECT_EQ(controller.State(), DroneMiningState::Idle);
  EXPECT_EQ(broken, std::vector<MiningCell>{At(4, 1)});
  EXPECT_EQ(Data().GetOreCount(SpaceOreType::Basalt), 1);
  EXPECT_EQ(Data().Laser, 29);
  EXPECT_EQ(controller.LaserUsed, 1);
  EXPECT_EQ(controller.Ship().GridPosition(), ship);  // in range and in sight: shot from where it was
  // The mined cell is saved with the ore.
  const auto& mined = Data().MinedPositions;
  EXPECT_NE(std::find(mined.begin(), mined.end(), drones::SerializableGridPos{4, Depth() + 1}), mined.end());
}

TEST_F(MiningControllerTest, ADrillMissileBoresItsColumnOnTheCascade) {
  Returning();
  // Four steps of 0.08 s cover rows 1 to 4 of the column and last 0.32 s in all.
  mining->DrillMissileDepth = 4;
  mining->DrillMissileCascadeInterval = 0.08f;
  std::vector<float> hits;
  services.block_broken = [&](MiningCell, const drones::DroneMiningBlock&, drones::MiningColor) {
    hits.push_back(controller.GameTime());
  };
  int completed = 0;
  auto sub = DroneMiningEvents::ToolActionCompleted().Connect([&] { ++completed; });
  OpenOn(Rock({".........", "....b....", "....b....", "...#.#...", "....#....", "....b...."}));
  controller.SelectTool(DroneMiningToolType::DrillMissile);
  controller.OnBlockTapped(At(4, 1));
  EXPECT_EQ(Data().DrillMissile, 4);
  EXPECT_EQ(controller.State(), DroneMiningState::UsingTool);
  // Waits for the completion event rather than the last hit, because the cascade's final step runs
  // on after row 4 breaks.
  RunUntil([&] { return completed > 0; });
  sub.Disconnect();
  // Rows 1, 2 and 4 hold blocks (row 3 of the column is empty); row 5 is past the bore.
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_NEAR(hits[1] - hits[0], 0.08f, 0.011f);
  // The empty row 3 still takes its step, so row 4 breaks three intervals after row 1, at 0.24 s.
  // The tolerance allows for one 10 ms frame.
  EXPECT_NEAR(hits[2] - hits[0], 0.24f, 0.011f);
  EXPECT_GE(controller.GameTime() - hits[0], 0.31f);  // the cascade's full length
  EXPECT_EQ(Data().GetOreCount(SpaceOreType::Basalt), 2);  // the rock pays nothing
  EXPECT_TRUE(controller.Grid().IsBlock(At(4, 5)));
  EXPECT_EQ(controller.State(), DroneMiningState::Idle);
}

TEST_F(MiningControllerTest, ANovaBeamClearsWholeRows) {
  Returning();
  // The beam clears the tapped row and the one below it. Those rows hold five basalt blocks and
  // one carbonite, and row 3 must stay intact.
  mining->NovaBeamRows = 2;
  OpenOn(Rock({".........", "b#b#b#b#b", "##c######"}));
  controller.SelectTool(DroneMiningToolType::NovaBeam);
  controller.OnBlockTapped(At(4, 1));
  RunIdle();
  EXPECT_TRUE(controller.Grid().IsRowClear(Depth() + 1));
  EXPECT_TRUE(controller.Grid().IsRowClear(Depth() + 2));
  EXPECT_FALSE(controller.Grid().IsRowClear(Depth() + 3));
  EXPECT_EQ(Data().GetOreCount(SpaceOreType::Basalt), 5);
  EXPECT_EQ(Data().GetOreCount(SpaceOreType::Carbonite), 1);
  EXPECT_EQ(Data().NovaBeam, 4);
  EXPECT_EQ(controller.NovaUsed, 1);
}

TEST_F(MiningControllerTest, AToolStillRunningAtCloseIsSettled) {
  Returning();
  mining->DrillMissileDepth = 4;
  OpenOn(Rock({".........", "....b....", "....b....", "....b....", "....b...."}));
  controller.SelectTool(DroneMiningToolType::DrillMissile);
  controller.OnBlockTapped(At(4, 1));
  RunUntil([&] { return Data().GetOreCount(SpaceOreType::Basalt) >= 1; });
  // Exactly one paid block proves the bore is still under way; with all four already paid, Cleanup
  // would have nothing left to settle.
  ASSERT_EQ(Data().GetOreCount(SpaceOreType::Basalt), 1);
  controller.Cleanup();
  // Cleanup breaks and pays for the three remaining blocks at once instead of dropping them, and
  // takes no second missile.
  EXPECT_EQ(Data().GetOreCount(SpaceOreType::Basalt), 4);
  EXPECT_EQ(Data().DrillMissile, 4);
  // The flushed record holds the bore.
  drones::DroneMiningSave::DropCache();
  EXPECT_EQ(Data().GetOreCount(SpaceOreType::Basalt), 4);
}

TEST_F(MiningControllerTest, AutoMineShootsUntilTheLasersRunOut) {
  Returning(3);
  std::vector<std::string> reasons;
  services.auto_mine_run = [&](const std::string& ores, int lasers, const std::string& reason) {
    reasons.push_back(reason + ":" + std::to_string(lasers) + ":" + ores);
  };
  std::vector<bool> states;
  auto sub = DroneMiningEvents::AutoMineStateChanged().Connect([&](bool on) { states.push_back(on); });
  OpenOn(Rock({".........", "bbbbbbbbb", "bbbbbbbbb"}));
  // Each set bit switches off the ore with that number. Bit 2 is carbonite, which is why it is
  // missing from the reported list below.
  ASSERT_TRUE(controller.StartAutoMine(1 << 2));
  EXPECT_FALSE(controller.StartAutoMine(0));  // already running
  EXPECT_EQ(controller.Ship().SpeedMultiplier, 3.0f);
  // Ticking advances game time but not the fixture's clock, so no laser regenerates and the run
  // ends after exactly three shots.
  RunUntil([&] { return !controller.IsAutoMining(); });
  sub.Disconnect();
  EXPECT_EQ(Data().Laser, 0);
  EXPECT_EQ(Data().GetOreCount(SpaceOreType::Basalt), 3);
  EXPECT_EQ(controller.AutoMineLasersUsed, 3);
  EXPECT_EQ(reasons, std::vector<std::string>{"no_lasers:3:basalt,ferrite,aurium,viridium,pyronium,lumite,omnium"});
  EXPECT_EQ(states, (std::vector<bool>{true, false}));
  EXPECT_EQ(controller.Ship().SpeedMultiplier, 1.0f);
  // Without lasers it does not start.
  EXPECT_FALSE(controller.StartAutoMine(0));
  EXPECT_EQ(warnings.back(), "Messages.Mining.NoLaser");
  // The mask sets bits 1 to 8, which switches off all eight ores that can be listed.
  EXPECT_EQ(DroneMiningController::AutoMineOresText(0x1FE), "none");
}

TEST_F(MiningControllerTest, AStoredRecordNeverPaysABlockTwice) {
  // Cut the store at every reward: a record read back from any of those moments holds the broken
  // block as mined, and exactly the rewards paid so far.
  Returning(40);
  mining->OmniumBlockChance = 0.25f;
  struct Cut { std::string text; MiningCell cell; int basalt, omnium; };
  std::vector<Cut> cuts;
  MiningCell last{};
  int basalt = 0, omnium = 0;
  // Relies on the break hook running before OreMined, so that the remembered cell is the one being
  // paid for.
  services.block_broken = [&](MiningCell c, const drones::DroneMiningBlock&, drones::MiningColor) { last = c; };
  auto sub = DroneMiningEvents::OreMined().Connect([&](SpaceOreType ore, int amount) {
    (ore == SpaceOreType::Omnium ? omnium : basalt) += amount;
    // Copies the stored text inside the reward event. The record must already hold both the mined
    // cell and the ore by then, or a game closed at this moment would reopen with a mismatch.
    cuts.push_back({Prefs().GetString("orvantis.dronemining"), last, basalt, omnium});
  });
  // Opened without a hand-drawn window, because a reopened controller builds its shaft from the
  // seed and the mined cells and could not reproduce a drawn one.
  Open();
  ASSERT_TRUE(controller.StartAutoMine(0));
  RunUntil([&] { return !controller.IsAutoMining(); }, 120.0f);
  // Later reward events would append to the list of cuts while the loop below walks through it.
  sub.Disconnect();
  // These two checks keep the loop from passing on too few cuts or without any omnium payout.
  ASSERT_GE(cuts.size(), 10u);
  ASSERT_GT(omnium, 0);
  for (const Cut& cut : cuts) {
    Prefs().SetString("orvantis.dronemining", cut.text);
    drones::DroneMiningSave::DropCache();
    EXPECT_EQ(Data().GetOreCount(SpaceOreType::Basalt), cut.basalt);
    EXPECT_EQ(Data().GetOreCount(SpaceOreType::Omnium), cut.omnium);
    // A new controller rebuilds the shaft from the cut record. If the cell were a block again, it
    // could be mined and paid a second time.
    DroneMiningController reopened;
    reopened.Init(*mining, services);
    EXPECT_FALSE(reopened.Grid().IsBlock(cut.cell)) << cut.cell.x << "," << cut.cell.y;
  }
}

// Claiming pays for each level above the claimed one up to the current one. From 1 to 22 that is
// levels 2 to 20 at 10 each and levels 21 and 22 at 25 each, 240 in total. From 60 to 62 it is two
// levels at 45.
TEST_F(MiningControllerTest, MilestonesPayEveryLevelReachedOnce) {
  struct Case { int claimed, level, paid; } cases[] = {
      {0, 1, 0}, {1, 1, 0}, {0, 2, 10}, {1, 22, 19 * 10 + 2 * 25}, {22, 22, 0}, {60, 62, 35 * 0 + 45 * 2},
  };
  for (auto [claimed, level, paid] : cases) {
    drones::DroneMiningSave::DropCache();
    Data().MilestoneClaimedLevel = claimed;
    Data().MineLevel = level;
    Data().ReworkVersion = 1;
    // Payment is measured as a difference, so omnium already in the record does not affect the
    // result.
    const int before = Data().GetOreCount(SpaceOreType::Omnium);
    int last = 0;
    EXPECT_EQ(drones::MineMilestones::ClaimPending(last), paid) << claimed << "->" << level;
    EXPECT_EQ(last, level);
    EXPECT_EQ(Data().GetOreCount(SpaceOreType::Omnium) - before, paid);
    EXPECT_FALSE(drones::MineMilestones::HasPending());
  }
  // Rewards are summed in 64 bits and held to the largest int.
  mining->Milestones = {{2, 0, 2000000000}};
  drones::DroneMiningSave::DropCache();
  Data().MilestoneClaimedLevel = 1;
  Data().MineLevel = 5;
  int last = 0;
  // A zero upper level leaves the range open, so levels 2 to 5 each pay 2,000,000,000. The sum of
  // 8,000,000,000 does not fit an int and is cut to its maximum.
  EXPECT_EQ(drones::MineMilestones::ClaimPending(last), 2147483647);
}

TEST_F(MiningControllerTest, ToolsAndBreaksBorrowTheMainGamesSoundsAsConfigured) {
  struct Fire { AttackKind kind; float volume, pitch; };
  std::vector<Fire> fires;
  std::vector<std::pair<BlockKind, float>> breaks;
  // These hooks are static and refer to local lists, so they stay set across controllers and must
  // be cleared before the test ends.
  drones::DroneMiningSounds::ToolFire = [&](AttackKind k, float v, float p) { fires.push_back({k, v, p}); };
  drones::DroneMiningSounds::BlockBreak = [&](BlockKind k, float v) { breaks.emplace_back(k, v); };
  Returning();
  mining->LaserSound = {5, 2.0f};
  mining->DrillSound = {2, 3.0f};
  mining->DrillMissilePitchStep = 0.05f;
  mining->DrillMissileDepth = 3;
  mining->RockBreakSound = {1, 0.5f};
  mining->OreBreakSound = {3, 1.5f};
  OpenOn(Rock({".........", "....b....", "....#....", "....b....", "....b...."}));
  controller.OnBlockTapped(At(4, 1));
  RunIdle();
  // The laser at the service's default pitch; an ore block breaks with the ore entry.
  ASSERT_EQ(fires.size(), 1u);
  EXPECT_EQ(fires[0].kind, static_cast<AttackKind>(5));
  EXPECT_FLOAT_EQ(fires[0].volume, 2.0f);
  EXPECT_FLOAT_EQ(fires[0].pitch, 0.0f);
  ASSERT_EQ(breaks.size(), 1u);
  EXPECT_EQ(breaks[0], (std::pair<BlockKind, float>{BlockKind::Gold, 1.5f}));

  // The drill's steps rise in pitch as it bores; the filler rock breaks with the rock entry.
  fires.clear();
  breaks.clear();
  controller.SelectTool(DroneMiningToolType::DrillMissile);
  // The laser has already removed row 1, so this bore starts on the rock in row 2 and covers rows
  // 2 to 4.
  controller.OnBlockTapped(At(4, 2));
  RunIdle();
  std::vector<float> pitches;
  for (const Fire& f : fires) pitches.push_back(f.pitch);
  EXPECT_EQ(pitches.size(), 3u);
  // EXPECT_EQ does not stop the test on failure, so this guard keeps the indexing inside the
  // vector.
  if (pitches.size() == 3u) {
    EXPECT_FLOAT_EQ(pitches[0], 0.0f);
    // The first step passes 0 for the default pitch. Later steps pass 1 plus the step number times
    // 0.05, which gives 1.05 and then 1.10.
    EXPECT_FLOAT_EQ(pitches[1], 1.05f);
    EXPECT_FLOAT_EQ(pitches[2], 1.10f);
  }
  ASSERT_FALSE(breaks.empty());
  EXPECT_EQ(breaks[0], (std::pair<BlockKind, float>{BlockKind::Explosive, 0.5f}));

  // A muted entry plays nothing.
  fires.clear();
  breaks.clear();
  // Closes the old controller before the sound settings change, so the new one starts from a
  // finished save.
  controller.Cleanup();
  mining->LaserSound.VolumeScale = 0;
  mining->OreBreakSound.VolumeScale = 0;
  controller = {};
  OpenOn(Rock({".........", "....b...."}));
  const int basalt = Data().GetOreCount(SpaceOreType::Basalt);
  controller.OnBlockTapped(At(4, 1));
  RunIdle();
  // The ore is still paid, which proves that the shot happened and that the empty lists come from
  // the zero volumes.
  EXPECT_EQ(Data().GetOreCount(SpaceOreType::Basalt), basalt + 1);
  EXPECT_TRUE(fires.empty());
  EXPECT_TRUE(breaks.empty());
  drones::DroneMiningSounds::ToolFire = nullptr;
  drones::DroneMiningSounds::BlockBreak = nullptr;
}

TEST_F(MiningControllerTest, AutoMineRunsAndMilestoneRewardsAreReported) {
  RecordedAnalytics recorded;
  auto params = [&](const std::string& name) { return recorded.Events(name); };
  Returning(2);
  OpenOn(Rock({".........", "bbbbbbbbb"}));
  // Bit 1 switches basalt off, yet the window's ore row is all basalt. The run still spends both
  // lasers and ends for lack of them.
  ASSERT_TRUE(controller.StartAutoMine(1 << 1));
  RunUntil([&] { return !controller.IsAutoMining(); });
  const auto runs = params("auto_mine");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].at("stop_reason"), analytics::ParamValue(std::string("no_lasers")));
  // The expected value is written as a 64-bit integer because the comparison depends on the stored
  // type as well as the number.
  EXPECT_EQ(runs[0].at("lasers_used"), analytics::ParamValue(std::int64_t{2}));
  EXPECT_EQ(runs[0].at("ores_on"), analytics::ParamValue(std::string("carbonite,ferrite,aurium,viridium,pyronium,lumite,omnium")));
  EXPECT_EQ(params("feature_first_use").size(), 1u);

  // Each paying level is logged with its own reward; levels paying nothing are not.
  mining->Milestones = {{2, 3, 10}, {4, 4, 0}, {5, 0, 25}};
  Data().MilestoneClaimedLevel = 1;
  Data().MineLevel = 5;
  int last = 0;
  // Levels 2 and 3 pay 10 each, level 4 pays nothing and level 5 pays 25, which makes 45. The log
  // below therefore has three entries and skips level 4.
  ASSERT_EQ(drones::MineMilestones::ClaimPending(last), 45);
  std::vector<std::pair<std::int64_t, std::int64_t>> logged;
  for (const auto& p : params("mine_level_reward"))
    logged.emplace_back(std::get<std::int64_t>(p.at("level")), std::get<std::int64_t>(p.at("omnium")));
  EXPECT_EQ(logged, (std::vector<std::pair<std::int64_t, std::int64_t>>{{2, 10}, {3, 10}, {5, 25}}));
}

}  // namespace
}  // namespace orv::test

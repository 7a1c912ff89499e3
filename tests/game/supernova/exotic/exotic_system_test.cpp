/*
 * Checks the exotic weapon rules through their public calls: the weekly rotation, the seeding of
 * exotic blocks, shards growing into stars and mastery, evolutions, packs and notifications. The
 * tests run on the shared fixture, which feeds the rules a fixed `now`; a test moves time by
 * writing `now` or calling `AtWeek`, and reaches the unlock galaxy with `Open`. Tables of cases
 * often write shard totals straight into the player record, while award and grant calls are used
 * where events or analytics matter. The last two tests remove the fixed time and drive the device
 * clock and the server offset instead.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/clock.h"
#include "engine/platform/json_record.h"
#include "engine/platform/prefs.h"
#include "game/core/server_clock.h"
#include "game/mining/planet_generator.h"
#include "game/seams/game_events.h"
#include "tests/game/supernova/exotic/exotic_fixture.h"

namespace orv::test {
namespace {

using K = AttackKind;
// The largest total a record can hold, used to check that awards and mastery stop at their limit
// instead of wrapping to a negative number.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// A square grid of solid plain cells of one HP, with the given cells empty.
std::unique_ptr<run::MiningGrid> PlainGrid(int size, const std::vector<int>& empty = {}) {
  // The fixed random seed makes two grids built with the same arguments equal cell for cell, which
  // the seeding tests rely on when they compare grids.
  auto grid = std::make_unique<run::MiningGrid>(size);
  std::vector<double> hp(static_cast<std::size_t>(size * size), 1.0);
  // An HP of zero is what makes a cell empty; the indices are row-major, so cell 17 of a 16-wide
  // grid is x 1, y 1.
  for (int i : empty) hp[static_cast<std::size_t>(i)] = 0;
  SubtractiveRandom rng(1);
  grid->Generate(&hp, run::BlockKindRoller(0, 0, 0), rng);
  return grid;
}

// The indices come out in ascending order, so two results can be compared directly with `==`.
std::vector<int> ExoticCells(const run::MiningGrid& g) {
  std::vector<int> out;
  for (int i = 0; i < g.Size() * g.Size(); ++i)
    if (g.KindAt(i) == BlockKind::Exotic) out.push_back(i);
  return out;
}

// Collects the earn events sent while it lives. The handler is a single slot that captures `this`,
// so keep one log at a time and do not copy or move it: a second log would take over the events of
// the first.
struct EarnLog {
  struct Earn { std::string currency; std::int64_t amount; std::string source; std::int64_t total; };
  std::vector<Earn> earns;
  EarnLog() {
    GameEvents::OnEarn = [this](const std::string& c, std::int64_t a, const std::string& s, std::int64_t t) {
      earns.push_back({c, a, s, t});
    };
  }
  // Empties the slot, so that an award made after the log is gone does not call into a dead
  // object.
  ~EarnLog() { GameEvents::OnEarn = nullptr; }
};

// The slot is week minus one, modulo the five weapons, rounded towards minus infinity. Week 0
// gives -1, which must become slot 4; the plain C++ remainder would stay -1 and index before the
// array. Week -1000001 gives -1000002, which lands on slot 3.
TEST_F(ExoticTest, TheRotationGivesEveryWeekOneWeaponEvenBeforeTheAnchor) {
  struct Case { std::int32_t week; std::int32_t slot; K weapon; };
  for (const auto [week, slot, weapon] :
       {Case{1, 0, K::GravityClaw}, Case{2, 1, K::PhotonCascade}, Case{3, 2, K::PrismLattice},
        Case{4, 3, K::IonCage}, Case{5, 4, K::SolarScythe}, Case{6, 0, K::GravityClaw}, Case{0, 4, K::SolarScythe},
        Case{-4, 0, K::GravityClaw}, Case{-5, 4, K::SolarScythe}, Case{-1000001, 3, K::IonCage}}) {
    EXPECT_EQ(ExoticSystem::SlotOfWeek(week), slot) << week;
    AtWeek(week, 3600);
    EXPECT_EQ(ExoticSystem::WeekIndex(), week);
    EXPECT_EQ(ExoticSystem::CurrentWeapon(), weapon) << week;
  }
}

TEST_F(ExoticTest, WeeksAndSecondsUntilCountFromThisWeeksWeapon) {
  // With 100 s gone, 604700 s are left. The next weapon is that far away and each later one adds a
  // whole week, so the scythe, four weeks on, is 604700 + 1814400 = 2419100 s away.
  AtWeek(1, 100);  // the gravity claw's week, 100 s in
  const std::int64_t left = ExoticSystem::kWeekSeconds - 100;
  EXPECT_EQ(ExoticSystem::SecondsLeftInWeek(), left);
  // Zero seconds is the answer both for this week's weapon and for a kind outside the rotation;
  // only the weeks, 0 against -1, tell the two apart.
  struct Case { K kind; std::int32_t weeks; std::int64_t seconds; };
  for (const auto [kind, weeks, seconds] :
       {Case{K::GravityClaw, 0, 0}, Case{K::PhotonCascade, 1, left}, Case{K::PrismLattice, 2, left + 604800},
        Case{K::SolarScythe, 4, left + 3 * 604800}, Case{K::BlackHole, -1, 0}, Case{K::Basic, -1, 0}}) {
    EXPECT_EQ(ExoticSystem::WeeksUntil(kind), weeks) << static_cast<int>(kind);
    EXPECT_EQ(ExoticSystem::SecondsUntil(kind), seconds) << static_cast<int>(kind);
  }
}

TEST_F(ExoticTest, TheFeatureOpensAtItsStartAndGalaxyAndBlocksNeedBoth) {
  // All the needed galaxies are open here, so the clock alone keeps the feature shut, ten seconds
  // before its start.
  now = ExoticConfig{}.StartUnix - 10;
  Open();
  EXPECT_EQ(ExoticSystem::SecondsToStart(), 10);
  EXPECT_FALSE(ExoticSystem::IsUnlocked());
  EXPECT_FALSE(ExoticSystem::BlocksSpawnIn(10));
  // The override opens the screens early but must not change what is mined, so the block check
  // stays false while it is on.
  ExoticSystem::ShowEverything = [] { return true; };
  EXPECT_TRUE(ExoticSystem::IsUnlocked());
  EXPECT_FALSE(ExoticSystem::BlocksSpawnIn(10));  // showing everything brings no blocks
  ExoticSystem::ShowEverything = nullptr;

  now = kStarted;
  EXPECT_TRUE(ExoticSystem::IsUnlocked());
  EXPECT_TRUE(ExoticSystem::BlocksSpawnIn(10));
  EXPECT_FALSE(ExoticSystem::BlocksSpawnIn(9));

  // Only the first `false` changes the state: the absent value matches the default and the second
  // `false` repeats the first. One notification for three calls shows that listeners are not woken
  // for nothing.
  Recorder<> changed(ExoticSystem::Changed);
  ExoticSystem::ApplyRemoteOverrides(std::nullopt);  // absent reads as on
  ExoticSystem::ApplyRemoteOverrides(false);
  ExoticSystem::ApplyRemoteOverrides(false);
  EXPECT_EQ(changed.count(), 1u);
  EXPECT_FALSE(ExoticSystem::IsUnlocked());
  EXPECT_FALSE(ExoticSystem::BlocksSpawnIn(10));
}

TEST_F(ExoticTest, TheGalaxyBelowTheUnlockStaysClosed) {
  // Stops at galaxy 9, one short of what `Open` reaches, with the clock already past the start, so
  // the galaxy is the only condition that fails.
  for (std::int32_t g = 2; g <= 9; ++g) run::SectorProgress::UnlockGalaxy(g);
  EXPECT_FALSE(ExoticSystem::IsUnlocked());
  EXPECT_EQ(ExoticSystem::OfferedPack(), -1);
  EXPECT_FALSE(ExoticSystem::HasNotification());
}

TEST_F(ExoticTest, BlockPercentGrowsPerPlanetAndGalaxyUpToItsCap) {
  // The share is 0.5 plus 0.025 for each planet past the first and each galaxy past the tenth.
  // Galaxy 12, planet 5 is 2 + 4 = 6 steps, so 0.65. The three cases at 4 sit 140 steps up,
  // exactly at the cap, and a planet below 1 counts as the first.
  struct Case { std::int32_t galaxy, planet; float percent; };
  for (const auto [galaxy, planet, percent] :
       {Case{9, 1, 0}, Case{10, 1, 0.5f}, Case{10, 2, 0.525f}, Case{12, 5, 0.65f}, Case{11, 1, 0.525f},
        Case{10, 141, 4}, Case{150, 1, 4}, Case{80, 71, 4}, Case{10, -3, 0.5f}})
    EXPECT_NEAR(ExoticSystem::BlockPercent(galaxy, planet), percent, 1e-5f) << galaxy << "/" << planet;
  // A negative base must read as no blocks, not as a negative chance.
  ExoticConfig negative;
  negative.BlockPercent = -1;
  ExoticSystem::Config = &negative;
  EXPECT_EQ(ExoticSystem::BlockPercent(12, 5), 0);
}

TEST_F(ExoticTest, TheSeedWrapsInsteadOfOverflowing) {
  struct Case { std::int32_t galaxy, planet; };
  for (const auto [galaxy, planet] : {Case{10, 1}, Case{12, 5}, Case{30000, 9999}, Case{2147483647, 2147483647}}) {
    // The expected value is built from unsigned numbers, which wrap modulo 2^32, because overflow
    // of signed integers is undefined in C++. Galaxy 30000 already passes the signed range: 30000
    // * 104729 is 3141870000, above 2147483647.
    const std::uint32_t expected = static_cast<std::uint32_t>(planet) * 7919u +
                                   static_cast<std::uint32_t>(galaxy) * 104729u + 4544591u;
    EXPECT_EQ(static_cast<std::uint32_t>(ExoticSystem::SeedOf(galaxy, planet)), expected) << galaxy;
  }
  // A small case in plain signed arithmetic, 5599800, guards against the wrapping form above and
  // the code sharing one mistake.
  EXPECT_EQ(ExoticSystem::SeedOf(10, 1), 1 * 7919 + 10 * 104729 + 4544591);
}

TEST_F(ExoticTest, SeedingTurnsTheShareOfPlainCellsExoticTheSameWayEveryTime) {
  // Two separate but equal grids: the same galaxy and planet must pick the same cells in both, so
  // a planet built again shows its exotic blocks in the same places.
  auto a = PlainGrid(128);
  auto b = PlainGrid(128);
  const std::int32_t n = ExoticSystem::SeedBlocks(a.get(), 12, 5);
  EXPECT_EQ(ExoticSystem::SeedBlocks(b.get(), 12, 5), n);
  EXPECT_EQ(ExoticCells(*a), ExoticCells(*b));
  // The share for galaxy 12, planet 5 is 0.65 %, about 106 of the 16384 cells; the tolerance
  // accepts counts from 82 to 131. `Open` is not called here, so the seeding itself goes by galaxy
  // and planet, not by what the player has unlocked.
  EXPECT_NEAR(n / (128.0 * 128.0), 0.0065, 0.0015);
  EXPECT_EQ(ExoticSystem::SeedBlocks(nullptr, 12, 5), 0);

  // Galaxy 9 has a share of zero, so a solid grid must come back without a single exotic cell.
  auto closed = PlainGrid(32);
  EXPECT_EQ(ExoticSystem::SeedBlocks(closed.get(), 9, 5), 0);
  EXPECT_TRUE(ExoticCells(*closed).empty());
}

TEST_F(ExoticTest, SpecialAndEmptyCellsNeverTurnExoticAndDrawNoNumber) {
  ExoticConfig dense;
  // At 40 % both outcomes turn up often among 256 cells, so a shifted draw would show. The cap has
  // to rise as well, or the share would be cut back to 4 %.
  dense.BlockPercent = 40;
  dense.MaxBlockPercent = 100;
  ExoticSystem::Config = &dense;
  const int size = 16;
  auto plain = PlainGrid(size);
  auto mixed = PlainGrid(size, {3, 17, 40, 41});
  // Odd indices become gold and even ones energy, so both special kinds are covered. With the four
  // empty cells, nine cells of the mixed grid do not qualify.
  for (int i : {0, 5, 9, 22, 60}) mixed->MutateKind(i % size, i / size, i % 2 ? BlockKind::Gold : BlockKind::Energy);
  ExoticSystem::SeedBlocks(plain.get(), 10, 1);
  ExoticSystem::SeedBlocks(mixed.get(), 10, 1);
  // The k-th qualifying cell of the mixed grid takes the k-th draw, as the k-th cell of the plain one.
  int k = 0;
  // `k` moves on only at a qualifying cell. Cell 0 is energy and cell 3 is empty, so cells 1, 2
  // and 4 are compared with plain cells 0, 1 and 2. If a skipped cell used up a draw, the
  // comparison would slip from there on.
  for (int i = 0; i < size * size; ++i) {
    const auto kind = mixed->KindAt(i);
    // Exotic has to pass here too, since a seeded cell was a normal one before the seeding.
    if (!(mixed->Hp(i) > 0) || (kind != BlockKind::Normal && kind != BlockKind::Exotic)) {
      EXPECT_NE(kind, BlockKind::Exotic) << i;
      continue;
    }
    EXPECT_EQ(kind == BlockKind::Exotic, plain->KindAt(k) == BlockKind::Exotic) << i;
    ++k;
  }
}

TEST_F(ExoticTest, BuildingAPlanetSeedsItsExoticCellsThroughTheHook) {
  Open();
  run::PlanetConfig cfg;
  run::MiningGrid grid(cfg.GridSize);
  const auto built = run::BuildMainPlanet(grid, cfg, 12, 5, false);
  EXPECT_GT(built.ExoticSeeded, 0);
  // The count reported by the build must match what is found on the finished grid; it would also
  // differ if a later build step overwrote a seeded cell.
  EXPECT_EQ(static_cast<std::int32_t>(ExoticCells(grid).size()), built.ExoticSeeded);
}

TEST_F(ExoticTest, ABlockPaysItsShardsTimesThePacksToThisWeeksWeapon) {
  AtWeek(2, 10);  // the photon cascade's week
  // The plain pack doubles and the epic one triples, and both together multiply to six. A
  // configured amount of 0 or -3 counts as one shard, so a block never pays nothing.
  struct Case { bool plain, epic; std::int64_t configured, shards; };
  for (const auto [plain, epic, configured, shards] :
       {Case{false, false, 1, 1}, Case{true, false, 1, 2}, Case{false, true, 1, 3}, Case{true, true, 1, 6},
        Case{true, true, 0, 6}, Case{false, false, -3, 1}, Case{true, false, 3, 6}}) {
    PlayerData::SetExoticPackOwned(false, plain);
    PlayerData::SetExoticPackOwned(true, epic);
    ExoticConfig c;
    c.ShardsPerBlock = configured;
    ExoticSystem::Config = &c;
    EXPECT_EQ(ExoticSystem::ShardsPerBlock(), shards) << plain << epic << configured;
    // `c` dies at the end of this pass, so the pointer to it must be taken back first.
    ExoticSystem::Config = nullptr;
  }
  // Leaves only the plain pack owned, which makes each of the blocks below pay two shards.
  PlayerData::SetExoticPackOwned(false, true);
  PlayerData::SetExoticPackOwned(true, false);

  EarnLog log;
  Recorder<std::int64_t> mined(ExoticSystem::ShardsMined);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ExoticHooks::OnBlockDestroyed(), 2);
  EXPECT_EQ(ExoticSystem::Shards(K::PhotonCascade), 6);
  EXPECT_EQ(ExoticSystem::Shards(K::GravityClaw), 0);
  EXPECT_EQ(mined.count(), 3u);
  EXPECT_TRUE(log.earns.empty());  // block shards are reported in one batch
  ExoticHooks::FlushMinedShardsAnalytics();
  // The second flush finds an empty batch and must send nothing; a batch that was not cleared
  // would report the same six shards twice.
  ExoticHooks::FlushMinedShardsAnalytics();
  ASSERT_EQ(log.earns.size(), 1u);
  EXPECT_EQ(log.earns[0].currency, "exotic_shard");
  EXPECT_EQ(log.earns[0].amount, 6);
  EXPECT_EQ(log.earns[0].source, "exotic_block");
  EXPECT_EQ(log.earns[0].total, 6);
}

TEST_F(ExoticTest, ShardsGrowIntoStarsMasteryAndDamage) {
  // Stars come at fixed totals, among them 7000, 80000 and 450000. Past the fifth, every 250000
  // shards give a mastery level worth 5 % of the five-star damage: 700000 is one level and 160 + 8
  // = 168. At the largest total the level count exceeds 32 bits and has to stop at 2147483647.
  struct Case { std::int64_t shards; std::int32_t stars, mastery; float damage; bool unlocked; };  // damage 0: not checked
  for (const auto [shards, stars, mastery, damage, unlocked] :
       {Case{0, 0, 0, 1, false}, Case{6999, 0, 0, 1, false}, Case{7000, 1, 0, 8, true}, Case{19999, 1, 0, 8, true},
        Case{80000, 3, 0, 40, true}, Case{450000, 5, 0, 160, true}, Case{699999, 5, 0, 160, true},
        Case{700000, 5, 1, 168, true}, Case{950000, 5, 2, 176, true}, Case{kMax, 5, 2147483647, 0, true}}) {
    PlayerData::FindExotic(K::IonCage, true)->Shards = shards;
    EXPECT_EQ(ExoticSystem::Stars(K::IonCage), stars) << shards;
    EXPECT_EQ(ExoticSystem::IsWeaponUnlocked(K::IonCage), unlocked) << shards;
    EXPECT_EQ(ExoticSystem::MasteryLevel(K::IonCage), mastery) << shards;  // saturates
    if (damage > 0) {
      EXPECT_NEAR(ExoticSystem::DamageMultiplier(K::IonCage), damage, 1e-3f) << shards;
    }
  }
  PlayerData::FindExotic(K::IonCage, true)->Shards = 12;
  EXPECT_FALSE(ExoticSystem::IsWeaponUnlocked(K::BlackHole));
  // A mastery step of zero turns mastery off and must not end in a division by zero, however far
  // the total lies past the last star.
  ExoticConfig no_mastery;
  no_mastery.MasteryShards = 0;
  ExoticSystem::Config = &no_mastery;
  PlayerData::FindExotic(K::IonCage, true)->Shards = 2000000;
  EXPECT_EQ(ExoticSystem::MasteryLevel(K::IonCage), 0);
}

TEST_F(ExoticTest, StepProgressMeasuresTheNextStarThenTheNextMasteryLevel) {
  // `have` and `need` are totals counted from zero, but the progress is measured from the previous
  // star: 13500 lies halfway between 7000 and 20000, so it gives 0.5 and not 13500 / 20000. After
  // the fifth star all three restart with each mastery level.
  struct Case { std::int64_t shards, have, need; float progress; };
  for (const auto [shards, have, need, progress] :
       {Case{0, 0, 7000, 0}, Case{3500, 3500, 7000, 0.5f}, Case{13500, 13500, 20000, 0.5f},
        Case{450000, 0, 250000, 0}, Case{575000, 125000, 250000, 0.5f}, Case{700000, 0, 250000, 0}}) {
    PlayerData::FindExotic(K::SolarScythe, true)->Shards = shards;
    std::int64_t h = -1, n = -1;
    EXPECT_FLOAT_EQ(ExoticSystem::StepProgress(K::SolarScythe, h, n), progress) << shards;
    EXPECT_EQ(h, have) << shards;
    EXPECT_EQ(n, need) << shards;
  }
  // With mastery off and all stars reached there is no next step: the bar stays full, and the
  // numbers show the whole total against the last star's threshold.
  ExoticConfig no_mastery;
  no_mastery.MasteryShards = 0;
  ExoticSystem::Config = &no_mastery;
  PlayerData::FindExotic(K::SolarScythe, true)->Shards = 600000;
  std::int64_t h = 0, n = 0;
  EXPECT_FLOAT_EQ(ExoticSystem::StepProgress(K::SolarScythe, h, n), 1);
  EXPECT_EQ(h, 600000);
  EXPECT_EQ(n, 450000);
}

TEST_F(ExoticTest, SeveralStarsAtOnceAreAnnouncedOneByOneInOrder) {
  EarnLog log;
  std::vector<std::pair<K, std::int32_t>> stars;
  // Declared after `stars`, so it disconnects before the vector its callback writes to is
  // destroyed.
  ScopedConnection c = ExoticSystem::StarGained.Connect([&](K k, std::int32_t s) { stars.emplace_back(k, s); });
  Recorder<> weapons(PlayerData::ExoticWeaponsChanged);
  // One award crosses 7000, 20000 and 80000. Each star is announced separately, yet the weapons'
  // change is signalled once per award, and the ten shards below, which reach no star, do not
  // signal it.
  ExoticSystem::AwardShards(K::PrismLattice, 85000, "test");
  EXPECT_EQ(stars, (std::vector<std::pair<K, std::int32_t>>{{K::PrismLattice, 1}, {K::PrismLattice, 2}, {K::PrismLattice, 3}}));
  EXPECT_EQ(weapons.count(), 1u);
  ASSERT_EQ(log.earns.size(), 1u);
  EXPECT_EQ(log.earns[0].source, "test");
  EXPECT_EQ(log.earns[0].total, 85000);
  ExoticSystem::AwardShards(K::PrismLattice, 10, "test");
  EXPECT_EQ(stars.size(), 3u);
  EXPECT_EQ(weapons.count(), 1u);
  // Only exotic kinds and positive amounts count.
  ExoticSystem::AwardShards(K::BlackHole, 100000, "test");
  ExoticSystem::AwardShards(K::PrismLattice, -5, "test");
  EXPECT_EQ(ExoticSystem::Shards(K::BlackHole), 0);
  EXPECT_EQ(ExoticSystem::Shards(K::PrismLattice), 85010);
  // Two entries, for 85000 and 10: a refused award must leave no trace in analytics either.
  EXPECT_EQ(log.earns.size(), 2u);
  // The total saturates.
  ExoticSystem::AwardShards(K::PrismLattice, kMax, "test");
  EXPECT_EQ(ExoticSystem::Shards(K::PrismLattice), kMax);
}

TEST_F(ExoticTest, EvolutionsOpenAtTheirStarsAndAChoiceIsFinal) {
  PlayerData::FindExotic(K::GravityClaw, true)->Shards = 80000;  // three stars
  EXPECT_EQ(ExoticSystem::PendingEvolutionTier(K::GravityClaw), 0);
  using R = ExoticRefusal;
  // The first tier opens at star three and the second at star five. A tier or option outside its
  // range is reported as unknown, not as a missing star, so the six cases give three different
  // reasons.
  struct Refused { K kind; std::int32_t tier, option; R why; };
  std::set<std::string> keys;
  for (const auto [kind, tier, option, why] :
       {Refused{K::GravityClaw, 1, 1, R::StarMissing}, Refused{K::GravityClaw, 2, 1, R::UnknownChoice},
        Refused{K::GravityClaw, -1, 1, R::UnknownChoice}, Refused{K::GravityClaw, 0, 0, R::UnknownChoice},
        Refused{K::GravityClaw, 0, 3, R::UnknownChoice}, Refused{K::BlackHole, 0, 1, R::NotExotic}}) {
    R got = R::None;
    EXPECT_FALSE(ExoticSystem::ChooseEvolution(kind, tier, option, &got)) << tier << "/" << option;
    EXPECT_EQ(got, why) << tier << "/" << option;
    keys.insert(ExoticRefusalKey(got));
  }
  EXPECT_EQ(keys.size(), 3u);  // each reason its own message

  std::vector<std::int32_t> chosen_at;
  // The event carries the star, not the tier, hence 3, 3, 5 below. The refused second choice for
  // the claw must not add an entry.
  ScopedConnection c = ExoticSystem::EvolutionChosen.Connect([&](K, std::int32_t star, std::int32_t) { chosen_at.push_back(star); });
  EXPECT_TRUE(ExoticSystem::ChooseEvolution(K::GravityClaw, 0, 2));
  R again = R::None;
  EXPECT_FALSE(ExoticSystem::ChooseEvolution(K::GravityClaw, 0, 1, &again));
  EXPECT_EQ(again, R::AlreadyChosen);
  EXPECT_EQ(ExoticSystem::Evolution(K::GravityClaw, 0), 2);
  // The second tier is still unchosen, but with three stars it is not open, so nothing is pending.
  EXPECT_EQ(ExoticSystem::PendingEvolutionTier(K::GravityClaw), -1);

  PlayerData::FindExotic(K::PhotonCascade, true)->Shards = 450000;
  EXPECT_EQ(ExoticSystem::PendingEvolutionTier(K::PhotonCascade), 0);  // tier 0 first
  EXPECT_TRUE(ExoticSystem::ChooseEvolution(K::PhotonCascade, 0, 1));
  EXPECT_EQ(ExoticSystem::PendingEvolutionTier(K::PhotonCascade), 1);
  EXPECT_TRUE(ExoticSystem::ChooseEvolution(K::PhotonCascade, 1, 1));
  EXPECT_EQ(chosen_at, (std::vector<std::int32_t>{3, 3, 5}));

  struct Case { std::int32_t star, tier; };
  for (const auto [star, tier] : {Case{3, 0}, Case{5, 1}, Case{4, -1}, Case{0, -1}})
    EXPECT_EQ(ExoticSystem::TierOfStar(star), tier) << star;
}

TEST_F(ExoticTest, NotificationsFollowTheWeekNewStarsAndPendingChoices) {
  Open();
  EXPECT_TRUE(ExoticSystem::HasNotification());  // a week not yet seen
  Recorder<> changed(ExoticSystem::Changed);
  // Marking an already seen week changes nothing, so the second call must not signal.
  ExoticSystem::MarkWeekSeen();
  ExoticSystem::MarkWeekSeen();
  EXPECT_EQ(changed.count(), 1u);
  EXPECT_FALSE(ExoticSystem::HasNotification());

  ExoticSystem::AwardShards(K::IonCage, 7000, "test");
  EXPECT_TRUE(ExoticSystem::WeaponNeedsAttention(K::IonCage));
  EXPECT_TRUE(ExoticSystem::HasNotification());
  ExoticSystem::MarkStarsSeen(K::IonCage);
  EXPECT_FALSE(ExoticSystem::HasNotification());

  // The total is now 87000, three stars. Seeing the stars clears their part of the notice, but the
  // open evolution keeps it up until a choice is made.
  ExoticSystem::AwardShards(K::IonCage, 80000, "test");
  ExoticSystem::MarkStarsSeen(K::IonCage);
  EXPECT_TRUE(ExoticSystem::WeaponNeedsAttention(K::IonCage));  // the evolution waits for a choice
  ExoticSystem::ChooseEvolution(K::IonCage, 0, 1);
  EXPECT_FALSE(ExoticSystem::HasNotification());

  // The seen mark belongs to one week, so moving a full week on brings the notice back with no
  // other change.
  now += ExoticSystem::kWeekSeconds;
  EXPECT_TRUE(ExoticSystem::HasNotification());
}

TEST_F(ExoticTest, PacksPayTheirShardsOncePerPlayerEver) {
  EXPECT_EQ(ExoticSystem::PackRefusal(false), ExoticRefusal::Locked);
  Open();
  AtWeek(1, 5);  // the gravity claw's week
  EXPECT_EQ(ExoticSystem::PackRefusal(false), ExoticRefusal::None);
  EXPECT_EQ(ExoticSystem::OfferedPack(), 0);
  EXPECT_EQ(ExoticSystem::GrantPack(false), 7000);
  // -1 means refused. It must stay distinct from 0, which further down means granted without
  // payment.
  EXPECT_EQ(ExoticSystem::GrantPack(false), -1);
  EXPECT_EQ(ExoticSystem::PackRefusal(false), ExoticRefusal::AlreadyOwned);
  EXPECT_EQ(ExoticSystem::Shards(K::GravityClaw), 7000);
  EXPECT_EQ(ExoticSystem::OfferedPack(), 1);
  EXPECT_FALSE(ExoticSystem::ShardPacksOffered());
  EXPECT_TRUE(ExoticSystem::GrantProduct("brasko.epicexoticpack"));
  EXPECT_EQ(ExoticSystem::Shards(K::GravityClaw), 27000);
  EXPECT_EQ(ExoticSystem::OfferedPack(), -1);
  EXPECT_TRUE(ExoticSystem::ShardPacksOffered());
  EXPECT_DOUBLE_EQ(ExoticSystem::PackMultiplier(), 6);

  // An owned flag lost (a restore) and granted again sets the flag but pays nothing.
  PlayerData::SetExoticPackOwned(false, false);
  // Whether the shards were paid is remembered apart from the owned flag; otherwise clearing and
  // restoring the flag would pay the 7000 again.
  EXPECT_EQ(ExoticSystem::GrantPack(false), 0);
  EXPECT_TRUE(ExoticSystem::OwnsPack(false));
  EXPECT_EQ(ExoticSystem::Shards(K::GravityClaw), 27000);
}

TEST_F(ExoticTest, ShardPacksSellShardsForThisWeeksWeaponUnmultiplied) {
  AtWeek(4, 5);  // the ion cage's week
  // Both packs are owned, so a block would pay sixfold. A shard pack that wrongly used the
  // multiplier would give 240000 instead of 40000.
  PlayerData::SetExoticPackOwned(false, true);
  PlayerData::SetExoticPackOwned(true, true);
  EarnLog log;
  struct Case { std::int32_t pack; std::string product, analytics; std::int64_t shards; };
  std::int64_t total = 0;
  for (const auto& [pack, product, analytics, shards] :
       {Case{0, "brasko.exoticshards1", "small_shard_pack", 40000},
        Case{1, "brasko.exoticshards2", "medium_shard_pack", 120000},
        Case{2, "brasko.exoticshards3", "large_shard_pack", 250000}}) {
    EXPECT_EQ(ExoticSystem::ShardPackProductId(pack), product);
    EXPECT_EQ(ExoticSystem::ShardPackOf(product), pack);
    EXPECT_EQ(ExoticSystem::ShardPackAnalyticsId(pack), analytics);
    // Starts as a kind outside the rotation, so the check below passes only if the grant writes
    // the weapon it paid.
    AttackKind weapon = K::Basic;
    EXPECT_EQ(ExoticSystem::GrantShardPack(pack, weapon), shards);
    EXPECT_EQ(weapon, K::IonCage);
    total += shards;
    EXPECT_EQ(ExoticSystem::Shards(K::IonCage), total);
    EXPECT_EQ(log.earns.back().source, analytics);
  }
  EXPECT_EQ(ExoticSystem::ShardPackOf("brasko.exoticpack"), -1);
  EXPECT_FALSE(ExoticSystem::GrantProduct("brasko.darkmatterpack"));
}

TEST_F(ExoticTest, TheWeaponBakeReadsUnlockedWeaponsDamage) {
  ExoticSystem::AwardShards(K::SolarScythe, 20000, "test");
  const auto list = WeaponMetaEffects::Installed.exotic_weapons();
  // Only weapons with at least one star are listed, and 20000 shards make two stars, hence a
  // single entry with a multiplier of 16.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].first, K::SolarScythe);
  EXPECT_FLOAT_EQ(list[0].second, 16);
  EXPECT_TRUE(ExoticHooks::IsWeaponUnlocked(static_cast<std::int32_t>(K::SolarScythe)));
  EXPECT_EQ(ExoticHooks::Stars(static_cast<std::int32_t>(K::SolarScythe)), 2);
}

}  // namespace
}  // namespace orv::test

namespace orv::test {
namespace {

// The week's weapon on the device's own clock: shards mined or bought while the clock is not the
// server's go to no weapon the player could pick by setting the clock, and reach the server
// week's weapon once it is fetched again.
TEST_F(ExoticTest, TheWeeksWeaponFollowsTheServerClockNotTheDevicesOwn) {
  // Without the fixture's time the rules read the server clock, which is the device clock plus the
  // last fetched offset.
  ExoticSystem::NowHandler = nullptr;
  Open();
  constexpr std::int64_t kWeekMs = ExoticSystem::kWeekSeconds * 1000;
  const std::int64_t device0 = kStarted * 1000;
  clock::SetFakeUnixMillis(device0);
  ServerClock::SetOffsetMs(0);
  const K week0 = ExoticSystem::CurrentWeapon();
  struct Step {
    const char* name;
    std::int64_t device_ms;                 // the device clock, from the start
    std::optional<std::int64_t> server_ms;  // a fetch answering this server time, from the start
    std::int64_t to_week0;                  // shards the server week's weapon holds after one block
  };
  // Each step mines one block. The two mined on the shifted device clock are held back, so the
  // last step pays its own shard and those two on top of the first: 1 + 2 + 1 = 4.
  const Step steps[] = {
      {"fetched: the block pays the week's weapon", 0, 0, 1},
      {"the device clock a week ahead: the shards wait", kWeekMs, std::nullopt, 1},
      {"two weeks ahead: they still wait", 2 * kWeekMs, std::nullopt, 1},
      {"fetched: the same server week gets them all", 2 * kWeekMs, 0, 4},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.name);
    clock::SetFakeUnixMillis(device0 + st.device_ms);
    // The offset is server time minus device time, so two weeks ahead gives minus two weeks and
    // leads back to the first week. The device clock has to move before the fetch; a jump after it
    // would make the shards wait, as in the second step.
    if (st.server_ms) ServerClock::SetOffsetMs(*st.server_ms - st.device_ms);
    EXPECT_EQ(ExoticHooks::OnBlockDestroyed(), 1) << "the block's own shards, shown at once";
    EXPECT_EQ(ExoticSystem::Shards(week0), st.to_week0);
    for (K k : ExoticSystem::WeaponOrder)
      if (k != week0) { EXPECT_EQ(ExoticSystem::Shards(k), 0) << static_cast<int>(k); }
  }
  // A shard pack bought while the clock is untrusted waits (refused, nothing paid).
  ServerClock::MarkUntrusted();
  EXPECT_FALSE(ExoticSystem::GrantProduct(ExoticSystem::ShardPackProductId(0)));
  // Summed over the whole rotation, so that a refused pack paid to some other weapon would show as
  // well.
  std::int64_t total = 0;
  for (K k : ExoticSystem::WeaponOrder) total += ExoticSystem::Shards(k);
  EXPECT_EQ(total, 4);
  // After the next fetch the same product is granted, so the earlier refusal did not use it up.
  ServerClock::SetOffsetMs(0 - 2 * kWeekMs);
  EXPECT_TRUE(ExoticSystem::GrantProduct(ExoticSystem::ShardPackProductId(0)));
  EXPECT_EQ(ExoticSystem::Shards(week0), 4 + ExoticSystem::ShardPackShards(0));
}

// Block shards that wait for a trusted clock are part of the saved record: a kill before the next
// fetch does not lose them, the first trusted block pays them, and what waits is bounded.
TEST_F(ExoticTest, ShardsWaitingForATrustedClockSurviveAKill) {
  ExoticSystem::NowHandler = nullptr;
  Open();
  clock::SetFakeUnixMillis(kStarted * 1000);
  ServerClock::SetOffsetMs(0);
  const K week = ExoticSystem::CurrentWeapon();
  // Reads the stored text itself, past the cached record, to tell what was written from what is
  // only in memory. The default `{}` keeps the parse valid when nothing is stored yet.
  const auto stored = [] { return Json::parse(Prefs().GetString(PlayerData::kKey, "{}")); };

  ServerClock::MarkUntrusted();
  for (int i = 0; i < 3; ++i) ExoticHooks::OnBlockDestroyed();
  EXPECT_EQ(ExoticSystem::Shards(week), 0);
  // The write has to come before the drop: dropping the cache discards whatever was not yet
  // stored, just as a kill would.
  PlayerData::WritePendingToPrefs();
  PlayerData::DropCache();  // the process is killed; only what was written is left
  EXPECT_EQ(stored().value("ExoticUntimedShards", std::int64_t{0}), 3);
  EXPECT_EQ(PlayerData::ExoticUntimedShards(), 3);

  ServerClock::SetOffsetMs(0);  // fetched again
  // Pays the three waiting shards and its own, four in all, and empties the waiting amount so that
  // it cannot be paid again.
  ExoticHooks::OnBlockDestroyed();
  EXPECT_EQ(ExoticSystem::Shards(week), 4) << "the waiting shards come with the first trusted block";
  EXPECT_EQ(PlayerData::ExoticUntimedShards(), 0);
  PlayerData::WritePendingToPrefs();
  PlayerData::DropCache();
  EXPECT_EQ(ExoticSystem::Shards(week), 4) << "paid once, never again after a reload";
  EXPECT_FALSE(stored().contains("ExoticUntimedShards")) << "a record with none is written as before";

  ServerClock::MarkUntrusted();
  // Fills the waiting amount to its limit from zero; the block after it must leave the amount
  // there, not push it past.
  PlayerData::AddExoticUntimedShards(PlayerData::kMaxUntimedExoticShards);
  ExoticHooks::OnBlockDestroyed();
  EXPECT_EQ(PlayerData::ExoticUntimedShards(), PlayerData::kMaxUntimedExoticShards);
}

}  // namespace
}  // namespace orv::test

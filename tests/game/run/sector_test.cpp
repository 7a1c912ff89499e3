// Sector and galaxy progress over their preference keys.
#include <gtest/gtest.h>

#include "game/state/local_save.h"
#include "run_fixture.h"
#include "wire/save/saved_keys.h"

namespace orv::test {
namespace {

using run::SectorProgress;

class SectorTest : public RunTest {};

// With no keys stored, the numbering of sectors and galaxies starts at 1, while a best of 0 means
// that no sector has been completed.
TEST_F(SectorTest, FreshInstall) {
  EXPECT_EQ(SectorProgress::Current(), 1);
  EXPECT_EQ(SectorProgress::Galaxy(), 1);
  EXPECT_EQ(SectorProgress::HighestUnlockedGalaxy(), 1);
  EXPECT_EQ(SectorProgress::SeenGalaxy(), 1);
  EXPECT_FALSE(SectorProgress::HasUnseenGalaxy());
  for (int g = 1; g <= 3; ++g) EXPECT_EQ(SectorProgress::BestCompletedIn(g), 0);
}

TEST_F(SectorTest, Keys) {
  struct Case {
    int galaxy;
    const char* key;
  };
  // Galaxy 1 uses the key without a suffix, and numbers below 1 are taken as galaxy 1. Later
  // galaxies add their number, as in ".g17".
  for (const Case& c : {Case{-1, "orvantis.sector.best"}, Case{1, "orvantis.sector.best"}, Case{2, "orvantis.sector.best.g2"},
                        Case{17, "orvantis.sector.best.g17"}})
    EXPECT_EQ(SectorProgress::BestKeyFor(c.galaxy), c.key);
  // Sector 0 is raised to 1 before it is stored, so two advances end at 3.
  SectorProgress::SetCurrent(0);
  EXPECT_EQ(store_->GetInt("orvantis.sector"), 1);
  SectorProgress::Advance();
  SectorProgress::Advance();
  EXPECT_EQ(store_->GetInt("orvantis.sector"), 3);
  // Galaxy 0 writes to galaxy 1's key, and the negative best is stored as 0.
  SectorProgress::SetBest(0, -5);
  EXPECT_EQ(store_->GetInt("orvantis.sector.best"), 0);
  SectorProgress::NoteCompletedIn(4, 2);
  EXPECT_EQ(store_->GetInt("orvantis.sector.best.g4"), 2);
}

// An old save with a sector but no best sector seeds the best of galaxy 1 from the sector when it
// plays in galaxy 1, else 0; either way the value is stored.
TEST_F(SectorTest, BestOfGalaxyOneIsSeeded) {
  struct Case {
    int galaxy, expected;
  };
  // Being in sector 6 means that 5 are completed, but only in the galaxy being played. In galaxy 3
  // the sector says nothing about galaxy 1, which gets 0.
  for (const Case& c : {Case{1, 5}, Case{3, 0}}) {
    store_->DeleteAll();
    // Without this the second case would read the progress cached by the first.
    SectorProgress::DropCache();
    store_->SetInt("orvantis.sector", 6);
    store_->SetInt("orvantis.galaxy", c.galaxy);
    EXPECT_EQ(SectorProgress::BestCompletedIn(1), c.expected);
    // For the case that expects 0, the key's presence is what shows that the value was really
    // stored.
    ASSERT_TRUE(store_->HasKey("orvantis.sector.best"));
    EXPECT_EQ(store_->GetInt("orvantis.sector.best"), c.expected);
  }
}

TEST_F(SectorTest, UnlockTravelAndSeen) {
  int changed = 0, best = 0;
  // These signals outlive the test while the handlers write to its locals, so the connections must
  // end with the scope.
  ScopedConnection a = SectorProgress::GalaxyChanged().Connect([&] { ++changed; });
  ScopedConnection b = SectorProgress::BestChanged().Connect([&] { ++best; });
  store_->SetInt("orvantis.galaxy.highest", 3);
  EXPECT_FALSE(SectorProgress::UnlockGalaxy(3));
  EXPECT_EQ(changed, 0);
  // The call above has read the highest galaxy as 3. The cache is dropped so that the 2 written
  // next is seen.
  SectorProgress::DropCache();
  store_->SetInt("orvantis.galaxy.highest", 2);
  EXPECT_TRUE(SectorProgress::UnlockGalaxy(3));
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(store_->GetInt("orvantis.galaxy.highest"), 3);
  EXPECT_TRUE(SectorProgress::HasUnseenGalaxy());
  SectorProgress::MarkGalaxiesSeen();
  EXPECT_FALSE(SectorProgress::HasUnseenGalaxy());
  EXPECT_EQ(changed, 2);
  // Nothing is left to mark, so the second call raises no signal.
  SectorProgress::MarkGalaxiesSeen();
  EXPECT_EQ(changed, 2);
  SectorProgress::SetCurrent(5);
  // Galaxy 0 is taken as 1, and travelling starts the sector over at 1 instead of keeping 5.
  SectorProgress::TravelTo(0);
  EXPECT_EQ(SectorProgress::Galaxy(), 1);
  EXPECT_EQ(SectorProgress::Current(), 1);
  EXPECT_EQ(changed, 3);
  SectorProgress::NoteCompletedIn(1, 4);
  // A result below the stored best changes nothing and stays silent, so only the 4 is counted.
  SectorProgress::NoteCompletedIn(1, 2);
  EXPECT_EQ(best, 1);
}

TEST_F(SectorTest, HighestReached) {
  // With nothing completed, a galaxy that is not being played counts as not reached at all, so
  // this is 0 and not 1.
  EXPECT_EQ(SectorProgress::HighestReachedIn(2), 0);
  SectorProgress::SetCurrent(4);
  EXPECT_EQ(SectorProgress::BestCompletedIn(1), 3) << "seeded from the sector";
  SectorProgress::SetBest(1, 0);
  // The best is now 0, but the player stands in sector 4 of this galaxy, and that counts as
  // reached.
  EXPECT_EQ(SectorProgress::HighestReachedIn(1), 4);
  SectorProgress::SetBest(2, 6);
  // Galaxy 2 is not being played, so its result comes from its best alone: 6 completed puts the
  // player at sector 7.
  EXPECT_EQ(SectorProgress::HighestReachedIn(2), 7);
}

TEST_F(SectorTest, InstalledForThePlayerState) {
  SectorProgress::Install();
  SectorProgress::SetCurrent(7);
  // The value is read back through the hook that the player state uses, which shows that Install
  // connected it.
  EXPECT_EQ(orv::SectorProgressHooks::CurrentPlanet(), 7);
  orv::SectorProgressHooks::CurrentPlanetHandler = nullptr;
  orv::SectorProgressHooks::GalaxyHandler = nullptr;
  orv::SectorProgressHooks::HighestGalaxyHandler = nullptr;
  orv::SectorProgressHooks::BestSectorHandler = nullptr;
}

// A save replaced under a running game (a cloud restore) is what the run reads next: progress read
// before it is not kept, and so never written back over the restored values.
TEST_F(SectorTest, AReplacedSaveIsReadAfresh) {
  SectorProgress::Install();  // as the run driver does
  store_->SetInt("orvantis.sector", 4);
  store_->SetInt("orvantis.galaxy", 2);
  store_->SetInt("orvantis.galaxy.highest", 2);
  // These reads put the old values in the cache. Without them the checks after Apply could pass
  // even if a replaced save left the cache in place.
  ASSERT_EQ(SectorProgress::Galaxy(), 2);
  ASSERT_EQ(SectorProgress::Current(), 4);
  ASSERT_EQ(SectorProgress::HighestUnlockedGalaxy(), 2);

  LocalSaveSnapshot s;
  s.Entries = {LocalSaveEntry::Int(SavedKeys::kGalaxy, 5), LocalSaveEntry::Int(SavedKeys::kHighestGalaxy, 6),
               LocalSaveEntry::Int(SavedKeys::kSector, 9)};
  LocalSave::Apply(s);
  EXPECT_EQ(SectorProgress::Galaxy(), 5);
  EXPECT_EQ(SectorProgress::HighestUnlockedGalaxy(), 6);
  EXPECT_EQ(SectorProgress::Current(), 9);
  SectorProgress::Advance();
  // A stale sector of 4 would have advanced to 5 and overwritten the restored 9.
  EXPECT_EQ(store_->GetInt("orvantis.sector"), 10);
  EXPECT_EQ(store_->GetInt("orvantis.galaxy"), 5);
}

}  // namespace
}  // namespace orv::test

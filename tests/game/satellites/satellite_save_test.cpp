// The satellite record in the store: seeding, slots, bounds, stamps ahead of the clock, text that
// cannot be read, and the cache generation.
#include <gtest/gtest.h>

#include "wire/save/saved_keys.h"
#include "tests/game/satellites/satellite_fixture.h"
#include "game/satellites/satellite_saved_keys.h"

namespace orv::test {
namespace {

using satellites::SatelliteData;
using satellites::SatelliteSave;

class SatelliteSaveTest : public SatelliteTest {
 protected:
  // Puts raw text under the record's key and drops the cache, so that Get has to parse it as a
  // fresh launch would.
  SatelliteData Stored(const std::string& text) {
    Prefs().SetString(SatelliteSavedKeys::kRecord, text);
    SatelliteSave::DropCache();
    return SatelliteSave::Get();
  }
};

// A record without TabOpened takes the value of Unlocked. Once TabOpenedSeeded is set, the stored
// false stands even though the feature is unlocked.
TEST_F(SatelliteSaveTest, OldRecordSeedsTabOpenedFromUnlocked) {
  EXPECT_TRUE(Stored(R"({"Unlocked":true})").TabOpened);
  EXPECT_FALSE(Stored(R"({"Unlocked":false})").TabOpened);
  EXPECT_FALSE(Stored(R"({"Unlocked":true,"TabOpened":false,"TabOpenedSeeded":true})").TabOpened);
}

// Writing index 2 into an empty list pads slots 0 and 1 with empty ids. A negative index writes
// nothing, and reading outside the list gives an empty id.
TEST_F(SatelliteSaveTest, EquipSlotsGrowOnDemand) {
  SatelliteData d;
  d.SetEquippedId(2, "x");
  EXPECT_EQ(d.EquippedIds, (std::vector<std::string>{"", "", "x"}));
  d.SetEquippedId(-1, "y");
  EXPECT_EQ(d.EquippedIds.size(), 3u);
  EXPECT_EQ(d.GetEquippedId(5), "");
  EXPECT_EQ(d.GetEquippedId(-1), "");
}

TEST_F(SatelliteSaveTest, LoadedValuesAreBoundedAndFutureStampsRebasedToNow) {
  const std::int64_t now = kNowMs / 1000;
  const SatelliteData d = Stored(R"({"Unlocked":true,"Currency":-5,"ZenithCount":-3,"UnlockedSlots":900,
      "ObservatoryStarted":true,"ObservatoryStored":-1,"ObservatoryAnchor":)" +
                                 std::to_string(now + 86400 * 365) + "}");
  EXPECT_EQ(d.Currency, 0);
  EXPECT_EQ(d.ZenithCount, 0);
  EXPECT_EQ(d.UnlockedSlots, SatelliteSave::kMaxSlots);
  EXPECT_EQ(d.ObservatoryStored, 0);
  // The anchor was stored a year ahead. Left there, it would hold back observatory income until
  // the clock caught up.
  EXPECT_EQ(d.ObservatoryAnchor, now);
  // A stamp in the past is kept as it is.
  EXPECT_EQ(Stored(R"({"ObservatoryStarted":true,"ObservatoryAnchor":)" + std::to_string(now - 60) + "}")
                .ObservatoryAnchor,
            now - 60);
}

TEST_F(SatelliteSaveTest, UnreadableTextIsKeptAsideAndTheRecordStartsFresh) {
  for (const char* bad : {"{\"Unlocked\":tr", "[1,2,3]", "\x01\x02garbage", "42"}) {
    // Removes the copy left by the previous text, so each pass proves its own.
    Prefs().DeleteKey(std::string(SatelliteSavedKeys::kRecord) + ".unreadable");
    const SatelliteData d = Stored(bad);
    EXPECT_FALSE(d.Unlocked) << bad;
    EXPECT_EQ(d.Currency, 0) << bad;
    // Even after the fresh record is written, the copy must still hold the original text byte for
    // byte.
    SatelliteSave::ForceSave();
    EXPECT_EQ(Prefs().GetString(std::string(SatelliteSavedKeys::kRecord) + ".unreadable", ""), bad);
  }
}

TEST_F(SatelliteSaveTest, DropCacheGivesANewRecordAndRaisesTheGenerationTwice) {
  SatelliteSave::Get().Currency = 7;
  // The value has to reach the store first, or the drop below would lose it.
  SatelliteSave::Save();
  const int before = SatelliteSave::Generation();
  SatelliteSave::DropCache();
  EXPECT_EQ(SatelliteSave::Get().Currency, 7);
  // One drop and one reload lie between the two readings, and together they must move the counter
  // by exactly two.
  EXPECT_EQ(SatelliteSave::Generation(), before + 2);
}

}  // namespace
}  // namespace orv::test

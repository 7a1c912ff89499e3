// The drone-mining record: defaults and migration, its list operations, the cache, and stored text
// that cannot be read or holds values out of bounds.
#include <gtest/gtest.h>

#include "wire/save/saved_keys.h"
#include "tests/game/drones/drone_fixture.h"
#include "game/drones/drone_saved_keys.h"

namespace orv::test {
namespace {

using drones::DroneMiningData;
using drones::DroneMiningSave;
using O = drones::SpaceOreType;

using DroneSaveTest = DroneTest;

TEST_F(DroneSaveTest, FreshRecordIsMigratedAndWritten) {
  // Nothing is stored yet, so this first call creates the record, migrates it and writes it
  // without a separate Save.
  const DroneMiningData& d = DroneMiningSave::Get();
  EXPECT_EQ(d.MineLevel, 1);
  EXPECT_EQ(d.ShipGridX, 3);
  EXPECT_EQ(d.LastLaserRegenTime, -1);
  EXPECT_EQ(d.LastAdResetTime, -1);
  EXPECT_EQ(d.UnlockedDroneSlots, 1);
  EXPECT_EQ(d.ReworkVersion, 1);
  EXPECT_EQ(d.MilestoneClaimedLevel, 1);
  EXPECT_TRUE(Prefs().HasKey(DroneSavedKeys::kMining));
}

TEST_F(DroneSaveTest, OldRecordKeepsItsMilestonesAndOwnedOffers) {
  PlayerData::GrantDroneMiningOffer();
  // The text has no ReworkVersion and is therefore migrated. Milestones up to its mine level of 7
  // count as claimed, and the second ore count is Basalt's.
  Prefs().SetString(DroneSavedKeys::kMining, R"({"MineLevel":7,"OreCounts":[0,5]})");
  const DroneMiningData& d = DroneMiningSave::Get();
  EXPECT_EQ(d.MilestoneClaimedLevel, 7);
  // The offer granted above carries over as the small laser cap alone.
  EXPECT_TRUE(d.LegacyLaserCapSmall);
  EXPECT_FALSE(d.LegacyLaserCapLarge);
  EXPECT_EQ(d.GetOreCount(O::Basalt), 5);
  // The offer's omnium is paid once with the load, and not again after a reload.
  EXPECT_EQ(d.GetOreCount(O::Omnium), 500);
  DroneMiningSave::DropCache();
  // The payment must be stored together with the mark that it was made; otherwise this second load
  // would give 1000.
  EXPECT_EQ(DroneMiningSave::Get().GetOreCount(O::Omnium), 500);
}

TEST_F(DroneSaveTest, ListOperations) {
  DroneMiningData d;
  d.AddOre(O::Omnium, 5);
  // Omnium is the ninth ore, so adding it to an empty list fills the eight before it with zeros.
  EXPECT_EQ(d.OreCounts, (std::vector<std::int32_t>{0, 0, 0, 0, 0, 0, 0, 0, 5}));
  d.AddOre(static_cast<O>(-1), 3);
  d.AddOre(static_cast<O>(40), 3);
  // Ore types below or above the enum are ignored and don't lengthen the list.
  EXPECT_EQ(d.OreCounts.size(), 9u);
  d.AddOre(O::Omnium, 2147483647);
  // 5 plus the largest int stops at the largest int instead of wrapping to a negative count.
  EXPECT_EQ(d.GetOreCount(O::Omnium), 2147483647);
  DroneMiningData empty;
  // Spending nothing succeeds even with an empty list, while spending one more than is held fails.
  EXPECT_TRUE(empty.TrySpendOre(O::Basalt, 0));
  EXPECT_FALSE(empty.TrySpendOre(O::Basalt, 1));
  EXPECT_EQ(empty.GetOreCount(static_cast<O>(-2)), 0);
  empty.SetEquippedDroneId(2, "drone_epic_1");
  // Setting slot 2 first pads slots 0 and 1 with empty ids, which stand for free slots.
  EXPECT_EQ(empty.EquippedDroneIds, (std::vector<std::string>{"", "", "drone_epic_1"}));
  empty.SetEquippedDroneId(-1, "x");
  // Slots that are negative or past the end read as free, and writing to a negative one does
  // nothing.
  EXPECT_EQ(empty.GetEquippedDroneId(-1), "");
  EXPECT_EQ(empty.GetEquippedDroneId(7), "");
  EXPECT_EQ(empty.GetOwnedDrone(""), nullptr);
}

TEST_F(DroneSaveTest, DroppedCacheForgetsUnsavedChanges) {
  // AddOre changes only the cached record. The first Get has already written one without this ore,
  // and that is what the last line loads.
  DroneMiningSave::Get().AddOre(O::Basalt, 9);
  DroneMiningSave::DropCache();
  DroneMiningSave::Save();  // nothing cached: writes nothing
  EXPECT_FALSE(DroneMiningSave::IsCached());
  EXPECT_EQ(DroneMiningSave::Get().GetOreCount(O::Basalt), 0);
}

TEST_F(DroneSaveTest, UnreadableTextIsKeptAsideAndOtherKeysStay) {
  // Broken JSON, valid JSON that isn't an object, and bytes that aren't JSON at all.
  const std::vector<std::string> texts = {"{torn", "[]", "\x01\x02garbage"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    // Without this the record from the previous round would still be cached and the new text never
    // read.
    DroneMiningSave::DropCache();
    // Removes the copy kept in the previous round, so the check below can only see this round's.
    Prefs().DeleteKey(std::string(DroneSavedKeys::kMining) + ".unreadable");
    Prefs().SetString("orvantis.other", "keep");
    Prefs().SetString(DroneSavedKeys::kMining, text);
    // Play goes on with a fresh, migrated record while the old text stays under its own key.
    EXPECT_EQ(DroneMiningSave::Get().ReworkVersion, 1);
    EXPECT_EQ(Prefs().GetString(std::string(DroneSavedKeys::kMining) + ".unreadable"), text);
    EXPECT_EQ(Prefs().GetString("orvantis.other"), "keep");
  }
}

TEST_F(DroneSaveTest, StoredValuesAreBounded) {
  // The record already has the current ReworkVersion, so the bounds are shown to apply without a
  // migration. It holds twelve ore counts where nine are kept, and an owned drone listed twice.
  Prefs().SetString(DroneSavedKeys::kMining,
                    R"({"OreCounts":[-5,3,1,1,1,1,1,1,1,1,1,1],"Laser":-3,"UnlockedDroneSlots":-2,)"
                    R"("OwnedDrones":[{"Id":"drone_common_1","Level":99999999},{"Id":"drone_common_1","Level":4},)"
                    R"({"Id":"","Level":3}],"ReworkVersion":1})");
  const DroneMiningData& d = DroneMiningSave::Get();
  EXPECT_EQ(d.GetOreCount(O::Regolith), 0);
  EXPECT_EQ(d.OreCounts.size(), 9u);
  EXPECT_EQ(d.Laser, 0);
  // One slot is the least a record can have, so -2 becomes 1 and not 0.
  EXPECT_EQ(d.UnlockedDroneSlots, 1);
  // The second entry with the same id and the one with an empty id are dropped.
  ASSERT_EQ(d.OwnedDrones.size(), 1u);
  EXPECT_EQ(d.OwnedDrones[0].Level, drones::kMaxDroneLevel);
  EXPECT_EQ(drones::DroneSystem::GetLevel("drone_common_1"), drones::kMaxDroneLevel);
  // The level limit for stored records is not below the catalogue's own cap, so a drone cut to it
  // counts as fully upgraded.
  EXPECT_TRUE(drones::DroneSystem::IsMaxLevel(Def("drone_common_1")));
}

}  // namespace
}  // namespace orv::test

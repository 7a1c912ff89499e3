// Player records: stored text form, loading, normalising, migrating, batches and dropping.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/platform/stored_text.h"
#include "state_fixture.h"

namespace orv::test {
namespace {

using LoadTest = StateTest;

// A first load builds the whole record in memory, with an entry for each weapon and skill, and
// leaves the store untouched. Basic is owned from the start, which is why the unlock count begins
// at 1.
TEST_F(LoadTest, NoStoredTextGivesANewRecordAndWritesNothing) {
  const auto& d = PlayerData::Record();
  EXPECT_EQ(d.SaveVersion, 3);
  EXPECT_EQ(d.AttackStates.size(), 20u);
  EXPECT_EQ(d.SkillStates.size(), 9u);
  EXPECT_EQ(d.EquippedInventoryItems, (std::vector<std::string>{"", "", ""}));
  const auto basic = PlayerData::GetAttackState(AttackKind::Basic);
  EXPECT_TRUE(basic.Owned);
  EXPECT_EQ(basic.UnlockStep, 1);
  EXPECT_EQ(basic.Level, 1);
  EXPECT_EQ(PlayerData::GlobalUnlockCount(), 1);
  EXPECT_EQ(d.ExoticSeenWeek, std::numeric_limits<std::int32_t>::min());
  EXPECT_FALSE(store_->HasKey(PlayerData::kKey));
  EXPECT_FALSE(store_->HasKey(PlayerData::kInventoryKey));
  EXPECT_EQ(store_->save_count(), 0);
}

TEST_F(LoadTest, StoredTextFormHasEveryFieldInOrder) {
  // Loading alone stores nothing, so some change has to be made before there is a text to examine.
  PlayerData::AwardGems(5, "test");
  const Json j = StoredJson();
  ASSERT_TRUE(j.is_object());
  // The count with the first and last key pins the stored layout, so a field added to the record
  // must be reflected here. Keys come in the order written, not sorted: AttackStates would
  // otherwise precede Credits.
  EXPECT_EQ(j.size(), 77u);
  EXPECT_EQ(j.begin().key(), "Credits");
  EXPECT_EQ((--j.end()).key(), "OfflineLastSeenUnix");
  // Zero credits are an object, never a bare number.
  EXPECT_EQ(j["Credits"], Json::parse(R"({"mantissa":0.0,"exponent":0})"));
  EXPECT_EQ(j["NoAdsFirstEcpm"], -1.0);
  EXPECT_EQ(j["ExoticSeenWeek"], -2147483648LL);
  EXPECT_EQ(j["Gems"], 5);
  // A weapon not owned reads back with step 0 and level 0, its kind as an integer.
  const Json& star = j["AttackStates"][1];
  EXPECT_EQ(star, Json::parse(R"({"Kind":1,"Owned":false,"UnlockStep":0,"Level":0})"));
  // Saving then loading again gives the same record.
  const std::string text = store_->GetString(PlayerData::kKey);
  // Without dropping the cache the comparison would see the record still in memory and prove
  // nothing about reading.
  PlayerData::DropCache();
  EXPECT_EQ(ToJsonText(PlayerData::Record()), text);
}

TEST_F(LoadTest, AbsentMembersKeepTheirDefaults) {
  // A member the record does not know is ignored and does not make the text unreadable.
  Prefs().SetString(PlayerData::kKey, R"({"Gems":12,"Unknown":{"x":1}})");
  const auto& d = PlayerData::Record();
  EXPECT_EQ(d.Gems, 12);
  EXPECT_EQ(d.ExoticSeenWeek, std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(d.NoAdsFirstEcpm, -1.0);
  EXPECT_EQ(d.NoAdsEcpmDivisor, 1.0);
  // No SaveVersion member reads as 0: every migration runs and the result is saved at once.
  EXPECT_EQ(d.SaveVersion, 3);
  EXPECT_EQ(StoredJson()["SaveVersion"], 3);
}

TEST_F(LoadTest, UnreadableTextStartsFreshAndIsKeptAside) {
  Prefs().SetString(PlayerData::kKey, "{not json");
  // This is valid JSON, but its top level is a list where an object is needed, so the text as a
  // whole counts as unreadable. A single bad member inside an object is handled differently: that
  // member alone falls back.
  Prefs().SetString(PlayerData::kInventoryKey, R"([{"OwnedInventoryItems":5}])");
  EXPECT_EQ(PlayerData::Gems(), 0);
  EXPECT_EQ(PlayerData::Record().SaveVersion, 3);
  EXPECT_EQ(store_->GetString("orvantis.playerdata.unreadable"), "{not json");
  EXPECT_EQ(store_->GetString("orvantis.inventory.unreadable"), R"([{"OwnedInventoryItems":5}])");
  // The award saves a new record over the main key, and the copy set aside must survive that.
  PlayerData::AwardGems(1, "x");
  EXPECT_EQ(store_->GetString("orvantis.playerdata.unreadable"), "{not json");
  // A second fault keeps the first copy and sets the new text aside beside it.
  PlayerData::DropCache();
  // The text is cut off in the middle of a member. Even the gems that could be made out are not
  // salvaged, because the text does not parse.
  Prefs().SetString(PlayerData::kKey, R"({"Gems":3,"Cr)");
  EXPECT_EQ(PlayerData::Gems(), 0);
  EXPECT_EQ(store_->GetString("orvantis.playerdata.unreadable"), "{not json");
  EXPECT_EQ(store_->GetString("orvantis.playerdata.unreadable.2"), R"({"Gems":3,"Cr)");
}

// The player's game set aside after a fault and a fresh one played: once the copy reads (here
// written as a later build reads it) the game that got further is the record, the other kept
// aside, and the player is told.
TEST_F(LoadTest, AFreshGameAfterAFaultIsWeighedAgainstTheEarlierGameOnceItReads) {
  // The earlier game as it was saved.
  PlayerData::SetOnboardingStage(4);
  PlayerData::AwardGems(500, "x");
  // The text is held in a local because each case below empties the store.
  const std::string earlier = store_->GetString(PlayerData::kKey);
  struct Case {
    const char* what;
    std::int32_t fresh_stage;
    std::int64_t gems;
    unsigned told;
  };
  // The earlier game stands at stage 4, so it beats a fresh game at stage 2 and loses to one at
  // stage 6. It loses the second time despite its 500 gems against 1, so gems do not outweigh the
  // stage.
  const Case cases[] = {
      {"the earlier game got further", 2, 500, kCopyOverFresh},
      {"the fresh game got further", 6, 1, kFreshOverCopy},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both the store and the cached record have to go, or the second case would start from the
    // first case's outcome.
    store_->DeleteAll();
    PlayerData::DropCache();
    TakeRecoveries();
    Prefs().SetString(PlayerData::kKey, "{not json");
    Prefs().SetString(PlayerData::kInventoryKey, "{torn");
    EXPECT_EQ(PlayerData::Gems(), 0);
    // The marker's value is the key under which the unreadable copy lies, which ties the fresh
    // game to the copy it must later be weighed against. The record and the inventory each have
    // their own marker.
    EXPECT_EQ(store_->GetString("orvantis.playerdata.fresh"), "orvantis.playerdata.unreadable");
    EXPECT_EQ(store_->GetString("orvantis.inventory.fresh"), "orvantis.inventory.unreadable");
    PlayerData::SetOnboardingStage(c.fresh_stage);
    PlayerData::AwardGems(1, "x");
    store_->SetString("orvantis.playerdata.unreadable", earlier);
    // The earlier game's items, weighed on their own: more than the fresh game's none.
    store_->SetString(PlayerData::kInventoryKey, R"({"OwnedInventoryItems":[],"OwnedBlueprints":[]})");
    store_->SetString("orvantis.inventory.unreadable", R"({"OwnedInventoryItems":[{"InstanceId":"a"}]})");

    // The weighing happens on loading, so the cache is dropped and the next read sets it off.
    PlayerData::DropCache();
    EXPECT_EQ(PlayerData::Gems(), c.gems);
    // The flags are combined over both records. The inventory copy wins in each case, so the
    // second case reports both outcomes: fresh record over copy, and copied items over fresh ones.
    EXPECT_EQ(TakeRecoveries(), c.told | kCopyOverFresh) << "the items came back in either case";
    // The losing text stays under its key, but it no longer counts as waiting, so a later load
    // does not weigh it again.
    EXPECT_TRUE(UnweighedCopies(*store_, PlayerData::kKey).empty());
    EXPECT_TRUE(UnweighedCopies(*store_, PlayerData::kInventoryKey).empty());
    EXPECT_EQ(store_->GetString("orvantis.inventory.unreadable"), R"({"OwnedInventoryItems":[],"OwnedBlueprints":[]})")
        << "the fresh game's empty inventory went aside";
    const std::string aside = store_->GetString("orvantis.playerdata.unreadable");
    // When the copy wins, the two texts change places and the fresh game with its single gem lies
    // aside. The comma in the search keeps a longer number that starts with 1 from matching. When
    // the fresh game wins, the copy stays where it was, unchanged.
    if (c.told == kCopyOverFresh) {
      EXPECT_NE(aside.find("\"Gems\":1,"), std::string::npos) << aside;
    } else {
      EXPECT_EQ(aside, earlier);
    }
  }
}

// Reading is lenient member by member, and inside lists entry by entry. In the weapon cases the
// junk entry 7 is dropped and the real state after it keeps level 9, while the state whose level
// is an object stays with level 0.
TEST_F(LoadTest, OneBadMemberKeepsTheRestOfThePlayersRecord) {
  // Progress in every part of the record, then one member spoilt per case.
  const Json good = Json::parse(R"({"Credits":{"mantissa":5.0,"exponent":12},"Gems":250,"Prestige":40,
      "OnboardingStage":6,"SaveVersion":3,"PrestigeUpgradeLevels":[2,3,4],
      "AttackStates":[{"Kind":0,"Owned":true,"UnlockStep":1,"Level":9}]})");
  struct Case {
    const char* name;
    const char* member;
    Json value;
  } cases[] = {
      {"gems as a text", "Gems", "lots"},
      {"gems past 64 bits", "Gems", 1e30},
      {"credits as a list", "Credits", Json::array({1, 2})},
      {"prestige as a flag", "Prestige", true},
      {"the onboarding stage as a text", "OnboardingStage", "six"},
      {"the onboarding stage past 32 bits", "OnboardingStage", 1e12},
      {"an upgrade level as a text", "PrestigeUpgradeLevels", Json::array({2, "x", 4})},
      {"a weapon state that is no record", "AttackStates", Json::array({7, good["AttackStates"][0]})},
      {"a weapon level as an object", "AttackStates", Json::parse(R"([{"Kind":0,"Owned":true,"UnlockStep":1,"Level":{}}])")},
      {"the exotic list as a number", "ExoticWeapons", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerData::DropCache();
    Json stored = good;
    // Each case starts from an intact copy with one member replaced, so any other difference in
    // the loaded record is damage that spread.
    stored[c.member] = c.value;
    Prefs().SetString(PlayerData::kKey, stored.dump());
    const auto& d = PlayerData::Record();
    const std::string m = c.member;
    // A number too large for its field falls back to the default instead of being clamped: 1e30
    // gems read as 0, and so does stage 1e12.
    EXPECT_EQ(d.Gems, m == "Gems" ? 0 : 250);
    EXPECT_EQ(d.Credits, m == "Credits" ? BigDouble() : BigDouble::FromParts(5.0, 12));
    EXPECT_EQ(d.Prestige, m == "Prestige" ? 0 : 40);
    EXPECT_EQ(d.OnboardingStage, m == "OnboardingStage" ? 0 : 6);
    // An unreadable level becomes 0 in place. Dropping it would shift the 4 to index 1 and give
    // that level to another upgrade.
    if (c.value.is_array() && m == "PrestigeUpgradeLevels")
      EXPECT_EQ(d.PrestigeUpgradeLevels, (std::vector<std::int32_t>{2, 0, 4}));
    else
      EXPECT_EQ(d.PrestigeUpgradeLevels, (std::vector<std::int32_t>{2, 3, 4}));
    // A level that cannot be read is the state's default level.
    EXPECT_EQ(PlayerData::GetAttackState(AttackKind::Basic).Level, m == "AttackStates" && c.value.size() == 1 ? 0 : 9);
    EXPECT_FALSE(store_->HasKey("orvantis.playerdata.unreadable")) << "a record that reads is not set aside";
  }
}

// An item with one bad field stays and takes that field's default, while an entry that is no
// object at all is dropped, so four entries give three items. Blueprints of the wrong shape do not
// harm the items beside them.
TEST_F(LoadTest, OneBadMemberOfAnInventoryItemKeepsTheOtherItems) {
  Prefs().SetString(PlayerData::kInventoryKey, R"({"OwnedInventoryItems":[
      {"InstanceId":"a","ItemId":"gun","Level":4},
      {"InstanceId":"b","ItemId":"hat","Level":"high"},
      "junk",
      {"InstanceId":"c","ItemId":"boot","Level":2}],
    "OwnedBlueprints":{"x":1}})");
  const auto& items = PlayerData::OwnedInventoryItems();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].Level, 4);
  EXPECT_EQ(items[1].InstanceId, "b");
  EXPECT_EQ(items[1].Level, 1) << "the default level, raised to the lowest the gear has";
  EXPECT_EQ(items[2].InstanceId, "c");
  EXPECT_FALSE(store_->HasKey("orvantis.inventory.unreadable"));
}

// Each case stores a record of a given version and loads it. Steps run in order from the stored
// version up to 3, so a version 0 record passes through the later steps as well.
TEST_F(LoadTest, MigrationVectors) {
  struct Case {
    const char* name;
    std::int32_t version;
    std::vector<std::int32_t> levels;
    std::int32_t unlock_count;
    std::int32_t meta_count;
    std::vector<std::int32_t> want_levels;
    std::int32_t want_unlock;
    std::int32_t want_meta;
  };
  // The version 0 list gets two zeros at index 3 and its unlock count grows by the same two, 5 to
  // 7; the rescaling that follows leaves the zero alone. From version 1, index 3 is multiplied by
  // four up to 16, so 3 becomes 12. For 900000000 the product would not fit 32 bits, so the cap
  // has to hold without overflowing.
  const std::vector<Case> cases = {
      {"v0 inserts two levels at index 3", 0, {1, 2, 3, 5, 6}, 5, 0, {1, 2, 3, 0, 0, 5, 6}, 7, 0},
      {"v0 short list is left alone", 0, {1, 2, 3}, 3, 0, {1, 2, 3}, 3, 0},
      {"v1 rescales index 3", 1, {0, 0, 0, 3}, 4, 0, {0, 0, 0, 12}, 4, 0},
      {"v1 caps index 3 at 16", 1, {0, 0, 0, 4}, 4, 0, {0, 0, 0, 16}, 4, 0},
      {"v1 caps a large level", 1, {0, 0, 0, 900000000}, 4, 0, {0, 0, 0, 16}, 4, 0},
      {"v2 meta count 9 becomes 10", 2, {}, 0, 9, {}, 0, 10},
      {"v2 meta count 8 stays", 2, {}, 0, 8, {}, 0, 8},
      {"v3 runs nothing", 3, {0, 0, 0, 3}, 5, 9, {0, 0, 0, 3}, 5, 9},
      {"newer version stays", 7, {0, 0, 0, 3}, 5, 9, {0, 0, 0, 3}, 5, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerData::DropCache();
    StoreRecord([&](PlayerDataDto& d) {
      d.SaveVersion = c.version;
      d.PrestigeUpgradeLevels = c.levels;
      d.PrestigeUpgradeUnlockCount = c.unlock_count;
      d.WeaponMetaUnlockCount = c.meta_count;
    });
    // Taken after the record is stored, so the difference below counts just the saves that loading
    // makes.
    const int saves_before = store_->save_count();
    const auto& d = PlayerData::Record();
    EXPECT_EQ(d.PrestigeUpgradeLevels, c.want_levels);
    EXPECT_EQ(d.PrestigeUpgradeUnlockCount, c.want_unlock);
    EXPECT_EQ(d.WeaponMetaUnlockCount, c.want_meta);
    // A version above 3 is kept as stored, not lowered, and none of the steps touch its data.
    EXPECT_EQ(d.SaveVersion, std::max(3, c.version));
    // However many steps run, they share one save, and a record that is current is not written
    // back.
    EXPECT_EQ(store_->save_count() - saves_before, c.version < 3 ? 1 : 0);
  }
}

// Survivors are renumbered by their old step, not by their place in the list. With kind 9 gone,
// steps 1, 3 and 5 become 1, 2 and 3, so ChainArc comes before Mortar although it is stored after
// it. The unlock count is brought into line, and an undefined kind is taken out of the pending
// picks too.
TEST_F(LoadTest, UndefinedOwnedWeaponIsRemovedAndTheRestRenumbered) {
  StoreRecord([](PlayerDataDto& d) {
    d.SaveVersion = 3;
    d.AttackStates = {
        {AttackKind::Basic, true, 1, 4},
        {static_cast<AttackKind>(9), true, 2, 7},
        {AttackKind::Mortar, true, 5, 3},
        {AttackKind::ChainArc, true, 3, 2},
    };
    d.GlobalUnlockCount = 4;
    d.PendingUnlockPicks = {static_cast<AttackKind>(8), AttackKind::DrillLance};
  });
  EXPECT_EQ(PlayerData::GlobalUnlockCount(), 3);
  EXPECT_EQ(PlayerData::GetAttackState(AttackKind::Basic).UnlockStep, 1);
  EXPECT_EQ(PlayerData::GetAttackState(AttackKind::ChainArc).UnlockStep, 2);
  EXPECT_EQ(PlayerData::GetAttackState(AttackKind::Mortar).UnlockStep, 3);
  EXPECT_EQ(PlayerData::GetAttackState(AttackKind::Mortar).Level, 3);  // levels untouched
  EXPECT_EQ(PlayerData::FindAttackIndex(static_cast<AttackKind>(9)), -1);
  // Loading fills in the kinds that were not stored, so the list has its full length again after
  // the removal.
  EXPECT_EQ(PlayerData::Record().AttackStates.size(), 20u);
  EXPECT_EQ(PlayerData::Record().PendingUnlockPicks, std::vector<AttackKind>{AttackKind::DrillLance});
}

// The stored state says Basic is not owned; loading overrides that and counts it as an unlock.
TEST_F(LoadTest, BasicIsAlwaysOwned) {
  StoreRecord([](PlayerDataDto& d) {
    d.SaveVersion = 3;
    d.AttackStates = {{AttackKind::Basic, false, 0, 0}};
  });
  EXPECT_TRUE(PlayerData::GetAttackState(AttackKind::Basic).Owned);
  EXPECT_EQ(PlayerData::GlobalUnlockCount(), 1);
}

TEST_F(LoadTest, EquippedSkillsAreNormalised) {
  struct Case {
    std::vector<std::int32_t> stored;
    std::vector<SkillKind> owned;
    std::vector<std::int32_t> want;
  };
  using K = SkillKind;
  // A repeated skill keeps its last place, so 2, 5, 2 becomes 5, 2 and not 2, 5. Eight owned
  // skills are cut down to the first six.
  const std::vector<Case> cases = {
      {{2, 5, 2}, {K::MoveSpeed, K::IncomeMultiplier}, {5, 2}},
      {{0, 1, 2, 3, 4, 5, 6, 7},
       {K::BaseDamage, K::StackingDamage, K::MoveSpeed, K::RevenueProc, K::SystemicOverride, K::IncomeMultiplier,
        K::CapitalYield, K::SpecialBlockGen},
       {0, 1, 2, 3, 4, 5}},
      {{3, 42, -1, 1}, {K::StackingDamage}, {1}},  // undefined and not owned entries go
  };
  for (const auto& c : cases) {
    PlayerData::DropCache();
    StoreRecord([&](PlayerDataDto& d) {
      d.SaveVersion = 3;
      // Ownership has to be stored as well, because an equipped skill that is not owned is
      // removed. The skills left out here are added on loading, which is why nine states come
      // back.
      for (SkillKind k : c.owned) d.SkillStates.push_back({k, true, Rarity::Common, 1});
      d.EquippedSkills = c.stored;
    });
    EXPECT_EQ(PlayerData::EquippedSkillsRaw(), c.want);
    EXPECT_EQ(PlayerData::AllSkillStates().size(), 9u);
  }
}

// Sources and loot run parallel to PendingChests, entry by entry, and the queue's length decides.
// Short lists are padded at the end, with "queue" for a source and an empty text for loot, and
// long ones lose their tail.
TEST_F(LoadTest, ChestSideListsFollowTheQueue) {
  StoreRecord([](PlayerDataDto& d) {
    d.SaveVersion = 3;
    d.PendingChests = {0, 1, 2};
    d.PendingChestSources = {"battlepass"};
  });
  EXPECT_EQ(PlayerData::Record().PendingChestSources, (std::vector<std::string>{"battlepass", "queue", "queue"}));
  EXPECT_EQ(PlayerData::Record().PendingChestLoot, (std::vector<std::string>{"", "", ""}));
  // The first record is still cached; without this the checks below would see it instead of the
  // one stored next.
  PlayerData::DropCache();
  StoreRecord([](PlayerDataDto& d) {
    d.SaveVersion = 3;
    d.PendingChests = {0};
    d.PendingChestSources = {"a", "b"};
    d.PendingChestLoot = {"x", "y", "z"};
  });
  EXPECT_EQ(PlayerData::Record().PendingChestSources, std::vector<std::string>{"a"});
  EXPECT_EQ(PlayerData::Record().PendingChestLoot, std::vector<std::string>{"x"});
}

// Null entries are removed from the list, not turned into default weapons, so the one real entry
// moves to the front with its shards intact.
TEST_F(LoadTest, NegativeCountersAndNullExoticEntriesAreRepaired) {
  Prefs().SetString(PlayerData::kKey,
                    R"({"SaveVersion":3,"DarkMatter":-5,"DarkMatterPaid":-1,"PrestigeUpgradeUnlockCount":-2,)"
                    R"("ExoticWeapons":[null,{"Kind":18,"Shards":4},null]})");
  const auto& d = PlayerData::Record();
  EXPECT_EQ(d.DarkMatter, 0);
  EXPECT_EQ(d.DarkMatterPaid, 0);
  EXPECT_EQ(d.PrestigeUpgradeUnlockCount, 0);
  ASSERT_EQ(d.ExoticWeapons.size(), 1u);
  EXPECT_EQ(d.ExoticWeapons[0].Kind, AttackKind::SolarScythe);
  EXPECT_EQ(d.ExoticWeapons[0].Shards, 4);
}

// Values no play produces, as a hostile or damaged save holds them, load bounded.
TEST_F(LoadTest, AbsurdAmountsAndLevelsLoadBounded) {
  struct Case {
    const char* members;  // the stored members besides the version
    std::function<void(const PlayerDataDto&)> check;
  };
  // Amounts below zero and those that are no number become zero, while ones that are too large are
  // cut to a limit. The last case is the control: ordinary values must pass through unchanged.
  const std::vector<Case> cases = {
      {R"("Credits":{"mantissa":-3.5,"exponent":40})", [](const auto& d) { EXPECT_TRUE(d.Credits.IsZero()); }},
      {R"("Credits":{"mantissa":2.5,"exponent":9223372036854775807})",
       [](const auto& d) {
         // Just the exponent is cut to the limit. The mantissa stays, so a huge balance remains
         // huge instead of dropping to nothing.
         EXPECT_EQ(d.Credits.exponent(), 1000000);
         EXPECT_EQ(d.Credits.mantissa(), 2.5);
       }},
      {R"("CreditsThisPrestige":{"mantissa":"NaN","exponent":3})",
       [](const auto& d) { EXPECT_TRUE(d.CreditsThisPrestige.IsZero()); }},
      {R"("Gems":-9223372036854775808,"Energy":-4,"Prestige":-1)",
       [](const auto& d) {
         EXPECT_EQ(d.Gems, 0);
         EXPECT_EQ(d.Energy, 0);
         EXPECT_EQ(d.Prestige, 0);
       }},
      {R"("AttackStates":[{"Kind":0,"Owned":true,"UnlockStep":1,"Level":2147483647}])",
       [](const auto& d) {
         // The state is looked up by kind, so the check does not depend on where loading places
         // Basic in the list.
         EXPECT_EQ(d.AttackStates[static_cast<std::size_t>(PlayerData::FindAttackIndexIn(d.AttackStates, AttackKind::Basic))]
                       .Level,
                   PlayerData::kMaxAttackLevel);
       }},
      {R"("SupernovaUpgradeLevels":[-1,2147483647,3],"SupernovaCount":2147483647)",
       [](const auto& d) {
         // Bounds apply to each level separately: the -1 rises to 0, the largest integer falls to
         // the limit and the 3 between those bounds is kept.
         EXPECT_EQ(d.SupernovaUpgradeLevels, (std::vector<std::int32_t>{0, PlayerData::kMaxAttackLevel, 3}));
         EXPECT_EQ(d.SupernovaCount, PlayerData::kMaxAttackLevel);
       }},
      {R"("ExoticUntimedShards":9223372036854775807)",
       [](const auto& d) { EXPECT_EQ(d.ExoticUntimedShards, PlayerData::kMaxUntimedExoticShards); }},
      {R"("ExoticUntimedShards":-5)", [](const auto& d) { EXPECT_EQ(d.ExoticUntimedShards, 0); }},
      {R"("Credits":{"mantissa":1.5,"exponent":12},"Gems":150)",
       [](const auto& d) {
         EXPECT_EQ(d.Credits, BigDouble::FromParts(1.5, 12)) << "a playable save is kept as it is";
         EXPECT_EQ(d.Gems, 150);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.members);
    // The version is written in front of each case so that no migration runs and the bounds alone
    // explain the result.
    Prefs().SetString(PlayerData::kKey, std::string(R"({"SaveVersion":3,)") + c.members + "}");
    PlayerData::DropCache();
    c.check(PlayerData::Record());
  }
}

// The older layout kept items in the player record. Loading moves them to the inventory and
// matches them by InstanceId, so i1, present in both, is not added twice.
TEST_F(LoadTest, LegacyItemsMoveIntoTheInventoryWithoutDuplicates) {
  InventoryDto inv;
  inv.OwnedInventoryItems = {{"i1", "hull_a", 2, 0}};
  Prefs().SetString(PlayerData::kInventoryKey, ToJsonText(inv));
  StoreRecord([](PlayerDataDto& d) {
    d.SaveVersion = 3;
    d.OwnedInventoryItems = {{"i1", "hull_a", 9, 9}, {"i2", "reactor_b", 1, 0}};
    d.OwnedBlueprints = {{"b1", "thruster_c"}};
  });
  const auto& items = PlayerData::OwnedInventoryItems();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].Level, 2);  // the inventory's copy wins
  EXPECT_EQ(items[1].InstanceId, "i2");
  EXPECT_EQ(PlayerData::OwnedBlueprints().size(), 1u);
  // The old lists are emptied after the move, so a later load finds nothing left to move.
  EXPECT_TRUE(PlayerData::Record().OwnedInventoryItems.empty());
  EXPECT_TRUE(PlayerData::Record().OwnedBlueprints.empty());
  // Both records were written; the ever-owned list was back-filled from the inventory.
  EXPECT_EQ(FromJsonText<InventoryDto>(store_->GetString(PlayerData::kInventoryKey))->OwnedInventoryItems.size(), 2u);
  // The list holds item ids, not instance ids. Blueprints carry a bp: prefix, which keeps them
  // apart from an owned item with the same id.
  EXPECT_EQ(PlayerData::Record().EverOwnedItemIds,
            (std::vector<std::string>{"hull_a", "reactor_b", "bp:thruster_c"}));
  EXPECT_TRUE(StoredJson()["OwnedInventoryItems"].empty());
}

// A null in the old lists is passed over while the entries beside it still move. The rest of the
// record must survive as well, hence the check on gems and on the copy that must not exist.
TEST_F(LoadTest, AbsentLegacyEntriesAreSkippedNotFatal) {
  Prefs().SetString(PlayerData::kKey,
                    R"({"SaveVersion":3,"Gems":42,"OwnedInventoryItems":[null,{"InstanceId":"i9","ItemId":"hull_a"}],)"
                    R"("OwnedBlueprints":[null,{"InstanceId":"b1","ProducesItemId":"thruster_c"},null]})");
  EXPECT_EQ(PlayerData::Gems(), 42);
  ASSERT_EQ(PlayerData::OwnedInventoryItems().size(), 1u);
  EXPECT_EQ(PlayerData::OwnedInventoryItems()[0].InstanceId, "i9");
  ASSERT_EQ(PlayerData::OwnedBlueprints().size(), 1u);
  EXPECT_EQ(PlayerData::OwnedBlueprints()[0].InstanceId, "b1");
  EXPECT_TRUE(PlayerData::Record().OwnedInventoryItems.empty());
  EXPECT_FALSE(store_->HasKey("orvantis.playerdata.unreadable"));
}

TEST_F(LoadTest, BatchHoldsSavesAndCollectionEventsUntilTheOutermostEnd) {
  // Loading may write on its own, so it is done before the saves are counted.
  PlayerData::EnsureLoaded();
  Recorder<> inv(PlayerData::InventoryChanged), chests(PlayerData::ChestsChanged);
  const int before = store_->save_count();
  // Saves and collection events are held back until the outermost batch ends. Inside it not even
  // the key is written, so the store sees no state between the ten awards and the chest.
  PlayerData::Batch([&] {
    for (int i = 0; i < 10; ++i) PlayerData::AwardGems(1, "test");
    PlayerData::Batch([&] { PlayerData::GrantChest(ChestType::Large, "", nullptr); });
    EXPECT_EQ(store_->save_count(), before);  // inner end does not flush
    PlayerData::RaiseInventoryChanged();
    EXPECT_EQ(chests.count(), 0u);
    EXPECT_EQ(inv.count(), 0u);
    EXPECT_FALSE(store_->HasKey(PlayerData::kKey));
  });
  // Ten awards and a chest give one save, and each event held back is raised once after the body
  // has finished.
  EXPECT_EQ(store_->save_count(), before + 1);
  EXPECT_EQ(StoredJson()["Gems"], 10);
  EXPECT_EQ(chests.count(), 1u);
  EXPECT_EQ(inv.count(), 1u);
}

// An exception passes through to the caller, but changes made before it are kept and saved; a
// batch does not roll back.
TEST_F(LoadTest, BatchThatThrowsStillFlushes) {
  PlayerData::EnsureLoaded();
  EXPECT_THROW(PlayerData::Batch([] {
                 PlayerData::AwardGems(3, "test");
                 throw std::runtime_error("body failed");
               }),
               std::runtime_error);
  EXPECT_EQ(StoredJson()["Gems"], 3);
  // Were the batch still open after the throw, this award would stay in memory and the stored
  // count would remain 3.
  PlayerData::AwardGems(1, "test");  // not stuck inside a batch
  EXPECT_EQ(StoredJson()["Gems"], 4);
}

TEST_F(LoadTest, SpendThenGrantInABatchReachesTheStoreInOneFlush) {
  // A roll bought with gems: the spend and the granted skill land together or not at all.
  StoreRecord([](PlayerDataDto& d) {
    d.SaveVersion = 3;
    d.Gems = 150;
  });
  PlayerData::EnsureLoaded();
  const int before = store_->save_count();
  // Both steps change the cached record, and the single write at the end carries the spend and the
  // skill together. An ASSERT that fails in here leaves just the lambda, so the checks after the
  // batch still run.
  PlayerData::Batch([] {
    ASSERT_TRUE(PlayerData::TrySpendGems(100, "skill_roll"));
    SkillKind k;
    bool is_new;
    ASSERT_TRUE(PlayerData::TryGrantSkill(SkillKind::MoveSpeed, k, is_new));
  });
  EXPECT_EQ(store_->save_count(), before + 1);
  const auto stored = *FromJsonText<PlayerDataDto>(store_->GetString(PlayerData::kKey));
  EXPECT_EQ(stored.Gems, 50);
  // Index 2 is the place of MoveSpeed in the list of skill states.
  EXPECT_TRUE(stored.SkillStates[2].Owned);
}

// StoreRecord writes to the store behind the cache's back. Reads keep giving the cached 7 until
// the cache is dropped, and the next read then loads the stored 99.
TEST_F(LoadTest, DropCacheReloadsFromTheStore) {
  PlayerData::AwardGems(7, "test");
  StoreRecord([](PlayerDataDto& d) {
    d.SaveVersion = 3;
    d.Gems = 99;
  });
  EXPECT_EQ(PlayerData::Gems(), 7);  // still the cached record
  PlayerData::DropCache();
  EXPECT_FALSE(PlayerData::IsLoaded());
  EXPECT_EQ(PlayerData::Gems(), 99);
}

TEST_F(LoadTest, DeferredWritesGoThroughTheScheduler) {
  // The function handed over returns a constant 0, so no time passes for the scheduler during the
  // test and the award below stays pending until it is written explicitly.
  SaveScheduler::Attach([] { return 0.0; });
  PlayerData::Award(BigDouble(50));
  EXPECT_TRUE(PlayerData::HasPendingWrite());
  EXPECT_FALSE(store_->HasKey(PlayerData::kKey));
  // The result tells whether there was something to write: true for the waiting award, false on
  // the second call when nothing is left.
  EXPECT_TRUE(PlayerData::WritePendingToPrefs());
  EXPECT_FALSE(PlayerData::HasPendingWrite());
  EXPECT_FALSE(PlayerData::WritePendingToPrefs());
  EXPECT_EQ(FromJsonText<PlayerDataDto>(store_->GetString(PlayerData::kKey))->Credits, BigDouble(50));
  // Setting the key and flushing the store are separate steps, so code that needs the data to be
  // durable must still save after this call.
  EXPECT_EQ(store_->save_count(), 0);  // the writer does not flush
}

}  // namespace
}  // namespace orv::test

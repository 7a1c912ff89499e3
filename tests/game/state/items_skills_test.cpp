// Items, blueprints, the chest queue, salvage and the skill collection.
#include <gtest/gtest.h>

#include <map>

#include "state_fixture.h"

namespace orv::test {
namespace {

// Serves item definitions from a map, so a test decides which ids are known. Get hands out a
// pointer into the map, which stays valid while further ids are added, and null for an unknown id.
struct FakeRegistry : InventoryItemRegistry {
  // The transparent comparator lets Get look up a string_view without building a string.
  std::map<std::string, InventoryItemDefinition, std::less<>> defs;
  void Add(const std::string& id, ItemRarity r) { defs[id] = {id, r}; }
  const InventoryItemDefinition* Get(std::string_view id) const override {
    auto it = defs.find(id);
    return it == defs.end() ? nullptr : &it->second;
  }
};

// XP needed per level is 10 x level; salvage gives 5 per level; a blueprint 40.
struct FakeConfig : InventoryItemConfig {
  // With 5 as the top level, a few fodder items are enough to reach it.
  FakeConfig() { MaxLevel = 5; }
  std::int32_t GetRequiredXP(std::int32_t, std::int32_t level) const override { return 10 * level; }
  std::int32_t GetSalvageXP(std::int32_t, std::int32_t level) const override { return 5 * level; }
  std::int32_t GetBlueprintSalvageXP(std::int32_t) const override { return 40; }
};

// Gives the item tests a known registry, round XP prices and hooks that write down equip reports
// and rate prompts, so a test can compare what PlayerData announced with what it stored.
class ItemTest : public StateTest {
 protected:
  void SetUp() override {
    StateTest::SetUp();
    registry_.Add("hull_a", ItemRarity::Rare);
    registry_.Add("hull_epic", ItemRarity::Epic);
    registry_.Add("reactor_b", ItemRarity::Common);
    // PlayerData finds rarities through this static pointer. It does not own the registry, which
    // is a member of the fixture.
    InventoryItemRegistry::Instance = &registry_;
    // Each report becomes one line of type, rarity, id, level and source, so a single comparison
    // checks the order, the number and the arguments of the calls.
    GameTracking::Installed.item_equipped = [this](int type, int rarity, const std::string& id, int level,
                                                   const std::string& src) {
      equips_.push_back(std::to_string(type) + " " + std::to_string(rarity) + " " + id + " " + std::to_string(level) +
                        " " + src);
    };
    RateUs::OnTryShow = [this](int trigger) { rate_prompts_.push_back(trigger); };
  }
  // A new item starts with 0 XP, which the salvage sums below rely on.
  InventoryItemModel Item(const std::string& instance, const std::string& id, int level = 1) {
    return {instance, id, level, 0};
  }
  FakeRegistry registry_;
  FakeConfig config_;
  std::vector<std::string> equips_;
  std::vector<int> rate_prompts_;
};

TEST_F(ItemTest, NewItemMarkers) {
  Recorder<> inv(PlayerData::InventoryChanged), fresh(PlayerData::NewItemsChanged);
  PlayerData::AddInventoryItem(Item("i1", "hull_a"));
  EXPECT_EQ(inv.count(), 1u);
  EXPECT_EQ(fresh.count(), 1u);
  EXPECT_TRUE(PlayerData::IsItemNew("hull_a"));
  // Viewing clears the marker and raises NewItemsChanged. This is the second event counted below.
  PlayerData::MarkNewItemsViewed({"hull_a"});
  // A second copy of an id owned before is not new.
  PlayerData::AddInventoryItem(Item("i2", "hull_a"));
  // The second copy still changes the inventory, though it raises no new-item event.
  EXPECT_EQ(inv.count(), 2u);
  EXPECT_EQ(fresh.count(), 2u);  // one from viewing
  EXPECT_FALSE(PlayerData::IsItemNew("hull_a"));
  // A blueprint's key is independent of its item's key.
  const auto bp = PlayerData::AddBlueprint("hull_a");
  ASSERT_TRUE(bp);
  EXPECT_EQ(bp->InstanceId.size(), 36u);
  EXPECT_TRUE(PlayerData::IsBlueprintNew("hull_a"));
  // The prefix is cut off to find the catalog entry; an id without it passes through unchanged.
  EXPECT_EQ(PlayerData::NewIdToCatalogId("bp:hull_a"), "hull_a");
  EXPECT_EQ(PlayerData::NewIdToCatalogId("hull_a"), "hull_a");
  EXPECT_FALSE(PlayerData::AddBlueprint(""));
  // An absent item is ignored, like the empty blueprint id above. The list of owned ids at the end
  // shows that neither left a trace.
  PlayerData::AddInventoryItem(std::nullopt);
  const int saves = store_->save_count();
  const auto fresh_before = fresh.count();
  // One id was never new and the other was viewed already, so there is nothing to write and nobody
  // to tell.
  PlayerData::MarkNewItemsViewed({"nothing", "hull_a"});
  EXPECT_EQ(store_->save_count(), saves);
  EXPECT_EQ(fresh.count(), fresh_before);
  // Each key stands once, in the order first owned, although two copies of the hull were added.
  // The list outlasts the markers: viewing an item does not take it out.
  EXPECT_EQ(PlayerData::Record().EverOwnedItemIds, (std::vector<std::string>{"hull_a", "bp:hull_a"}));
}

TEST_F(ItemTest, EquippingReportsAndPromptsForEpicGear) {
  PlayerData::AddInventoryItem(Item("r", "hull_a", 3));
  PlayerData::AddInventoryItem(Item("e", "hull_epic", 2));
  // The registry does not know this id, so the item has no rarity to report.
  PlayerData::AddInventoryItem(Item("u", "unknown_item"));
  Recorder<> inv(PlayerData::InventoryChanged);
  PlayerData::SetEquippedItem(InventoryItemType::Hull, "r", "manual");
  PlayerData::SetEquippedItem(InventoryItemType::Reactor, "e", "auto_best");
  PlayerData::SetEquippedItem(InventoryItemType::Thruster, "u", "manual");
  PlayerData::SetEquippedItem(InventoryItemType::Thruster, "", "manual");
  // A slot outside the enum is refused without an event, so five calls give four events.
  PlayerData::SetEquippedItem(static_cast<InventoryItemType>(7), "r", "manual");
  EXPECT_EQ(inv.count(), 4u);
  // Equipping the unknown item and clearing a slot change the inventory but are not reported. The
  // first line reads: slot 0, rarity 1, level 3.
  EXPECT_EQ(equips_, (std::vector<std::string>{"0 1 hull_a 3 manual", "1 2 hull_epic 2 auto_best"}));
  // The epic item asks for a rating; the rare one does not.
  EXPECT_EQ(rate_prompts_, std::vector<int>{2});
  EXPECT_EQ(PlayerData::GetEquippedItem(InventoryItemType::Hull)->ItemId, "hull_a");
  EXPECT_EQ(PlayerData::GetEquippedItem(InventoryItemType::Thruster), nullptr);
  // A bad slot number reads as an empty slot, not as an error.
  EXPECT_EQ(PlayerData::GetEquippedItemId(static_cast<InventoryItemType>(-1)), "");
}

TEST_F(ItemTest, CraftingConsumesIngredientsAndEmptiesTheirSlots) {
  PlayerData::AddInventoryItem(Item("a", "hull_a"));
  PlayerData::AddInventoryItem(Item("b", "reactor_b"));
  PlayerData::SetEquippedItem(InventoryItemType::Reactor, "b", "manual");
  const auto bp = PlayerData::AddBlueprint("hull_epic");
  // The blueprint is looked up before anything is consumed, so a failed craft leaves both
  // ingredients in place.
  EXPECT_FALSE(PlayerData::CraftBlueprint("missing", {"a"}, "hull_epic"));
  EXPECT_EQ(PlayerData::OwnedInventoryItems().size(), 2u);
  // An ingredient that is not owned is passed over; it does not stop the craft.
  const auto crafted = PlayerData::CraftBlueprint(bp->InstanceId, {"a", "b", "ghost"}, "hull_epic");
  ASSERT_TRUE(crafted);
  EXPECT_EQ(crafted->Level, 1);
  ASSERT_EQ(PlayerData::OwnedInventoryItems().size(), 1u);
  EXPECT_EQ(PlayerData::OwnedInventoryItems()[0].ItemId, "hull_epic");
  EXPECT_TRUE(PlayerData::OwnedBlueprints().empty());
  // Item b was equipped when it was consumed. Without clearing the slot, the record would go on
  // naming an instance that no longer exists.
  EXPECT_EQ(PlayerData::GetEquippedItemId(InventoryItemType::Reactor), "");
  // Both records reached the store.
  const auto inv = FromJsonText<InventoryDto>(store_->GetString(PlayerData::kInventoryKey));
  ASSERT_TRUE(inv);
  EXPECT_EQ(inv->OwnedInventoryItems.size(), 1u);
  EXPECT_EQ(StoredJson()["EquippedInventoryItems"][1], "");
}

TEST_F(ItemTest, ChestQueue) {
  Recorder<> chests(PlayerData::ChestsChanged);
  // An empty source is stored as "queue", and a null loot list as an empty text, which marks the
  // chest as not rolled yet.
  PlayerData::GrantChest(ChestType::Large, "", nullptr);
  const std::vector<std::string> ids = {"hull_a", "reactor_b"};
  PlayerData::GrantChest(ChestType::Tournament, "tournament", &ids);
  EXPECT_EQ(PlayerData::PendingChestCount(), 2);
  EXPECT_EQ(PlayerData::Record().PendingChestSources, (std::vector<std::string>{"queue", "tournament"}));
  // Sources and loot are parallel lists, one place per chest. The loot ids are joined with commas
  // into one text.
  EXPECT_EQ(PlayerData::Record().PendingChestLoot, (std::vector<std::string>{"", "hull_a,reactor_b"}));
  EXPECT_EQ(PlayerData::PendingPreRolledItemIds(), ids);

  int rolls = 0;
  // A roll that yields nothing leaves the chest unrolled, so the next pass asks for it again.
  PlayerData::PreRollQueuedChests([&](ChestType) {
    ++rolls;
    return std::vector<std::string>{};
  });
  EXPECT_EQ(rolls, 1);  // only the chest without loot
  const int saves = store_->save_count();
  PlayerData::PreRollQueuedChests([](ChestType t) {
    return std::vector<std::string>{t == ChestType::Large ? "big" : "other", ""};
  });
  EXPECT_EQ(store_->save_count(), saves + 1);
  // The trailing comma stands for the second, empty id. It has to survive here so that taking the
  // chest gives two pieces again.
  EXPECT_EQ(PlayerData::Record().PendingChestLoot[0], "big,");

  ChestType type;
  std::string source;
  std::vector<std::string> loot;
  // Chests leave in the order they were granted, each with its own source and loot.
  ASSERT_TRUE(PlayerData::TryDequeueChest(type, source, loot));
  EXPECT_EQ(type, ChestType::Large);
  EXPECT_EQ(source, "queue");
  EXPECT_EQ(loot, (std::vector<std::string>{"big", ""}));  // empty pieces kept
  ASSERT_TRUE(PlayerData::TryDequeueChest(type, source, loot));
  EXPECT_EQ(type, ChestType::Tournament);
  EXPECT_EQ(loot, ids);
  // On an empty queue the outputs are reset to Small, "queue" and no loot, so a caller does not
  // see the previous chest again.
  EXPECT_FALSE(PlayerData::TryDequeueChest(type, source, loot));
  EXPECT_EQ(type, ChestType::Small);
  EXPECT_EQ(source, "queue");
  EXPECT_TRUE(loot.empty());
  EXPECT_EQ(chests.count(), 4u);  // two grants, two takes; the empty queue raises nothing
}

TEST_F(ItemTest, SalvageRaisesLevelsAndConsumesFodder) {
  std::vector<std::string> reports;
  // The numbers are the fodder count, the levels gained and the level reached.
  GameTracking::Installed.item_salvaged = [&](const std::string& id, int fodder, int gained, int after) {
    reports.push_back(id + " " + std::to_string(fodder) + " " + std::to_string(gained) + " " + std::to_string(after));
  };
  PlayerData::AddInventoryItem(Item("t", "hull_a", 1));
  PlayerData::AddInventoryItem(Item("f1", "reactor_b", 4));   // 20 XP
  PlayerData::AddInventoryItem(Item("f2", "unknown", 9));     // no definition: removed, pays nothing
  PlayerData::AddInventoryItem(Item("f3", "hull_a", 2));      // 10 XP
  // Fodder may be equipped; its slot has to be empty afterwards.
  PlayerData::SetEquippedItem(InventoryItemType::Hull, "f1", "manual");
  const auto bp = PlayerData::AddBlueprint("hull_epic");       // 40 XP
  const auto bp_unknown = PlayerData::AddBlueprint("nowhere"); // stays
  // The list names f3 twice and the target itself. The repeat pays once and the target is skipped:
  // 20 + 10 from items and 40 from the known blueprint make 70.
  const int xp = PlayerData::SalvageItemsInto("t", {"f1", "f2", "f3", "f3", "t"}, {bp->InstanceId, bp_unknown->InstanceId},
                                              &config_, &registry_);
  // 70 XP: level 1 needs 10, level 2 needs 20, level 3 needs 30 -> level 4 with 10 left.
  EXPECT_EQ(xp, 70);
  const auto* t = PlayerData::GetInventoryItem("t");
  ASSERT_NE(t, nullptr);  // the target is never its own fodder
  EXPECT_EQ(t->Level, 4);
  EXPECT_EQ(t->CurrentXP, 10);
  EXPECT_EQ(PlayerData::OwnedInventoryItems().size(), 1u);
  EXPECT_EQ(PlayerData::GetEquippedItemId(InventoryItemType::Hull), "");
  ASSERT_EQ(PlayerData::OwnedBlueprints().size(), 1u);
  // An item without a definition is used up for nothing, but a blueprint without one is kept.
  EXPECT_EQ(PlayerData::OwnedBlueprints()[0].ProducesItemId, "nowhere");
  // The 7 is the number of ids handed in, five items and two blueprints, with the repeat and the
  // target included. Three levels were gained, from 1 to 4.
  EXPECT_EQ(reports, std::vector<std::string>{"hull_a 7 3 4"});
}

TEST_F(ItemTest, SalvageAtMaxLevelKeepsZeroXp) {
  // Level 4 needs 40: 45 XP reaches the top level, and what is left over is dropped.
  PlayerData::AddInventoryItem(Item("t", "hull_a", 4));
  PlayerData::AddInventoryItem(Item("f", "reactor_b", 9));
  // The fodder pays 5 x 9 = 45. After the 40 for level 4, the last 5 have no level to go to.
  EXPECT_EQ(PlayerData::SalvageItemsInto("t", {"f"}, {}, &config_, &registry_), 45);
  EXPECT_EQ(PlayerData::GetInventoryItem("t")->Level, 5);
  EXPECT_EQ(PlayerData::GetInventoryItem("t")->CurrentXP, 0);
  EXPECT_EQ(PlayerData::GetInventoryItem("f"), nullptr);
  // At the top level a salvage is refused and keeps its fodder and blueprints.
  PlayerData::AddInventoryItem(Item("h", "reactor_b", 3));
  const auto bp = PlayerData::AddBlueprint("hull_epic");
  // The target is at level 5 now, so the call returns 0 before it touches the fodder.
  EXPECT_EQ(PlayerData::SalvageItemsInto("t", {"h"}, {bp->InstanceId}, &config_, &registry_), 0);
  EXPECT_NE(PlayerData::GetInventoryItem("h"), nullptr);
  EXPECT_EQ(PlayerData::OwnedBlueprints().size(), 1u);
  // Other refusals change nothing either.
  PlayerData::AddInventoryItem(Item("g", "reactor_b", 3));
  EXPECT_EQ(PlayerData::SalvageItemsInto("t", {"g"}, {}, nullptr, &registry_), 0);
  // A return of 0 covers a null config, an unknown target and a target without a definition. Item
  // g goes through all three calls and has to be there at the end.
  EXPECT_EQ(PlayerData::SalvageItemsInto("missing", {"g"}, {}, &config_, &registry_), 0);
  PlayerData::AddInventoryItem(Item("x", "unknown"));
  EXPECT_EQ(PlayerData::SalvageItemsInto("x", {"g"}, {}, &config_, &registry_), 0);
  EXPECT_NE(PlayerData::GetInventoryItem("g"), nullptr);
}

// ---- Skills

class SkillTest : public StateTest {
 protected:
  // Writes the skills straight into the stored record, then drops the cache so that the next
  // PlayerData call loads them. Each call replaces the earlier skills, so a loop can start afresh
  // with it.
  void Owned(std::vector<SkillState> states) {
    StoreRecord([&](PlayerDataDto& d) {
      d.SaveVersion = 3;
      d.SkillStates = states;
    });
    PlayerData::DropCache();
  }
};

// UpgradeAllSkills merges copies into higher rarities until the next step cannot be paid, and
// returns the number of steps.
TEST_F(SkillTest, RarityMerges) {
  struct Case {
    Rarity rarity;
    std::int32_t count;
    Rarity want_rarity;
    std::int32_t want_count;
    std::int32_t steps;
  };
  // Seven Common copies pay for two steps exactly and leave none. Legendary with 12 and with 20
  // copies both end at Ultimate with 0: what is left at the top is dropped. A skill that is
  // Ultimate already takes no step and keeps its 9 copies. Rare with 30 climbs three rarities in
  // one call.
  const std::vector<Case> cases = {
      {Rarity::Common, 7, Rarity::Epic, 0, 2},
      {Rarity::Common, 1, Rarity::Common, 1, 0},
      {Rarity::Legendary, 12, Rarity::Ultimate, 0, 1},
      {Rarity::Legendary, 20, Rarity::Ultimate, 0, 1},
      {Rarity::Ultimate, 9, Rarity::Ultimate, 9, 0},
      {Rarity::Rare, 30, Rarity::Ultimate, 0, 3},
  };
  for (const auto& c : cases) {
    Owned({{SkillKind::MoveSpeed, true, c.rarity, c.count}});
    Recorder<SkillKind> rarity(PlayerData::SkillRarityChanged);
    const int saves = store_->save_count();
    EXPECT_EQ(PlayerData::UpgradeAllSkills(), c.steps);
    const auto s = PlayerData::GetSkillState(SkillKind::MoveSpeed);
    EXPECT_EQ(s.Rarity, c.want_rarity);
    EXPECT_EQ(s.Count, c.want_count);
    // However many steps a skill climbs, it raises one event and costs one save. With no step
    // there is neither.
    EXPECT_EQ(rarity.count(), c.steps > 0 ? 1u : 0u);
    EXPECT_EQ(store_->save_count(), saves + (c.steps > 0 ? 1 : 0));
  }
  // Configured counts replace the built-in ones.
  RarityRules::ConfiguredCounts = std::vector<std::int32_t>{3, -1};
  Owned({{SkillKind::MoveSpeed, true, Rarity::Common, 3}});
  EXPECT_TRUE(PlayerData::HasAnyPendingSkillUpgrade());
  EXPECT_EQ(PlayerData::UpgradeAllSkills(), 1);  // Rare needs 0 copies (negative): no further step
  // The pending check has to agree with the upgrade: what cannot be merged must not be shown as
  // waiting.
  EXPECT_FALSE(PlayerData::HasAnyPendingSkillUpgrade());
}

TEST_F(SkillTest, GrantsAndRolls) {
  std::vector<std::string> rolls;
  // Each line holds the kind, whether it was new, and the order number.
  GameTracking::Installed.skill_rolled = [&](int k, bool is_new, int order) {
    rolls.push_back(std::to_string(k) + (is_new ? " new " : " dup ") + std::to_string(order));
  };
  Recorder<SkillKind> obtained(PlayerData::SkillObtained), counted(PlayerData::SkillCountChanged);
  SkillKind k;
  bool is_new;
  ASSERT_TRUE(PlayerData::TryGrantSkill(SkillKind::CapitalYield, k, is_new));
  EXPECT_TRUE(is_new);
  ASSERT_TRUE(PlayerData::TryGrantSkill(SkillKind::CapitalYield, k, is_new));
  EXPECT_FALSE(is_new);
  // Kinds run from 0 to 8, so index 9 is refused and leaves no report.
  EXPECT_FALSE(PlayerData::GrantSkillAt(9, k, is_new));
  // The first grant also adds a copy: two grants give a count of 2 and two count events, but one
  // obtained event.
  EXPECT_EQ(PlayerData::GetSkillState(SkillKind::CapitalYield).Count, 2);
  EXPECT_EQ(obtained.count(), 1u);
  EXPECT_EQ(counted.count(), 2u);
  // The duplicate reports the same order number, 1, as the first grant.
  EXPECT_EQ(rolls, (std::vector<std::string>{"6 new 1", "6 dup 1"}));
  // Every skill owned: a roll still adds a copy.
  for (int i = 0; i < 9; ++i) PlayerData::GrantSkillAt(i, k, is_new);
  const auto obtained_before = obtained.count();
  PlayerData::SkillBuyGemCost = 100;
  PlayerData::AwardGems(150, "test");
  const int saves = store_->save_count();
  ASSERT_TRUE(PlayerData::TryRollSkillBuy(k, is_new));
  EXPECT_FALSE(is_new);
  EXPECT_EQ(obtained.count(), obtained_before);
  EXPECT_EQ(PlayerData::Gems(), 50) << "a roll is paid";
  // With two flushes, a stop between them could keep the payment and lose the copy.
  EXPECT_EQ(store_->save_count(), saves + 1) << "payment and copy in one flush";
  // Too few gems: nothing is spent and nothing granted.
  std::int32_t copies = 0;
  // A roll may pick whichever skill it likes, so the sum over the whole collection is compared,
  // not one skill.
  for (const auto& st : PlayerData::AllSkillStates()) copies += st.Count;
  // 50 gems are left and a roll costs 100.
  EXPECT_FALSE(PlayerData::TryRollSkillBuy(k, is_new));
  std::int32_t after = 0;
  for (const auto& st : PlayerData::AllSkillStates()) after += st.Count;
  EXPECT_EQ(after, copies);
  EXPECT_EQ(PlayerData::Gems(), 50);
}

TEST_F(SkillTest, BestOrderAndEquipping) {
  Owned({{SkillKind::BaseDamage, true, Rarity::Epic, 3},
         {SkillKind::StackingDamage, true, Rarity::Epic, 5},
         {SkillKind::MoveSpeed, true, Rarity::Common, 0},
         {SkillKind::RevenueProc, true, Rarity::Epic, 3},
         {SkillKind::IncomeMultiplier, false, Rarity::Ultimate, 0}});
  using K = SkillKind;
  // Rarity decides first, then the number of copies: 5 before 3. With equal rarity and copies
  // BaseDamage stands before RevenueProc. The skill that is not owned is left out in spite of its
  // Ultimate rarity, and four owned skills give four results although six were asked for.
  EXPECT_EQ(PlayerData::GetBestSkills(6), (std::vector<K>{K::StackingDamage, K::BaseDamage, K::RevenueProc, K::MoveSpeed}));
  EXPECT_EQ(PlayerData::GetBestSkills(2), (std::vector<K>{K::StackingDamage, K::BaseDamage}));

  std::vector<std::string> equips;
  GameTracking::Installed.skill_equipped = [&](int k, int slot, int count, const std::string& src) {
    equips.push_back(std::to_string(k) + "@" + std::to_string(slot) + "/" + std::to_string(count) + " " + src);
  };
  // Slot -1 means the next free place.
  EXPECT_TRUE(PlayerData::TryEquipSkill(K::MoveSpeed, -1));
  EXPECT_FALSE(PlayerData::TryEquipSkill(K::MoveSpeed, 0));          // already equipped
  EXPECT_FALSE(PlayerData::TryEquipSkill(K::IncomeMultiplier, -1));  // not owned
  EXPECT_TRUE(PlayerData::TryEquipSkill(K::BaseDamage, 0));          // replaces slot 0
  // The list holds kind numbers, and MoveSpeed is gone from it: replacing a slot does not push the
  // old skill to another one.
  EXPECT_EQ(PlayerData::EquippedSkillsRaw(), std::vector<std::int32_t>{0});
  EXPECT_FALSE(PlayerData::IsCurrentEquipBest());
  EXPECT_EQ(PlayerData::EquipBest(), 4);
  EXPECT_TRUE(PlayerData::IsCurrentEquipBest());
  // A line reads kind@slot/equipped count and source. The automatic equip puts the best order in
  // slots 0 to 3 and gives the final count, 4, in each report. BaseDamage moved to slot 1 without
  // a line, because it was equipped before.
  EXPECT_EQ(equips, (std::vector<std::string>{"2@0/1 manual", "0@0/1 manual", "1@0/4 auto_best", "3@2/4 auto_best",
                                              "2@3/4 auto_best"}));
  equips.clear();
  // The same skills are equipped already, so the call still returns 4 but reports nothing.
  EXPECT_EQ(PlayerData::EquipBest(), 4);
  EXPECT_TRUE(equips.empty());
  EXPECT_TRUE(PlayerData::UnequipSkill(K::BaseDamage));
  EXPECT_FALSE(PlayerData::UnequipSkill(K::BaseDamage));
  EXPECT_FALSE(PlayerData::IsCurrentEquipBest());
  EXPECT_TRUE(PlayerData::TryEquipSkill(K::BaseDamage, 7));  // out-of-range slot appends
  // The slots now hold kinds 1, 3, 2, 0 while the best order is 1, 0, 3, 2. The check compares
  // which skills are equipped, not where.
  EXPECT_TRUE(PlayerData::IsCurrentEquipBest());              // any slot order
  EXPECT_EQ(PlayerData::GetEquippedSkillAt(3), K::BaseDamage);
  // A slot past the last equipped skill gives an empty result.
  EXPECT_FALSE(PlayerData::GetEquippedSkillAt(4));
}

TEST_F(SkillTest, SixSkillsFillTheSlots) {
  std::vector<SkillState> all;
  for (int k = 0; k < 9; ++k) all.push_back({static_cast<SkillKind>(k), true, Rarity::Common, 0});
  Owned(all);
  for (int k = 0; k < 6; ++k) ASSERT_TRUE(PlayerData::TryEquipSkill(static_cast<SkillKind>(k), -1));
  // There are six slots. A seventh skill cannot be appended, but it can replace the one in slot 5,
  // and the count stays at 6.
  EXPECT_FALSE(PlayerData::TryEquipSkill(SkillKind::SpecialBlockGen, -1));
  EXPECT_TRUE(PlayerData::TryEquipSkill(SkillKind::SpecialBlockGen, 5));
  EXPECT_EQ(PlayerData::EquippedSkillCount(), 6);
}

}  // namespace
}  // namespace orv::test

#pragma once
// A fresh save with a small catalogue made active: two items per slot and rarity where a test
// needs them, named by slot and rarity ("hull_c", "hull_l", ...).
#include <memory>
#include <string>

#include "game/items/chest_service.h"
#include "game/items/item_catalog.h"
#include "tests/game/run/run_fixture.h"

namespace orv::test {

class ItemsTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    catalog = std::make_unique<items::ItemCatalog>();
    items::ItemCatalog::SetActive(catalog.get());
    items::ChestService::SetConfig(nullptr);
  }
  void TearDown() override {
    items::ItemCatalog::SetActive(nullptr);
    items::ChestService::SetConfig(nullptr);
    catalog.reset();
    RunTest::TearDown();
  }

  items::InventoryItemData& Def(const std::string& id, InventoryItemType type, ItemRarity rarity,
                                std::vector<items::ItemSubStatEntry> subs = {}) {
    auto& d = catalog->Add(id, type, rarity, std::move(subs));
    return d;
  }
  // An owned item; its instance id is returned.
  static std::string Own(const std::string& item_id, std::int32_t level = 1, std::string instance = {}) {
    if (instance.empty()) instance = NewGuid();
    PlayerData::AddInventoryItem(InventoryItemModel{instance, item_id, level, 0});
    return instance;
  }

  std::unique_ptr<items::ItemCatalog> catalog;
};

}  // namespace orv::test

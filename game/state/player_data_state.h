#pragma once
// Memory-only state of PlayerData, shared by its implementation files.
#include <functional>
#include <memory>
#include <optional>

#include "game/state/player_data.h"
#include "game/state/stored_record.h"

namespace orv::detail {

// The main record's reader, member by member (as the stored-record loader reads every record): a
// member that cannot be taken keeps its default, absent entries of the lists are dropped.
std::optional<PlayerDataDto> ReadPlayerDataText(std::string_view text);
// Whether `a` got further than `b`: weighs a fresh record against a copy set aside after a fault.
bool PlayerDataHoldsMore(const PlayerDataDto& a, const PlayerDataDto& b);
// Whether `a` holds more items and blueprints than `b`.
bool InventoryHoldsMore(const InventoryDto& a, const InventoryDto& b);

struct PlayerDataState {
  StoredRecord<PlayerDataDto> data{PlayerData::kKey, "PlayerData", {.read = ReadPlayerDataText, .holds_more = PlayerDataHoldsMore}};
  StoredRecord<InventoryDto> inventory{PlayerData::kInventoryKey, "PlayerData", {.holds_more = InventoryHoldsMore}};
  bool loaded = false;
  bool pending_write = false;

  int batch_depth = 0;
  bool held_save = false;
  bool held_inventory_save = false;
  bool held_inventory_changed = false;
  bool held_new_items_changed = false;
  bool held_chests_changed = false;

  std::shared_ptr<WeaponEconomy> economy;
  std::int32_t cost_planet = 1;
  std::int32_t slot_cap = 10;
  PlayerData::EconomySaveCallback save_callback;

  float energy_fraction = 0;
};

PlayerDataState& PD();

// Stored amounts held to what play reaches: credits below 10^1000000, levels and counts within
// the attack level cap.
BigDouble BoundedCredits(const BigDouble& v);
std::int32_t BoundedLevel(std::int32_t v);

}  // namespace orv::detail

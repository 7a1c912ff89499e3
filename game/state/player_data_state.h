#pragma once
// Memory-only state of PlayerData, shared by its implementation files.
#include <functional>
#include <memory>
#include <optional>

#include "game/state/player_data.h"

namespace orv::detail {

struct PlayerDataState {
  std::optional<PlayerDataDto> data;
  std::optional<InventoryDto> inventory;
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

}  // namespace orv::detail

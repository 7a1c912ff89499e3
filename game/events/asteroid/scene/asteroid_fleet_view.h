#pragma once
// The asteroid fleet on screen: a hull per ship (its authored silhouette in the rarity colour,
// grown in, turned to the drawn angle) and the looks of every mounted weapon. The ten kinds share
// one drawing: their lines as the effects toolkit's glow lines (a WeaponLineSet per weapon) and
// their flashes and spark bursts through the main weapons' shared impacts, so two kinds that look
// alike draw alike. Synced after the fleet's update, in the late phase.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/sprite_renderer.h"
#include "game/weapons/fx/weapon_line_set.h"

namespace orv::events {

class AsteroidFleet;
class AsteroidShip;
class AsteroidWeapon;

class AsteroidFleetView final : public Component {
 public:
  static constexpr int kHullOrder = 3;

  void Bind(AsteroidFleet* fleet) { fleet_ = fleet; }
  // Hulls and weapon looks to the fleet as it is now; the weapons' events of the last tick play.
  void Sync();
  // Drops every hull and line (the fleet is going away).
  void Clear();

  std::size_t HullCount() const { return hulls_.size(); }
  SpriteRenderer* HullOf(const AsteroidShip* ship) const;
  int VisibleLines() const;
  // Flashes and bursts played since the view was made (tests and the scenario's log).
  std::int64_t PlayedEvents() const { return played_; }

  void OnDestroy() override { Clear(); }

 private:
  struct WeaponLook {
    weapons::WeaponLineSet lines;
    bool seen = false;
  };
  void SyncWeapon(AsteroidWeapon& weapon);

  AsteroidFleet* fleet_ = nullptr;
  std::unordered_map<const AsteroidShip*, Ref<SpriteRenderer>> hulls_;
  std::unordered_map<const AsteroidWeapon*, WeaponLook> weapons_;
  std::int64_t played_ = 0;
};

}  // namespace orv::events

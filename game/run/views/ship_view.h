#pragma once
// The ship on screen: the scene object of the run's PlayerShip. It ticks the flight logic in the
// frame phase (not while the game is paused), copies the pose to its transform and shows the
// hull and the glow that marks it. The weapons' looks attach through ShipWeaponViews, so the
// effects can come from elsewhere without the ship knowing them.
#include <functional>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/hook.h"
#include "engine/render/sprite_renderer.h"
#include "game/mining/player_ship.h"

namespace orv::run {

class ShipView;

// Where the look of a weapon on the ship comes from: called once for every weapon the run puts
// on a ship, with the ship's object to parent the view under. Unset, weapons fire unseen.
struct ShipWeaponViews {
  static inline Hook<void(ShipView& ship, const std::shared_ptr<ShipWeapon>& weapon)> Attach{"ShipWeaponViews::Attach"};
  // A mode's weapon variants have looks of their own: the run asks the mode played on it first,
  // and a weapon it takes (true) gets no main look beside.
  static inline Hook<bool(ShipView& ship, const std::shared_ptr<ShipWeapon>& weapon)> AttachVariant{
      "ShipWeaponViews::AttachVariant"};
};

class ShipView final : public Component {
 public:
  PlayerShip& Logic() { return ship_; }
  const PlayerShip& Logic() const { return ship_; }

  // Places the ship (logic and transform together).
  void SetState(Vec2 world_pos, Vec2 heading);
  // Adds a weapon to the logic and asks ShipWeaponViews for its look.
  void AddWeapon(const std::shared_ptr<ShipWeapon>& weapon);

  // The hull: null shows the default (generated) hull.
  void SetHullSprite(SpritePtr sprite);
  void SetHullColor(const Color& color);
  SpriteRenderer* Hull() const { return hull_.get(); }

  // Ticks the logic by dt and copies the pose (the frame phase does this with the scaled step).
  void Step(float dt);
  void SyncTransform();

  void Awake() override;
  void Update() override;

 private:
  PlayerShip ship_;
  Ref<SpriteRenderer> hull_;
  Ref<SpriteRenderer> marker_;
  SpritePtr default_hull_;
};

}  // namespace orv::run

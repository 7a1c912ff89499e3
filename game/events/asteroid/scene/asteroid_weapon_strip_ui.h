#pragma once
// The weapon strip of the selected ship while the asteroid event runs: one row per weapon of the
// ship (name, milestone stars in the main weapons' lap colours with the way to the next star,
// level, live damage a second, the running weapon's cooldown, the next level's price
// on an upgrade button that repeats while held) and the unlock row last. The rows are rebuilt for
// another ship and refreshed when the run changes or, for the wallet, at most every 0.2 s. Taps
// that open popups raise the AsteroidHudHooks signals.
#include <cstdint>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/signal.h"
#include "engine/ui/kit/kit.h"
#include "game/events/asteroid/scene/asteroid_strip_model.h"
#include "game/weapons/ui/weapon_row_model.h"

namespace orv::events {

class AsteroidEvent;
class AsteroidSession;

class AsteroidWeaponStripUI final : public Component {
 public:
  static constexpr float kRowHeight = 70, kRowGap = 4, kWalletCheckSeconds = 0.2f;
  static constexpr int kStarImages = 5;

  void Bind(AsteroidEvent& event, AsteroidSession* session, std::int32_t ship);
  std::int32_t Ship() const { return ship_; }
  // The strip's height (its rows and gaps).
  float Height() const;
  const std::vector<std::int32_t>& Weapons() const { return weapons_; }
  const AsteroidUnlockRow& UnlockState() const { return unlock_; }
  // The colours of the stars of `weapon`'s row, and its bar's fill (-1 without the row).
  std::vector<Color> StarColors(std::int32_t weapon) const;
  float StarFill(std::int32_t weapon) const;
  // The cooldown fill of the row of `weapon` (-1 without one).
  float CooldownShown(std::int32_t weapon) const;
  void Refresh();
  void Update() override;
  void OnDestroy() override;

 private:
  struct Row {
    std::int32_t weapon = -1;
    ui::kit::LabelElement name, info, cost;
    ui::kit::ImageElement cooldown, star_fill;
    std::vector<ui::kit::ImageElement> stars;
    ui::kit::ButtonElement upgrade;
  };
  void Rebuild();
  void Upgrade(std::int32_t weapon);

  AsteroidEvent* event_ = nullptr;
  AsteroidSession* session_ = nullptr;
  std::int32_t ship_ = 0;
  std::vector<std::int32_t> weapons_;
  std::vector<Row> rows_;
  ui::kit::ButtonElement unlock_button_;
  AsteroidUnlockRow unlock_;
  float wallet_check_ = 0;
  weapons::StarLaps laps_;
  std::vector<Connection> links_;
};

}  // namespace orv::events

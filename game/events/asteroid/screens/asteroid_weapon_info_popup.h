#pragma once
// One event weapon: its name and description, level and milestones, damage per hit, attack speed,
// share of the fleet's damage a second and its statistics in this run; current while open.
#include "game/events/asteroid/screens/asteroid_popup.h"

namespace orv::events {

class AsteroidWeaponInfoPopup final : public AsteroidPopup, public gameui::PopupInput<std::int32_t> {
 public:
  static Template MakeTemplate();
  Ref<ui::Label> DescriptionText;
  std::int32_t Weapon = 0;

  using EventPopup::SetInput;
  void SetInput(const std::int32_t& weapon) override { Weapon = weapon; }
  void Render() override;
};

}  // namespace orv::events

#pragma once
// The HUD's exotic button in the icon column: opens the exotic weapons popup, shows the time left
// in the week under its glyph and a badge while a star, an evolution or a new week waits to be
// seen, pulses while shards are mined, toasts every new star, and notices a week that begins while
// the game runs.
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/label.h"
#include "game/hud/hud_icons.h"
#include "game/ui/widgets/pointers.h"

namespace orv::exotic {

// The button's slot in the HUD's icon column.
inline constexpr gameui::IconSlot kExoticIconSlot = gameui::IconSlot::Foot1;

class ExoticButtonUI final : public Component {
 public:
  static constexpr float TickInterval = 20;
  // The column's button: glyph, caption and badge, this component on it.
  static GameObject* Build();

  Ref<widgets::NotificationUI> Notification;
  Ref<ui::Label> Caption;
  Ref<Transform> Icon;

  void Open();
  void Refresh();
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  float kick_ = 0, next_tick_ = 0, next_caption_ = 0;
  std::int32_t shown_week_ = std::numeric_limits<std::int32_t>::min();
  std::vector<Connection> links_;
};

}  // namespace orv::exotic

#pragma once
// The run strip's galaxy button: opens the galaxy browser, badged while a newly unlocked galaxy
// has not been seen.
#include <string_view>

#include "engine/core/game_object.h"

namespace orv {
namespace ui {
class Button;
}  // namespace ui

namespace gameui {

class GalaxyButtonUI final : public Component {
 public:
  // The galaxy browser, opened by id: its owner installs it.
  static constexpr std::string_view kGalaxyPopupId = "GalaxyPopup";

  Ref<ui::Button> Button;
  Ref<GameObject> Notification;

  // Makes Open the button's only listener.
  void Init();
  void Open();
  void RefreshNotification();

  void OnEnable() override;
};

}  // namespace gameui
}  // namespace orv

#pragma once
// The HUD's chest button: the chest with the number of queued chests ("x3"); a tap opens the
// oldest. The icon column shows it only while a chest waits and no event layout is on.
#include "engine/core/game_object.h"
#include "engine/core/signal.h"

namespace orv::ui {
class Label;
}

namespace orv::items {

class ChestHudButton final : public Component {
 public:
  Signal<> Clicked;
  Ref<ui::Label> CountText;
  Ref<GameObject> Pointer;  // the onboarding pointer

  void OnEnable() override;
  void OnDisable() override;
  void Refresh();

 private:
  Connection chests_, onboarding_;
};

// The button under `parent`; its taps open the next chest.
ChestHudButton* BuildChestHudButton(GameObject* parent);

}  // namespace orv::items

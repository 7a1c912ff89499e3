#pragma once
// The HUD's chest button: the chest with the number of queued chests ("x3"); a tap opens the
// oldest. With none queued it offers the day's free chest ("Free"), which a tap claims and opens.
// The icon column shows it only while a chest waits or is offered and no event layout is on.
#include "engine/core/game_object.h"
#include "engine/core/hook.h"
#include "engine/core/signal.h"
#include "game/hud/hud_icons.h"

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
  // The oldest queued chest, else the day's free chest.
  static void Open();

 private:
  Connection chests_, onboarding_, free_;
};

// The button under `parent`; its taps open the next chest.
ChestHudButton* BuildChestHudButton(GameObject* parent);

// The chest button's slot in the HUD's icon column.
inline constexpr gameui::IconSlot kChestIconSlot = gameui::IconSlot::Head2;
// The column's entry for the chest button, held by the handles: shown while a chest waits or (with
// `free_chest`) the daily free chest is offered, asked again on every change of either.
HookHandles RegisterChestIconEntry(bool free_chest);

}  // namespace orv::items

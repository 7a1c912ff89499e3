#pragma once
// The long-press drag selection on a card grid's screen: reads the pointer (the first touch, or
// the mouse when there is none), finds the cards under it, and carries out what the selection's
// step asks of the scroll view (stopped and switched off during a run, scrolled near its edges).
#include "engine/core/game_object.h"
#include "game/items/grid_quick_select.h"

namespace orv::ui {
class ScrollView;
}

namespace orv::items {

class VirtualInventoryGrid;

class GridQuickSelectView final : public Component {
 public:
  GridQuickSelect Logic;

  // The selection of `grid`, on `owner` (added when missing).
  static GridQuickSelectView* Attach(GameObject* owner, VirtualInventoryGrid* grid);

  void Update() override;
  void OnDisable() override;
  // Ends a running run and drops a pending press.
  void Cancel();
  bool SuppressElementClicks() const;

  // One frame with the pointer given (tests and the frame's own read): `began` for a press that
  // starts now, `held` while it stays down, `screen` in pixels.
  void Feed(bool began, bool held, Vec2 screen, float now, float dt);

 private:
  ui::ScrollView* Scroll() const;
  bool OnGrid(Vec2 screen) const;
  Ref<VirtualInventoryGrid> grid_;
  int finger_ = -1;
  bool pressing_ = false;
  bool scroll_was_enabled_ = true;
};

}  // namespace orv::items

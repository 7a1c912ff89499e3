#pragma once
// Keeps its rectangle inside the screen's safe area (notches, rounded corners, gesture bars).
// Put it on a full-screen child of a screen-space canvas: it sets the anchors to the safe area's
// share of the screen and zeroes the offsets, so the content laid out inside avoids the insets.
// It follows changes of the screen size and of the reported safe area.
#include "engine/base/math_types.h"
#include "engine/core/game_object.h"

namespace orv::ui {

class SafeAreaFitter final : public Component {
 public:
  // Which edges honour their inset; an edge left off stretches to the screen's edge (a backdrop
  // that should fill under the notch while its content does not).
  bool fitLeft = true, fitRight = true, fitTop = true, fitBottom = true;

  // The anchors for a safe area on a screen of the given size (exposed for tests).
  static void AnchorsFor(const Rect& safe, float screen_w, float screen_h, bool left, bool right, bool top,
                         bool bottom, Vec2& anchor_min, Vec2& anchor_max);
  // Applies the current safe area now.
  void Refresh();

  void OnEnable() override;
  void LateUpdate() override;

 private:
  Rect last_safe_{};
  int last_w_ = -1, last_h_ = -1;
  unsigned last_flags_ = ~0u;
};

}  // namespace orv::ui

#pragma once
// Where a tab page's body sits between the HUD's bars. Portrait keeps the run strip (planet, cells,
// multiplier) over the page; a landscape screen has too little height to give it, so the strip
// steps aside while a page is open and the page starts right under the top bar.
#include "engine/base/math_types.h"
#include "engine/core/game_object.h"

namespace orv::gameui {

// The bars a page keeps clear: the top bar with the run strip under it, and the tab bar.
inline constexpr float kPageTopBar = 132;
inline constexpr float kPageRunStrip = 96;
inline constexpr float kPageBottomInset = 148;

// A canvas clearly wider than tall (the pages' landscape layouts).
bool IsLandscapeCanvas(Vec2 canvas);
// The run strip shows over an open page on this canvas.
bool RunStripOverPages(Vec2 canvas);
// The height a page keeps clear at the top of `canvas`.
float PageTopInset(Vec2 canvas);

// Keeps its page's rect between the bars as the canvas (its parent's rect) changes shape; the
// page's sides and any extra inset stay as built.
class PageInsetFit final : public Component {
 public:
  // Added to the bars' insets (a page whose body starts lower).
  float ExtraTop = 0, ExtraBottom = 0;
  void Apply();
  void LateUpdate() override { Apply(); }
};

}  // namespace orv::gameui

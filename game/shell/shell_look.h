#pragma once
// The shell's screens in the game's look (space at night, dark rounded panels, cyan actions),
// built on plain engine/ui until the screen kit's theme takes these over. Sizes are in units of
// the 720 x 1280 reference canvas.
#include <string>

#include "engine/base/math_types.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"

namespace orv::shell_look {

inline constexpr Color kBackdrop{0.02f, 0.02f, 0.06f, 1};
inline constexpr Color kPanel{0.08f, 0.10f, 0.18f, 0.92f};
inline constexpr Color kPanelRim{0.20f, 0.25f, 0.38f, 1};
inline constexpr Color kCyan{0.30f, 0.85f, 1.0f, 1};
inline constexpr Color kText{0.92f, 0.95f, 1.0f, 1};
inline constexpr Color kTextDim{0.70f, 0.76f, 0.88f, 1};
inline constexpr Color kOnAction{0.02f, 0.06f, 0.12f, 1};
inline constexpr Color kDim{0, 0, 0, 0.49f};
inline constexpr float kTitleSize = 44, kBodySize = 30, kSmallSize = 24;

// A screen-space overlay canvas scaled from the reference resolution.
ui::Canvas* MakeOverlayCanvas(const std::string& name, int sorting_order, Transform* parent = nullptr);
// A child rectangle filling its parent.
ui::RectTransform* Fill(const std::string& name, Transform* parent);
// A child rectangle of a fixed size at a position relative to the parent's centre.
ui::RectTransform* Box(const std::string& name, Transform* parent, Vec2 size, Vec2 pos = {});
ui::Image* SolidImage(ui::RectTransform* rt, Color color);
// The rounded panel with its rim.
ui::Image* PanelImage(ui::RectTransform* rt);
ui::Label* Text(ui::RectTransform* rt, const std::string& text, float size, Color color, bool bold = false);
// A cyan action button with a bold caption.
ui::Button* ActionButton(const std::string& name, Transform* parent, const std::string& caption, Vec2 size, Vec2 pos);

}  // namespace orv::shell_look

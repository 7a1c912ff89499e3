#pragma once
// The clean scene an interface suite starts each test from without a window: no objects, tweens,
// input or layers left from the last test, and the input screen at the suite's size.
// Header-only so a suite links only the engine parts it already uses.
#include <algorithm>
#include <string>

#include "engine/anim/tween.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/render/layers.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"

namespace orv::test_support {

inline void ResetHeadlessUiScene(int width, int height) {
  Engine::Reset();
  anim::Tweens::Clear();
  Input::Reset();
  Input::SetScreenSize(width, height);
  RenderLayers::Reset();
  SortingLayers::Reset();
}

// The phone shapes every screen is laid out for: 9:16, 9:19.5, 3:4 and 16:9.
struct ScreenShape {
  int width, height;
};
inline constexpr ScreenShape kPhoneShapes[] = {{720, 1280}, {720, 1560}, {960, 1280}, {1280, 720}};
// "720x1280", for the messages of a check run over shapes.
inline std::string Name(ScreenShape s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

// A laid-out element's rectangle in world units (a screen-space canvas's pixels).
inline Rect WorldBox(GameObject* g) {
  Vec3 w[4];
  ui::RectTransform::On(g)->GetWorldCorners(w);
  return Rect::MinMaxRect(w[0].x, w[0].y, w[2].x, w[2].y);
}
inline Rect WorldBox(const Component* c) { return WorldBox(c->gameObject()); }
// Half a unit of slack either way: layout rounds edges that meet.
inline bool Inside(const Rect& in, const Rect& out) {
  return in.xMin() >= out.xMin() - 0.5f && in.yMin() >= out.yMin() - 0.5f && in.xMax() <= out.xMax() + 0.5f &&
         in.yMax() <= out.yMax() + 0.5f;
}
inline bool Apart(const Rect& a, const Rect& b) {
  return a.xMax() <= b.xMin() + 0.5f || b.xMax() <= a.xMin() + 0.5f || a.yMax() <= b.yMin() + 0.5f ||
         b.yMax() <= a.yMin() + 0.5f;
}

// Whether a laid-out rectangle of a screen-space canvas lies wholly on a screen of that size.
inline bool OnScreen(const ui::RectTransform* rt, ScreenShape s, float slack = 0.5f) {
  if (!rt) return false;
  Vec3 c[4];
  rt->GetWorldCorners(c);
  return c[0].x >= -slack && c[0].y >= -slack && c[2].x <= s.width + slack && c[2].y <= s.height + slack;
}

// The smallest size any shown text under `root` is drawn at, in units of `canvas` (after auto-size
// and every scale between them); a large figure when nothing is shown.
// The smallest drawn text size under `root` in canvas units; `which` gets that label's text.
inline float SmallestTextSize(GameObject* root, const Transform* canvas, std::string* which = nullptr) {
  float smallest = 1e9f;
  const float unit = canvas ? canvas->lossyScale().y : 1;
  if (!root || unit <= 0) return smallest;
  for (ui::Label* l : root->GetComponentsInChildren<ui::Label>()) {
    if (!l->gameObject()->activeInHierarchy() || l->text().empty()) continue;
    // A label scaled to nothing (a badge before it pops in) is not drawn.
    const float scale = l->transform()->lossyScale().y;
    if (scale <= 0) continue;
    const float size = l->activeFontSize() * scale / unit;
    if (size < smallest && which) *which = l->text();
    smallest = std::min(smallest, size);
  }
  return smallest;
}

}  // namespace orv::test_support

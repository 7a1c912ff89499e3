/*
 * Turns the canvas shape into the height the bars take at the top, and fits a page's top and
 * bottom offsets to it.
 */
#include "game/ui/page_insets.h"

#include "engine/ui/rect_transform.h"

namespace orv::gameui {

bool IsLandscapeCanvas(Vec2 canvas) { return canvas.x > canvas.y * 1.2f; }

bool RunStripOverPages(Vec2 canvas) { return !IsLandscapeCanvas(canvas); }

float PageTopInset(Vec2 canvas) { return kPageTopBar + (RunStripOverPages(canvas) ? kPageRunStrip : 0.0f); }

void PageInsetFit::Apply() {
  auto* rect = GetComponent<ui::RectTransform>();
  Transform* parent = transform()->parent();
  auto* area = parent ? parent->gameObject()->GetComponent<ui::RectTransform>() : nullptr;
  if (!rect || !area) return;
  const Rect r = area->rect();
  if (!(r.width > 1) || !(r.height > 1)) return;
  // The top offset is negative, as it runs downward: with no extra, portrait gives -(132 + 96) =
  // -228 and landscape -132.
  const float top = -(PageTopInset({r.width, r.height}) + ExtraTop);
  const float bottom = kPageBottomInset + ExtraBottom;
  const Vec2 lo = rect->offsetMin(), hi = rect->offsetMax();
  // Writes only on a difference, since this runs every frame.
  if (hi.y != top) rect->setOffsetMax({hi.x, top});
  if (lo.y != bottom) rect->setOffsetMin({lo.x, bottom});
}

}  // namespace orv::gameui

#include "game/satellites/views/panel_fit.h"

#include <algorithm>

#include "engine/ui/rect_transform.h"

namespace orv::satellites {

void PanelFit::LateUpdate() {
  auto* rect = gameObject()->GetComponent<ui::RectTransform>();
  if (!rect) return;
  const float own = ContentHeight > 0 ? ContentHeight : rect->size().y;
  const float room = rect->ParentRect().height - 2 * Padding;
  const float k = own > 0 && room > 0 ? std::min(1.0f, room / own) : 1.0f;
  const Vec3 s = transform()->localScale();
  if (s.x != k || s.y != k) transform()->setLocalScale({k, k, 1});
}

}  // namespace orv::satellites

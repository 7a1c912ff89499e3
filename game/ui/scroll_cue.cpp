#include "game/ui/scroll_cue.h"

#include <algorithm>
#include <cmath>

#include "engine/render/sprite_factory.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"

namespace orv::gameui {

float ScrollCueStrength(float hidden, float ramp) {
  if (!(hidden > 0.5f)) return 0;  // within half a unit the list is at its end
  if (!(ramp > 0)) return 1;
  return std::min(1.f, hidden / ramp);
}

void ScrollCue::Apply() {
  ui::ScrollView* list = List.get();
  ui::Image* fade = Fade.get();
  if (!list || !fade || !list->content()) return;
  // Both in the view's space: what of the content reaches below the view's bottom edge.
  const Rect view = list->ViewBounds();
  const float hidden = view.yMin() - list->ContentBounds().yMin();
  if (auto* r = ui::RectTransform::On(fade->gameObject())) {
    const float h = std::max(0.f, std::min(Height, view.height / 4));
    if (std::abs(r->sizeDelta().y - h) > 0.5f) r->setSizeDelta({0, h});
  }
  const float s = ScrollCueStrength(hidden, Ramp);
  if (std::abs(s - strength_) < 0.01f) return;
  strength_ = s;
  Color c = fade->color();
  c.a = s;
  fade->setColor(c);
  if (fade->gameObject()->activeSelf() != (s > 0)) fade->gameObject()->SetActive(s > 0);
}

ScrollCue* AddScrollCue(GameObject* list, float height) {
  auto* scroll = list ? list->GetComponent<ui::ScrollView>() : nullptr;
  if (!scroll) return nullptr;
  if (auto* cue = list->GetComponent<ScrollCue>()) return cue;
  const ui::kit::Palette& pal = ui::kit::Theme::Current().palette;
  // Opaque at the foot, clear at the top: the rows melt into the panel they sit on.
  static SpritePtr ramp = SpriteFactory::LinearGradient(4, 64, Color::white(), Color{1, 1, 1, 0});
  ui::kit::ImageElement fade = ui::kit::Image(ui::kit::Parent(list), ramp, pal.panel, "MoreBelow");
  fade.Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Size(0, height).Pos(0, 0).Raycast(false);
  auto* cue = list->AddComponent<ScrollCue>();
  cue->List = scroll;
  cue->Fade = fade.image();
  cue->Height = height;
  cue->Apply();
  return cue;
}

}  // namespace orv::gameui

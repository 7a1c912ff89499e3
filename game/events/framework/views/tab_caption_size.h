#pragma once
// A mode's tab bar's captions at one size: the size the longest of the shown ones fits its tab
// at, so no tab reads smaller than its neighbours. Found again when a tab's width or the set of
// shown tabs changes. A component of the bar.
#include <algorithm>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"

namespace orv::events {

class TabCaptionSize final : public Component {
 public:
  void Add(ui::Label* label) {
    if (label) captions_.push_back({Ref<ui::Label>(label), label->fontSizeMin(), label->fontSizeMax()});
  }
  float Shared() const { return shared_; }

  void LateUpdate() override {
    std::vector<float> widths;
    for (const Caption& c : captions_) {
      const ui::Label* l = c.label.get();
      if (!l || !l->gameObject()->activeInHierarchy()) {
        widths.push_back(-1);
        continue;
      }
      const ui::RectTransform* r = l->rectTransform();
      if (!r || r->rect().width <= 1) return;  // not laid out yet
      widths.push_back(r->rect().width);
    }
    if (widths == fitted_for_) return;
    fitted_for_ = std::move(widths);
    float shared = 0;
    for (const Caption& c : captions_) {
      ui::Label* l = c.label.get();
      if (!l) continue;
      l->setAutoSizeRange(c.min, c.max);
      if (!l->gameObject()->activeInHierarchy()) continue;
      const float size = l->activeFontSize();
      shared = shared > 0 ? std::min(shared, size) : size;
    }
    shared_ = shared;
    if (shared <= 0) return;
    for (const Caption& c : captions_)
      if (ui::Label* l = c.label.get()) l->setAutoSizeRange(c.min, std::max(c.min, shared));
  }

 private:
  struct Caption {
    Ref<ui::Label> label;
    float min, max;  // its own size range
  };
  std::vector<Caption> captions_;
  std::vector<float> fitted_for_;  // the captions' widths (-1: hidden) the size was found for
  float shared_ = 0;
};

}  // namespace orv::events

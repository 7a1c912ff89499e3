#include "game/ui/cost_text_tint.h"

#include "engine/ui/label.h"

namespace orv::gameui {

void CostTextTint::Apply(ui::Label* label, bool affordable) {
  if (!label) return;
  auto it = defaults_.find(label);
  // A new label at the same address as a destroyed one is a different label.
  if (it != defaults_.end() && !it->second.label) {
    defaults_.erase(it);
    it = defaults_.end();
  }
  if (it == defaults_.end()) {
    if (defaults_.size() >= 64) std::erase_if(defaults_, [](const auto& e) { return !e.second.label; });
    it = defaults_.emplace(label, Default{Ref<ui::Label>(label), label->color()}).first;
  }
  const std::optional<Color> short_of = InsufficientCostColor ? InsufficientCostColor() : std::nullopt;
  label->setColor(affordable || !short_of ? it->second.color : *short_of);
}

}  // namespace orv::gameui

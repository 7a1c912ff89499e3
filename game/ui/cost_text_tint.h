#pragma once
// Cost labels take the colour of an unaffordable cost, and go back to their own colour (the one
// they had when first tinted) once the cost can be paid.
#include <functional>
#include <optional>
#include <unordered_map>

#include "engine/base/math_types.h"
#include "engine/core/game_object.h"
#include "engine/core/hook.h"

namespace orv::ui {
class Label;
}

namespace orv::gameui {

class CostTextTint {
 public:
  // The colour of a cost that cannot be paid, from the resource registry (the shell installs
  // it); none while the registry is not there, and labels then keep their own colour.
  static inline Hook<std::optional<Color>()> InsufficientCostColor{"CostTextTint::InsufficientCostColor"};

  static void Apply(ui::Label* label, bool affordable);
  static std::size_t Remembered() { return defaults_.size(); }
  static void Clear() { defaults_.clear(); }

 private:
  struct Default {
    Ref<ui::Label> label;
    Color color;
  };
  static inline std::unordered_map<const ui::Label*, Default> defaults_;
};

}  // namespace orv::gameui

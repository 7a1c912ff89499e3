#pragma once
// Scales its object down, evenly, when its rectangle is taller than its parent's (less padding):
// the satellite screens are laid out for the portrait reference and keep whole in landscape.
#include "engine/core/game_object.h"

namespace orv::satellites {

class PanelFit final : public Component {
 public:
  float Padding = 24;
  // The height laid out; 0 reads the object's own rectangle.
  float ContentHeight = 0;
  void LateUpdate() override;
};

}  // namespace orv::satellites

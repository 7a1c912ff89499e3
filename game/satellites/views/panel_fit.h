#pragma once
// Scales its object down, evenly, when its rectangle is taller or wider than its parent's (less
// padding): the satellite screens are laid out for the portrait reference and keep whole and
// clear of the edges on every shape of screen.
#include "engine/core/game_object.h"

namespace orv::satellites {

class PanelFit final : public Component {
 public:
  float Padding = 24;
  // The size laid out; 0 reads the object's own rectangle.
  float ContentHeight = 0;
  float ContentWidth = 0;
  void LateUpdate() override;
};

}  // namespace orv::satellites

#pragma once
// A fade over the foot of a vertical scroll list while rows lie below what it shows, so a player
// sees that the list goes on; it thins out as the last row comes up and is gone at the end.
#include "engine/core/game_object.h"

namespace orv::ui {
class Image;
class ScrollView;
}  // namespace orv::ui

namespace orv::gameui {

// The cue's strength (0..1) with `hidden` units of the content below the view: none when nothing
// is hidden, in full from `ramp` units on.
float ScrollCueStrength(float hidden, float ramp);

class ScrollCue final : public Component {
 public:
  Ref<ui::ScrollView> List;
  Ref<ui::Image> Fade;  // white where the fade is full; the cue sets its alpha
  float Ramp = 48;
  // The fade's height: at most this, and at most a quarter of the view, so that on a short list
  // (a landscape page) it does not cover most of the one row it shows.
  float Height = 56;

  // The strength it shows now (after the last late frame).
  float strength() const { return strength_; }
  void Apply();
  void LateUpdate() override { Apply(); }

 private:
  float strength_ = -1;
};

// Gives a vertical scroll list (the kit's ScrollList, the scroll view on `list`) its cue: a fade
// in the panel's colour over its bottom (`height` units at most), drawn over the rows and not
// catching taps. A list that has one keeps it.
ScrollCue* AddScrollCue(GameObject* list, float height = 56);

}  // namespace orv::gameui

#pragma once
// The feedback an event scene shows over its world: texts floating up from world points, from a
// fixed pool made once (none shown while all are busy), each rising and fading out over its life;
// and the HUD's one-line toast widget (MilestoneToastUI) in its pill.
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/ui/kit/kit.h"
#include "game/hud/milestone_toast_ui.h"

namespace orv::events {

class EventFloaters {
 public:
  struct Floater {
    ui::kit::LabelElement text;
    Vec3 world;
    Color color;
    float t = 0;  // age in seconds
    bool alive = false;
    // Raised above its point by this much (root units) when it began over a live one.
    float lift = 0;
    bool placed = false;
  };

  // `pool` hidden floaters under `parent` (a full-screen rect of an overlay canvas); once.
  void Build(ui::kit::Parent parent, int pool);
  // A text at a world point in `colour`; false when all are busy.
  bool Float(Vec3 world, const std::string& text, Color colour);
  void StopAll();
  int Live() const;
  const std::vector<Floater>& All() const { return floaters_; }
  // One frame: each live floater ages by `dt`, stops at `seconds`, else follows its world point
  // through `camera` into `root` (an overlay canvas's rect), `rise` higher at the end of its life;
  // opaque until 55 % of its life, then fading linearly to nothing. A floater's first place is
  // stacked above the live ones its text would cover, and it keeps that lift (they rise alike).
  void Step(float dt, Camera* camera, ui::RectTransform* root, float seconds, float rise);
  // The alpha of a floater of age t in a life of `seconds`.
  static float Alpha(float t, float seconds);

 private:
  std::vector<Floater> floaters_;
};

// The toast widget in its pill under `parent` (filling it), `y` above the parent's bottom.
gameui::MilestoneToastUI* BuildEventToast(ui::kit::Parent parent, const char* name, float y);

}  // namespace orv::events

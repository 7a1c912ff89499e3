#pragma once
// The run's overlay: level title and countdown on a top bar with the stage bar that becomes the
// boss's health bar, the weapon with its level at the bottom, the pulsing start hint under the
// army and the announcement banner. It copies a GatesHudModel; between runs it shows only its
// lobby root, where the event's lobby goes.
#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/label.h"
#include "game/events/gates/scene/gates_hud_model.h"

namespace orv::gates {

class GatesHudUI final : public Component {
 public:
  // The hint never sinks onto the weapon panel (64 high, 10 above the bottom).
  static constexpr float IntroGap = 8, IntroMinY = 84;
  // The top bar (104 high, 8 under the safe area's top) in canvas units, with the gap the field
  // keeps from it.
  static constexpr float TopBarReach = 8 + 104 + 8;
  Color TimerColor = Color::white();
  Color TimerLowColor{1, 0.25f, 0.2f, 1};

  // Builds the overlay on its own canvas, below the popups' layer.
  static GatesHudUI* Create(Transform* parent);
  // Writes what changed in the model; `time` paces the hint's pulse.
  void Apply(const GatesHudModel& model, float time);
  // The hint goes under this screen point (pixels, bottom-left origin).
  void PlaceIntroBelow(Vec2 screen);
  Transform* LobbyRoot() const { return lobby_ ? lobby_->transform() : nullptr; }
  ui::Canvas* GetCanvas() const { return canvas_.get(); }
  // How far the top bar reaches into the safe area, in screen pixels (the canvas's scale applied).
  float TopReservePixels() const;

 private:
  void Build();

  Ref<ui::Canvas> canvas_;
  Ref<GameObject> run_root_, lobby_, progress_root_, boss_root_, intro_root_;
  Ref<ui::RectTransform> progress_fill_, boss_fill_;
  Ref<ui::Label> level_, timer_, boss_hp_, boss_label_, weapon_name_, weapon_level_, intro_, banner_;
  bool built_ = false;
};

}  // namespace orv::gates

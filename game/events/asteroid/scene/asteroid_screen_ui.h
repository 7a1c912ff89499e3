#pragma once
// The asteroid event's feedback over the scene: a toast when a weapon is mounted, when milestone
// stars pay gems and when a new ship joins (through the HUD's toast widget, MilestoneToastUI, at
// its height for a hidden skill strip; a new toast replaces one still showing), and floating
// ACR texts over gold cells as they pay, from a fixed pool of 12 (none shown while all are busy),
// rising and fading over 1.1 s.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/ui/kit/kit.h"
#include "game/events/framework/views/event_floaters.h"
#include "game/hud/milestone_toast_ui.h"

namespace orv::events {

class AsteroidEvent;
class AsteroidSession;

class AsteroidScreenUI final : public Component {
 public:
  static constexpr int kFloaterPool = 12;
  static constexpr float kFloaterSeconds = 1.1f, kFloaterRise = 26;
  static constexpr Color kFloaterColor{1, 0.82f, 0.25f, 1};

  // Builds the toast and the pool under this object's rect (a full-screen rect of the HUD canvas).
  void Bind(AsteroidEvent& event, AsteroidSession* session, Camera* camera);
  void Unbind();

  // Text shown by a floater at a world point; false when all are busy.
  bool Float(Vec3 world, const std::string& text);
  void Toast(const std::string& text);
  int LiveFloaters() const;
  const std::string& ToastText() const { return toast_text_; }
  bool ToastShown() const { return toast_ && toast_->Running(); }
  // Where the toast sits: its anchor on this rect, its height from there and its x offset.
  void SetToastPlace(Vec2 anchor, float y, float x);

  void Update() override;
  void OnDestroy() override { Unbind(); }

 private:
  void OnWeaponUnlocked(std::int32_t weapon);
  void OnFleetChanged();

  AsteroidEvent* event_ = nullptr;
  Ref<Camera> camera_;
  EventFloaters floaters_;
  Ref<gameui::MilestoneToastUI> toast_;
  std::string toast_text_;
  std::int32_t ships_shown_ = -1;
  std::vector<Connection> links_;
};

}  // namespace orv::events

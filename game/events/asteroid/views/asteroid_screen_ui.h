#pragma once
// The asteroid event's feedback over the scene: a toast when a weapon is mounted, when milestone
// stars pay gems and when a new ship joins (a new toast replaces one still showing), and floating
// ACR texts over gold cells as they pay, from a fixed pool of 12 (none shown while all are busy),
// rising and fading over 1.1 s.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/ui/kit/kit.h"

namespace orv::events {

class AsteroidEvent;
class AsteroidSession;

class AsteroidScreenUI final : public Component {
 public:
  static constexpr int kFloaterPool = 12;
  static constexpr float kFloaterSeconds = 1.1f, kFloaterRise = 26, kToastSeconds = 2.2f;

  // Builds the toast and the pool under this object's rect (a full-screen rect of the HUD canvas).
  void Bind(AsteroidEvent& event, AsteroidSession* session, Camera* camera);
  void Unbind();

  // Text shown by a floater at a world point; false when all are busy.
  bool Float(Vec3 world, const std::string& text);
  void Toast(const std::string& text);
  int LiveFloaters() const;
  const std::string& ToastText() const { return toast_text_; }
  bool ToastShown() const { return toast_left_ > 0; }

  void Update() override;
  void OnDestroy() override { Unbind(); }

 private:
  struct Floater {
    ui::kit::LabelElement text;
    Vec3 world;
    float t = 0;
    bool alive = false;
  };
  void OnWeaponUnlocked(std::int32_t weapon);
  void OnFleetChanged();

  AsteroidEvent* event_ = nullptr;
  Ref<Camera> camera_;
  std::vector<Floater> floaters_;
  ui::kit::ImageElement toast_;
  ui::kit::LabelElement toast_label_;
  std::string toast_text_;
  float toast_left_ = 0;
  std::int32_t ships_shown_ = -1;
  std::vector<Connection> links_;
};

}  // namespace orv::events

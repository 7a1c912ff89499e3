#pragma once
// The gates run on screen: the scene object that hosts a GatesSession, fits the camera to the
// playfield, reads the drag, drives the session a frame at a time and draws the world between its
// steps (dust, rocks as cell grids, gate panes, bullets, drones, the ship, labels and effects),
// with the overlay on top. The event starts runs through Session(); nothing here changes the world.
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/signal.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/label.h"
#include "game/events/gates/scene/gates_hud_model.h"
#include "game/events/gates/scene/gates_session.h"
#include "game/events/gates/scene/gates_audio.h"
#include "game/events/gates/scene/gates_hud_ui.h"
#include "game/events/gates/scene/gates_quad_batch.h"
#include "game/events/gates/scene/gates_shot_fx.h"

namespace orv::gates {

// The drag of one frame from touches, with the mouse standing in for a finger.
class GatesInput {
 public:
  // This frame's horizontal drag in world units.
  float ReadDeltaWorld(float pixels_per_unit, float sensitivity);
  bool Held() const { return held_; }
  bool PressedThisFrame() const { return pressed_; }

 private:
  int finger_ = -1;
  float last_x_ = 0;
  bool mouse_down_ = false, held_ = false, pressed_ = false;
};

class GatesRunScene final : public Component {
 public:
  static constexpr int FlashCap = 24;

  void Init(GatesConfig config, Camera* camera);
  GatesSession& Session() { return *session_; }
  GatesHudUI* Hud() const { return hud_.get(); }
  const GatesHudModel& HudModel() const { return hud_model_; }

  // Whether a popup covers the run (the drag is then ignored); none by default.
  std::function<bool()> PopupShowing;
  // Replaces the pointer's drag when set (a self-playing scene); answers world units.
  std::function<float(const GatesSession&)> DragSource;

  // One frame with the given input, as Update does with the frame's own.
  void Step(const GatesFrameInput& in);
  void Update() override;
  void OnDestroy() override;

  int QuadsDrawn() const;
  int DronesDrawn() const { return static_cast<int>(drones_.size()); }

 private:
  struct RockVis {
    Ref<ui::WorldLabel> hp;
    double shown_hp = -1;
    Ref<GameObject> badge;
    float punch = 0;
    Color body, flash;
    ScopedConnection cells;
  };
  struct GateVis {
    Ref<GameObject> root;
    Ref<SpriteRenderer> body, sheen, frame;
    std::vector<Ref<SpriteRenderer>> chevrons;
    Ref<ui::WorldLabel> text;
    Vec2 size;
    int shown_value = -2147483647;
    bool shown_good = true;
    float punch = 0, flash = 0, fade = 1;
  };
  struct Drone {
    Vec2 pos, from;
    float fly = 1, seed = 0;
  };
  struct HeroVis {
    int slot = 0;
    int def = 0;
    Vec2 pos;
  };
  struct Ring {
    Vec2 at;
    float age = 0, life = 1, from = 0, to = 1;
    Color color;
  };
  struct Popup {
    Ref<ui::WorldLabel> label;
    Vec3 start;
    float age = 0, life = 1, rise = 1;
    Color color;
    bool live = false;
  };
  struct Dust {
    Vec2 pos;
    float size = 0.1f, alpha = 0.3f;
  };

  void FitCamera();
  void Bind(GatesWorld& world);
  void ClearLevel();
  void Sync(float alpha, float dt);
  void DrawDust(float dt);
  void DrawRocks(float alpha, float dt);
  void SyncGate(GatesGate& g, GateVis& v, float alpha, float dt);
  void DrawBullets(float alpha);
  void DrawArmy(float ship_x, float dt);
  void DrawRings(float dt);
  void AdvancePopups(float dt);
  void Shots(float dt);

  // Effects of the world's notifications.
  void RingAt(Vec2 p, Color c, float from_radius, float to_radius, float life);
  void PopupAt(Vec2 p, const std::string& text, Color c, float size, float life, float rise);
  void Flash(Vec2 p, Color c, float size);
  void Burst(Vec2 p, Color c, float size, int sparks);
  void Shatter(const GatesRock& rock, Color c, float scale);
  void BuildBadge(const GatesRock& rock, RockVis& v);
  void BuildGate(GatesGate& g);
  void DropRock(const GatesRock* r);
  void DropGate(const GatesGate* g);
  Vec2 ShipPoint() const;
  ui::WorldLabel* NewLabel(Transform* parent, const char* name, float size, int order);

  std::unique_ptr<GatesSession> session_;
  Ref<Camera> camera_;
  Vec2 last_screen_{-1, -1};
  Rect last_safe_;
  float last_hud_scale_ = -1;
  GatesInput input_;
  GatesHudModel hud_model_;
  Ref<GatesHudUI> hud_;
  GatesAudio audio_;
  std::unique_ptr<GatesShotFx> shot_fx_;
  Ref<GameObject> shots_root_, world_root_, fx_root_;
  Ref<GatesQuadBatch> dust_batch_, rock_batch_, cover_batch_, bullet_batch_, drone_batch_, hero_batch_, ring_batch_;
  Ref<SpriteRenderer> ship_, count_panel_;
  Ref<ui::WorldLabel> count_;
  std::vector<ScopedConnection> world_links_;
  std::unordered_map<const GatesRock*, RockVis> rocks_;
  std::unordered_map<const GatesGate*, GateVis> gates_;
  std::vector<Drone> drones_;
  std::vector<HeroVis> heroes_;
  std::vector<Ring> rings_;
  std::vector<Popup> popups_;
  std::vector<Dust> dust_;
  std::vector<Color> rock_bodies_, rock_flashes_;
  Vec2 loss_point_;
  float last_ship_x_ = 0, lean_ = 0, hover_ = 1;
  int shown_count_ = -1;
  float count_punch_ = 0, count_flash_t_ = 0;
  Color count_flash_ = Color::white();
  int flashes_this_frame_ = 0;
  float scroll_ = 0;
  std::uint32_t seed_ = 1;
};

}  // namespace orv::gates

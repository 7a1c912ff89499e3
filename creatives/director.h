#pragma once
// Runs one creative: builds the field, shooter, panel, finger and gates from its configuration,
// drives the charge-and-pick cycle every frame, follows the shooter with the camera, and tears
// everything down and builds it again on Restart. The pause is the engine's time scale 0; the
// cards, finger, auto-pick timer and camera keep running on unscaled time.
#include <memory>
#include <vector>

#include "creatives/combat.h"
#include "creatives/config.h"
#include "creatives/field.h"
#include "creatives/pick.h"

namespace orv::creatives {

// The scene camera as the director sets it; the view copies it onto the engine's camera.
struct CreativeCamera {
  Vec3 position{0, 0, -10};
  float ortho_size = 5;
  Color background = Color::black();
  float shake_t = -1;  // seconds into a shake, -1 for none
  Vec2 shake_offset;
};

struct ScalePunch {
  float t = -1, amount = 0, duration = 0, vibrato = 0;
  void Start(float amount_, float duration_, float vibrato_) { t = 0; amount = amount_; duration = duration_; vibrato = vibrato_; }
  // Scale factor now (1 when idle).
  float Factor() const;
  void Tick(float dt) { if (t >= 0 && (t += dt) >= duration) t = -1; }
};

class CreativeDirector {
 public:
  // The templates default to the built-in ship, gate, embers and interface.
  explicit CreativeDirector(CreativeConfig config, CreativeRuntimeAssets assets = {});
  ~CreativeDirector();
  CreativeDirector(const CreativeDirector&) = delete;
  CreativeDirector& operator=(const CreativeDirector&) = delete;

  // Whether the scene has a UI (panel and hint finger); without one a full bar simply resets.
  bool with_ui = true;
  bool with_finger = true;

  // Where the scene camera stands before the first build (its home after a teardown).
  void SetCameraStart(Vec3 p) { if (!cam_home_cached_) camera_.position = p; }
  void Build();
  void Teardown();
  void Restart() { Teardown(); Build(); }

  struct FrameInput {
    bool restart = false;  // the restart key went down this frame
    bool start = false;    // the start key went down this frame
  };
  // One frame: dt is scaled (0 while the cards show), unscaled_dt the real step.
  void Tick(float dt, float unscaled_dt) { Tick(dt, unscaled_dt, FrameInput{}); }
  void Tick(float dt, float unscaled_dt, FrameInput input);
  void LateTick(float dt, float unscaled_dt);

  const CreativeConfig& Config() const { return config_; }
  const CreativeRuntimeAssets& Assets() const { return assets_; }
  // The spark template in use (the view throws its embers).
  const SparkTemplate& Spark() const { return spark_; }
  IDestructibleField* Field() const { return field_.get(); }
  DestructibleField* Grid() const { return grid_; }
  BrickField* Bricks() const { return bricks_; }
  Shooter* Player() const { return shooter_.get(); }
  ChargeBar* Bar() const { return shooter_ ? bar_.get() : nullptr; }
  WeaponPickPanel* Panel() const { return panel_.get(); }
  PickHintFinger* Finger() const { return finger_.get(); }
  const std::vector<Gate>& Gates() const { return gates_; }
  const CreativeEffects& Effects() const { return fx_; }
  CreativeEffects& Effects() { return fx_; }
  const CreativeCamera& Camera() const { return camera_; }
  float PlayerScale() const { return base_scale_ * punch_.Factor(); }
  float GateScale(int i) const;
  int PickStep() const { return pick_step_; }
  int GateIndex() const { return gate_index_; }
  int CorrectIndex() const { return correct_; }
  bool Started() const { return started_; }
  bool Built() const { return built_; }
  // The weapons a card can show for, each as often as one panel can show it (the view makes
  // their cards with the scene).
  std::vector<const WeaponConfig*> CardWeapons() const;
  // Weapon copies carrying overrides, owned here.
  std::size_t Clones() const { return clones_.size(); }
  float time = 0;  // scaled time since the build

 private:
  const WeaponConfig* Resolve(const std::string& name, const WeaponOverrides& ov);
  void ApplyRunningState();
  void DriveCharge(float dt);
  void DriveAutoPick(float unscaled_dt);
  void OnBarFull();
  void OnWeaponPicked(const PickOption& option);
  std::vector<PickOption> BuildOptions();
  int SlotFor(const ProgressionPick& step) const;
  void RevealNextGate();
  void ActivateGate(Gate& gate);

  CreativeConfig config_;
  CreativeRuntimeAssets assets_;
  SparkTemplate spark_;
  bool built_ = false;
  SparkLook spark_look_;
  std::unique_ptr<IDestructibleField> field_;
  DestructibleField* grid_ = nullptr;
  BrickField* bricks_ = nullptr;
  std::unique_ptr<Shooter> shooter_;
  std::unique_ptr<ChargeBar> bar_;
  std::unique_ptr<WeaponPickPanel> panel_;
  std::unique_ptr<PickHintFinger> finger_;
  CreativeEffects fx_;
  GateRegistry registry_;
  std::vector<Gate> gates_;
  std::vector<ScalePunch> gate_punch_;
  std::vector<std::unique_ptr<WeaponConfig>> clones_;
  const WeaponConfig* resolved_start_ = nullptr;
  std::vector<const WeaponConfig*> resolved_progression_;
  int prev_destroyed_ = 0, pick_step_ = 0, correct_ = 0, gate_index_ = 0, legacy_seq_ = 0, current_slot_ = 0;
  bool panel_is_progression_ = false;
  float auto_pick_timer_ = 0;
  bool started_ = true;
  Vec2 pending_scroll_;
  float base_scale_ = 1;
  ScalePunch punch_;
  CreativeCamera camera_;
  Vec3 cam_home_;
  bool cam_home_cached_ = false;
};

}  // namespace orv::creatives

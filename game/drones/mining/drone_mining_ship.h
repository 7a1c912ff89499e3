#pragma once
// The mining ship's flight and aim, in world units: it flies smoothed routes through grid cells
// (shortcuts where the corridor is clear, rounded corners), hovers at its cell with a sway that
// reaches into open neighbours, turns toward where it flies or aims, and keeps the beams of the
// tools for the view to draw. It decides nothing: the controller anchors it, aims it and fires.
// Its clock is the frame time times SpeedMultiplier, which auto-mine raises.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/base/math_types.h"
#include "game/drones/mining/drone_mining_grid.h"

namespace orv::drones {

// One straight beam line: a width punch over its first 0.1 s, a fade over the second half of its
// life, hidden when its time is up. Times are the ship's game time.
struct DroneMiningBeamFx {
  static constexpr float kPunchSeconds = 0.1f;
  static constexpr float kFadeFrac = 0.5f;
  Vec3 From{}, To{};
  MiningColor Color;
  float WidthScale = 1.0f;
  float ShownAt = 0.0f, HideAt = 0.0f, LiveWindow = 0.0f;
  bool Visible = false;

  void Show(Vec3 from, Vec3 to, MiningColor color, float width, float duration, float now);
  void Tick(float now);
  bool IsIdle() const { return !Visible; }
  // The current width (punch applied) and alpha (fade applied); `punch` is the global start factor.
  float WidthAt(float now, float punch) const;
  float AlphaAt(float now) const;
};

class DroneMiningShip {
 public:
  float MoveSmoothTime = 0.5f;
  float MaxGlideSpeed = 3.0f;
  float GlideAcceleration = 4.0f;
  float CornerRadius = 0.3f;
  float SwayPeriod = 5.5f;
  float SwayAmplitude = 0.3f;
  float SwayOpenBonus = 0.5f;
  float SwayClearance = 0.42f;
  float BobAmplitude = 0.08f;
  float BobPeriod = 3.4f;
  float RotationSharpness = 9.0f;
  float AimReleaseDegrees = 8.0f;
  float FireCooldown = 0.15f;
  MiningColor LaserBeamColor{0.6f, 0.95f, 1.0f, 1.0f};
  float LaserBeamWidth = 0.06f, LaserBeamDuration = 0.08f;
  MiningColor NovaBeamColor{1.0f, 0.5f, 0.85f, 1.0f};
  float NovaBeamWidth = 0.07f, NovaBeamDuration = 0.07f;
  MiningColor DrillBeamColor{1.0f, 0.62f, 0.25f, 1.0f};
  float DrillBeamWidth = 0.1f, DrillBeamDuration = 0.12f;
  float FacingAngleOffset = -90.0f;
  // Offset of the muzzle from the ship's centre along its nose.
  float MuzzleDistance = 0.3f;
  bool FaceAimWhileTravelling = false;
  float SpeedMultiplier = 1.0f;

  // `sway_phase` in [0, 2*pi); the view draws it from the engine's generator.
  void Init(const DroneMiningGrid& grid, MiningCell start, float scale, float sway_phase);
  // dt: the frame's game time; now: the game time in seconds.
  void Tick(float dt, float now);

  MiningCell GridPosition() const { return anchor_; }
  bool IsTravelling() const { return !travel_.empty(); }
  Vec3 Position() const { return position_; }
  float RotationZ() const { return rotation_z_; }
  float Scale() const { return scale_; }
  Vec3 MuzzlePosition() const;

  void SetAnchor(MiningCell cell, const MiningPath* path_cells);
  void SnapTo(MiningCell cell);
  void AimAt(Vec3 world_target, std::function<void()> on_aimed);
  void SetAimTarget(Vec3 world_target);
  void ClearAim();
  const std::optional<Vec3>& AimPoint() const { return aim_world_; }
  // One laser shot: beam, hit, then complete after the cooldown. A running shot is dropped first,
  // without its callbacks.
  void FireAt(Vec3 target, std::function<void()> on_hit, std::function<void()> on_complete);
  bool IsFiring() const { return firing_; }
  void FireDrillShot(Vec3 target);
  void FireNovaShot(Vec3 target);
  void FireDrillTrace(Vec3 from, Vec3 to, float link_seconds);
  void ShowBeam(Vec3 target, MiningColor color, float width, float duration);
  void StopAll();
  void RefreshSwayRoom();

  const std::vector<DroneMiningBeamFx>& Beams() const { return beams_; }
  // The polyline being flown (empty while hovering).
  const std::vector<Vec3>& TravelPoints() const { return travel_; }
  // Counts muzzle flashes (the view restarts its particle on change).
  std::uint32_t MuzzleFlashes() const { return muzzle_flashes_; }

 private:
  float Dt(float dt) const;
  DroneMiningBeamFx& FreeBeam();
  void BuildTravelPolyline(const MiningPath* path_cells, MiningCell cell);
  void Hover(float dt, float now);
  void Travel(float dt);
  void Turn(float dt);

  const DroneMiningGrid* grid_ = nullptr;
  MiningCell anchor_{};
  Vec3 position_{};
  float rotation_z_ = 0.0f;
  float scale_ = 1.0f;
  float now_ = 0.0f;
  std::vector<DroneMiningBeamFx> beams_;
  std::vector<Vec3> travel_, route_pts_, pulled_pts_;
  std::size_t travel_seg_ = 0;
  Vec3 travel_pos_{};
  Vec3 travel_dir_{0.0f, -1.0f, 0.0f};
  float travel_speed_ = 0.0f;
  Vec2 pos_vel_{};
  float sway_phase_ = 0.0f;
  int sway_open_left_ = 0, sway_open_right_ = 0;
  std::optional<Vec3> aim_world_;
  std::function<void()> on_aimed_;
  float heading_z_ = 0.0f;
  bool has_heading_ = false;
  bool firing_ = false;
  float fire_left_ = 0.0f;
  std::function<void()> on_complete_;
  std::uint32_t muzzle_flashes_ = 0;
};

}  // namespace orv::drones

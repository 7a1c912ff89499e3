#pragma once
// Orthographic cameras. A camera looks down +z from its transform's position (z rotation
// applied) and shows orthographic_size world units from the view centre to its top edge.
//
// Coordinate spaces, as in the input layer:
//   screen    pixels of the target (the window's drawable or the target texture), origin at the
//             bottom-left, y up; z is the distance in front of the camera plane (world z - camera z)
//   viewport  0..1 across the camera's own rectangle (its `rect` within the target)
//   world     world units
#include <cstdint>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/render_types.h"
#include "engine/render/texture.h"

namespace orv {

enum class CameraClearFlags { SolidColor, DepthOnly, Nothing };

class Camera : public Component {
 public:
  Camera();
  ~Camera() override;

  // Half the view height in world units.
  float orthographicSize = 5.0f;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 0.0f};
  CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
  // Render layers shown (bit i = layer i, see RenderLayers); everything by default.
  std::uint32_t cullingMask = 0xFFFFFFFFu;
  // Lower depth draws first; equal depths keep creation order.
  float depth = 0.0f;
  // The part of the target drawn into, normalised (0..1); clipped to the target.
  Rect rect{0, 0, 1, 1};
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;

  // Draws into this texture instead of the screen (created on first use; a texture that cannot be
  // created makes the camera draw nothing).
  void SetTargetTexture(RenderTexturePtr texture) { target_ = std::move(texture); }
  const RenderTexturePtr& TargetTexture() const { return target_; }

  // Width / height of the view; follows the target's pixel rectangle unless set.
  float Aspect() const;
  void SetAspect(float aspect) { aspect_ = aspect; }
  void ResetAspect() { aspect_ = 0.0f; }

  // Size of the target in pixels (screen: the input layer's screen size).
  int TargetWidth() const;
  int TargetHeight() const;
  // The camera's rectangle in target pixels.
  Rect PixelRect() const;
  int PixelWidth() const { return static_cast<int>(PixelRect().width); }
  int PixelHeight() const { return static_cast<int>(PixelRect().height); }

  Matrix4x4 WorldToCameraMatrix() const;
  Matrix4x4 ProjectionMatrix() const;
  Matrix4x4 ViewProjectionMatrix() const { return ProjectionMatrix() * WorldToCameraMatrix(); }
  // The world box the camera sees (x/y footprint; z spans the clip planes).
  Bounds ViewBounds() const;

  Vec3 WorldToScreenPoint(Vec3 world) const;
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  Vec3 WorldToViewportPoint(Vec3 world) const;
  Vec3 ViewportToWorldPoint(Vec3 viewport) const;
  Vec3 ScreenToViewportPoint(Vec3 screen) const;
  Vec3 ViewportToScreenPoint(Vec3 viewport) const;

  // The enabled camera tagged "MainCamera" (lowest depth first); else null.
  static Camera* Main();
  // Enabled cameras on active objects, sorted by depth (stable).
  static std::vector<Camera*> AllCameras();
  // Whether an enabled camera on an active object other than `self` draws to the screen (no
  // target texture); asked every frame, so no list is built.
  static bool AnyOtherOnScreen(const Camera* self);

 private:
  // Where the camera stands: its transform's position and z rotation (scale does not zoom).
  struct Pose {
    Vec3 position;
    float cos_r = 1, sin_r = 0;
  };
  Pose CurrentPose() const;
  Vec3 ToViewport(Vec3 world, float aspect) const;

  RenderTexturePtr target_;
  float aspect_ = 0.0f;
  std::uint64_t order_ = 0;
  // The cosine and sine of the rotation last seen, keyed by its bits (0 degrees to start): a
  // frame's many conversions take them once, and the same angle gives the very same figures.
  mutable std::uint32_t rotation_bits_ = 0;
  mutable float cos_r_ = 1, sin_r_ = 0;
};

}  // namespace orv

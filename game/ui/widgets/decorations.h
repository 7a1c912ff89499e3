#pragma once
// Small components and utilities that templates attach for motion and layout: the loading spinner,
// instant interactable switches, self-running decorations (clock hand, spinner, flip-book, zoom)
// and three layout fixers that run late in every frame. The arithmetic of each is a free function
// beside its component, so it tests without objects.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/canvas.h"
#include "engine/ui/scroll_view.h"
#include "engine/anim/tween.h"
#include "engine/core/game_object.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"

namespace orv {
class LineRenderer;
class SpriteRenderer;
class Texture2D;
}

namespace orv::widgets {

using ui::Canvas;
using ui::CanvasGroup;
using ui::RectTransform;
using ui::RenderMode;
using ui::ScrollView;

struct LoadingSpinner {
  // Shows the image exactly while spinning (turning once a second, clockwise) and `hide` exactly
  // while not; `tween` is the caller's handle of the turn.
  static void Set(ui::Image* image, bool spinning, anim::Tween& tween, const std::vector<GameObject*>& hide = {});
  static void Stop(anim::Tween& tween);
};

struct UiUtilities {
  // Switches the control with no fade of its look; nothing happens when it already matches.
  static void SetInteractableInstant(ui::Selectable* selectable, bool on);
};

// ---- the arithmetic --------------------------------------------------------------------------------

// The flip-book's clock: grows by dt x speed and steps one frame per engine frame when it reaches
// 1. At most one frame's worth is carried after a step, so a long stall or a high speed cannot
// pile up a backlog that keeps stepping long after the speed drops (or grow the timer without end).
struct FlipBookTimer {
  float timer = 0;
  int index = -1;  // nothing shown yet; the first step shows frame 0
  // True when a new frame is due; `count` frames in the book.
  bool Step(float dt, float speed, int count);
};

// The side padding that centres a grid's columns in a width, or -1 when nothing is to change.
float CenteredGridSide(float width, float cell_width, float spacing, float min_side_padding, int fixed_columns);
// The height that keeps `padding` above the target's top edge (both tops in the parent's space).
float FitHeightAbove(float own_top, float target_top, float padding);
// The uniform scale that keeps the element above the target, in [0.01, 1]; -1 when it cannot tell.
float FitScaleAbove(float own_y, float target_top, float padding, float pivot_y, float height);
// The zoom the material's "_Scale" takes `seconds` after the start.
float ZoomScale(float seconds, float speed_factor);

struct EllipseOrbit {
  Vec2 Center{0, 0};
  float RadiusX = 2.4f, RadiusY = 0.8f;
  float TiltDegrees = 0;
  static EllipseOrbit Default() { return {}; }
  Vec2 Point(float theta) const;
  Vec2 Tangent(float theta) const;
  Vec2 OutwardNormal(float theta) const;
  static bool IsFarSide(float theta);
};

// ---- components ------------------------------------------------------------------------------------

class ClockAnimation final : public Component {
 public:
  Ref<Transform> MinuteHand;
  float Interval = 1.2f;
  float RotationAngle = -90;
  float TickDuration = 0.4f;
  float OvershootStrength = 3;
  bool PlayOnEnable = true;

  void Play();
  void Stop();
  bool playing() const { return sequence_.IsActive(); }

  void OnEnable() override;
  void OnDisable() override { Stop(); }
  void OnDestroy() override { Stop(); }

 private:
  void Tick();
  anim::Sequence sequence_;
};

class RotateObject final : public Component {
 public:
  enum class Axis { X = 0, Y = 1, Z = 2 };
  Axis axis = Axis::Z;
  float Speed = 90;  // degrees per second
  float angle() const { return angle_; }
  void Awake() override { base_scale_ = transform()->localScale(); }
  void Update() override;

 private:
  float angle_ = 0;
  Vec3 base_scale_{1, 1, 1};
};

class SpriteChanger final : public Component {
 public:
  std::vector<SpritePtr> sprites;
  Ref<SpriteRenderer> targetRenderer;  // the one on this object when not set
  float speed = 1;                     // frames per second
  const FlipBookTimer& clock() const { return clock_; }
  void Update() override;

 private:
  FlipBookTimer clock_;
};

class ZoomOverTime final : public Component {
 public:
  MaterialPtr material;
  float speedFactor = 1;
  void Update() override;

 private:
  float elapsed_ = 0;
};

class CenterGridColumns final : public Component {
 public:
  float MinSidePadding = 10;
  void LateUpdate() override;
};

class FitHeightAboveTarget final : public Component {
 public:
  Ref<RectTransform> BottomTarget;
  float Padding = 12;
  void LateUpdate() override;
};

class FitScaleAboveTarget final : public Component {
 public:
  Ref<RectTransform> BottomTarget;
  float Padding = 8;
  void LateUpdate() override;
};

// A ringed planet drawn with lines, with a ship on the ring's ellipse that passes behind the
// planet on the far side and in front of the front arc on the near side.
class SaturnPlanetView final : public Component {
 public:
  Color PlanetColor{0.95f, 0.82f, 0.55f, 1};
  float PlanetRadius = 1.15f;
  float PlanetWidth = 0.06f;
  int PlanetSegments = 72;
  int PlanetSortingOrder = 0;
  std::string SortingLayerName = "Default";
  EllipseOrbit Ring = EllipseOrbit::Default();
  Color RingColor{0.95f, 0.88f, 0.65f, 0.85f};
  float RingWidth = 0.05f;
  int RingSegments = 96;
  SpritePtr ShipSprite;  // none: a generated triangle
  Color ShipColor = Color::white();
  float ShipScale = 0.35f;
  float ShipFacingOffsetDeg = 0;
  float ShipRingOffset = 0;
  float OrbitSpeedDegPerSec = 55;
  float StartAngleDeg = 0;

  // Re-applies the settings after they changed during play.
  void ApplySettings();
  float angle() const { return angle_; }
  SpriteRenderer* ship() const { return ship_.get(); }
  LineRenderer* planetCircle() const { return planet_.get(); }
  LineRenderer* ringBack() const { return back_.get(); }
  LineRenderer* ringFront() const { return front_.get(); }

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void PlaceShip();
  Ref<LineRenderer> planet_, back_, front_;
  Ref<SpriteRenderer> ship_;
  std::shared_ptr<Texture2D> ship_texture_;
  SpritePtr ship_generated_;
  MaterialPtr line_material_;
  float angle_ = 0;
};

// The generated ship's coverage of pixel (x, y) of a size x size texture, in 0..255: 2 x 2
// samples of the triangle (0.5, 0.94), (0.14, 0.1), (0.86, 0.1), edges inside, half to even.
std::uint8_t ShipTriangleCoverage(int x, int y, int size = 64);

}  // namespace orv::widgets

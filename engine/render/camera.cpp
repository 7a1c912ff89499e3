/*
 * Converts points between world, viewport and pixel space for an orthographic camera that turns
 * about z, and builds its matrices and view box. World conversions start from CurrentPose, pixel
 * conversions from PixelRect, and the two meet in Aspect, which sets the view's width from its
 * height. Constructors and destructors keep a shared registry of live cameras, which the static
 * queries scan.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/input/input.h"

namespace orv {

namespace {
// Never destroyed: cameras owned by the scene may be torn down after this file's statics at exit.
std::vector<Camera*>& Registry() {
  static auto* cams = new std::vector<Camera*>();
  return *cams;
}
std::uint64_t NextOrder() {
  // Numbers start at 1 and are not reused, so they settle ties between cameras of equal depth.
  static std::uint64_t next = 0;
  return ++next;
}
}  // namespace

// Without a transform the default pose is returned.
Camera::Pose Camera::CurrentPose() const {
  Pose p;
  if (const Transform* t = transform()) {
    p.position = t->position();
    const float deg = t->rotationZ();
    const auto bits = std::bit_cast<std::uint32_t>(deg);
    // The sine and cosine are recomputed only when the angle's bits change. Comparing bits instead
    // of values also lets a NaN angle match itself.
    if (bits != rotation_bits_) {
      const double rad = static_cast<double>(deg) * (3.14159265358979323846 / 180.0);
      cos_r_ = static_cast<float>(std::cos(rad));
      sin_r_ = static_cast<float>(std::sin(rad));
      rotation_bits_ = bits;
    }
    p.cos_r = cos_r_;
    p.sin_r = sin_r_;
  }
  return p;
}

Camera::Camera() : order_(NextOrder()) { Registry().push_back(this); }

Camera::~Camera() {
  auto& r = Registry();
  // Must run before the object is gone, or the static queries would follow a dangling pointer.
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

int Camera::TargetWidth() const {
  if (target_) return target_->Width();
  // At least 1, so a screen size of zero cannot produce an empty target.
  return std::max(1, Input::ScreenWidth());
}

int Camera::TargetHeight() const {
  if (target_) return target_->Height();
  return std::max(1, Input::ScreenHeight());
}

Rect Camera::PixelRect() const {
  float tw = static_cast<float>(TargetWidth()), th = static_cast<float>(TargetHeight());
  // Clamps the edges, not the size: a rect from 0.5 to 1.5 on an 800 pixel target ends up as 400
  // to 800.
  float x0 = std::clamp(rect.xMin(), 0.0f, 1.0f), y0 = std::clamp(rect.yMin(), 0.0f, 1.0f);
  float x1 = std::clamp(rect.xMax(), 0.0f, 1.0f), y1 = std::clamp(rect.yMax(), 0.0f, 1.0f);
  return Rect::MinMaxRect(x0 * tw, y0 * th, x1 * tw, y1 * th);
}

float Camera::Aspect() const {
  // A positive override wins over the pixel rectangle's shape.
  if (aspect_ > 0) return aspect_;
  Rect r = PixelRect();
  return r.height > 0 ? r.width / r.height : 1.0f;
}

Matrix4x4 Camera::WorldToCameraMatrix() const {
  Pose p = CurrentPose();
  // Inverse of translate * rotate, then z flipped: GL view space looks down -z, the camera +z.
  Matrix4x4 m;
  m(0, 0) = p.cos_r;
  m(0, 1) = p.sin_r;
  m(1, 0) = -p.sin_r;
  m(1, 1) = p.cos_r;
  m(2, 2) = -1.0f;
  m(0, 3) = -(p.cos_r * p.position.x + p.sin_r * p.position.y);
  m(1, 3) = -(-p.sin_r * p.position.x + p.cos_r * p.position.y);
  // With the camera at z -10, a point at z 0 gets view z -10, which is in front of a GL camera.
  m(2, 3) = p.position.z;
  return m;
}

Matrix4x4 Camera::ProjectionMatrix() const {
  // orthographicSize is half the view's height: 5 with an aspect of 2 shows 20 by 10 units.
  float h = orthographicSize, w = orthographicSize * Aspect();
  return Matrix4x4::Ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
}

Bounds Camera::ViewBounds() const {
  Pose p = CurrentPose();
  float h = orthographicSize, w = orthographicSize * Aspect();
  // The rotated view rectangle's box.
  float ex = std::fabs(p.cos_r) * w + std::fabs(p.sin_r) * h;
  // At 90 degrees the sine is 1 and the cosine about 0, so the half-width and half-height swap
  // places.
  float ey = std::fabs(p.sin_r) * w + std::fabs(p.cos_r) * h;
  float zn = p.position.z + nearClipPlane, zf = p.position.z + farClipPlane;
  return {{p.position.x, p.position.y, (zn + zf) * 0.5f}, {ex, ey, (zf - zn) * 0.5f}};
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const { return ToViewport(world, Aspect()); }

// Takes the aspect as a parameter so that WorldToScreenPoint can pass one from a rectangle it has
// already read.
Vec3 Camera::ToViewport(Vec3 world, float aspect) const {
  Pose p = CurrentPose();
  Vec3 d = world - p.position;
  float vx = p.cos_r * d.x + p.sin_r * d.y;
  float vy = -p.sin_r * d.x + p.cos_r * d.y;
  float h = orthographicSize, w = orthographicSize * aspect;
  // Size 5 and aspect 2 put a point 5 units to the right at 5 / 20 + 0.5 = 0.75. A view of zero
  // size gives the centre instead of dividing by zero. z is the distance from the camera.
  return {w != 0 ? vx / (2 * w) + 0.5f : 0.5f, h != 0 ? vy / (2 * h) + 0.5f : 0.5f, d.z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const {
  Pose p = CurrentPose();
  float h = orthographicSize, w = orthographicSize * Aspect();
  float vx = (viewport.x - 0.5f) * 2 * w, vy = (viewport.y - 0.5f) * 2 * h;
  // Turns the offset by the camera's rotation, the inverse of the step in ToViewport, and reads
  // viewport.z as a distance from the camera.
  return {p.position.x + p.cos_r * vx - p.sin_r * vy, p.position.y + p.sin_r * vx + p.cos_r * vy,
          p.position.z + viewport.z};
}

Vec3 Camera::ViewportToScreenPoint(Vec3 viewport) const {
  Rect r = PixelRect();
  return {r.x + viewport.x * r.width, r.y + viewport.y * r.height, viewport.z};
}

Vec3 Camera::ScreenToViewportPoint(Vec3 screen) const {
  Rect r = PixelRect();
  // An empty rectangle gives 0 on that axis instead of dividing by zero.
  return {r.width != 0 ? (screen.x - r.x) / r.width : 0.0f, r.height != 0 ? (screen.y - r.y) / r.height : 0.0f,
          screen.z};
}

// The pixel rectangle read once for both halves: the aspect and the viewport-to-pixel mapping.
Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  const Rect r = PixelRect();
  // Repeats the rule in Aspect, so the two must change together.
  const Vec3 v = ToViewport(world, aspect_ > 0 ? aspect_ : (r.height > 0 ? r.width / r.height : 1.0f));
  return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

std::vector<Camera*> Camera::AllCameras() {
  std::vector<Camera*> out;
  for (Camera* c : Registry())
    if (c->isActiveAndEnabled()) out.push_back(c);
  std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) {
    if (a->depth != b->depth) return a->depth < b->depth;
    return a->order_ < b->order_;
  });
  return out;
}

// A null self excludes nobody, so the question becomes whether any active camera draws without a
// target texture.
bool Camera::AnyOtherOnScreen(const Camera* self) {
  for (Camera* c : Registry())
    if (c != self && c->isActiveAndEnabled() && !c->TargetTexture()) return true;
  return false;
}

// The first tagged camera in AllCameras' order, found without building and sorting that list:
// gameplay code asks for it many times a frame.
Camera* Camera::Main() {
  Camera* best = nullptr;
  for (Camera* c : Registry()) {
    if (!c->isActiveAndEnabled() || !c->gameObject() || !c->gameObject()->CompareTag("MainCamera")) continue;
    // Must order cameras as AllCameras does: lower depth first, then the earlier created. The
    // result is null when no active camera has the tag.
    if (!best || c->depth < best->depth || (c->depth == best->depth && c->order_ < best->order_)) best = c;
  }
  return best;
}

}  // namespace orv

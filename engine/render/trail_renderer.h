#pragma once
// Trails: the path an object leaves, a point dropped whenever it has moved far enough, each point
// dropped again once it is older than the trail's time. Drawn as a line from the head (t = 0 of
// the width curve and gradient) to the tail (t = 1).
#include <deque>
#include <span>

#include "engine/render/line_renderer.h"

namespace orv {

class TrailPath {
 public:
  LineStyle style;                 // loop is ignored
  float time = 5.f;                // seconds a point lives
  float minVertexDistance = 0.1f;  // world units the head moves before a new point is dropped
  bool emitting = true;            // off: no new points and the head no longer joins the object

  // Once per frame with the object's world position and the time the trail runs on.
  void Follow(const Vec3& world_position, float now);
  // Drops every point.
  void Clear();

  // Points oldest first.
  int PositionCount() const { return static_cast<int>(points_.size()); }
  Vec3 GetPosition(int index) const;  // zero when out of range
  // Copies up to out.size() points, returns how many.
  int GetPositions(std::span<Vec3> out) const;
  bool SetPosition(int index, const Vec3& p);
  // Replace or extend the points; new points are stamped with the last Follow's time.
  void SetPositions(std::span<const Vec3> points);
  void AddPosition(const Vec3& p);
  void AddPositions(std::span<const Vec3> points);

  // World-space geometry (trails always live in world space).
  void Build(LineGeometry& out) const;

 protected:
  // The points drawn, head first, and the style drawn with (never a loop).
  std::span<const Vec3> HeadFirst() const;
  const LineStyle& OpenStyle() const;

 private:
  struct Point {
    Vec3 position;
    float stamp;
  };
  void Expire(float now);

  std::deque<Point> points_;
  Vec3 head_{};
  bool has_head_ = false;
  float now_ = 0.f;
  mutable std::vector<Vec3> scratch_;
  mutable LineStyle open_style_;
};

// A trail behind its object: follows the transform's world position in LateUpdate, on the
// engine's scaled time.
class TrailRenderer : public RendererComponent, public TrailPath {
 public:
  void LateUpdate() override;
  Bounds WorldBounds() const override;
  void Submit(DrawContext& context) override;
};

}  // namespace orv

#pragma once
// Lines: a polyline extruded to a ribbon in the x/y plane (what an orthographic camera looking down
// z sees face on), with a width curve, a colour gradient, rounded corners and caps.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/base/math_types.h"
#include "engine/render/draw.h"
#include "engine/render/inline_vector.h"
#include "engine/render/line_renderer_curve.h"
#include "engine/render/renderer_component.h"

namespace orv {

enum class LineTextureMode {
  Stretch,               // u runs 0..1 over the whole length
  Tile,                  // u is the distance in world units (the texture repeats once per unit)
  DistributePerSegment,  // u runs 0..1 with every point an equal step
  RepeatPerSegment,      // u is the point index
};

struct LineStyle {
  float widthMultiplier = 1.f;
  AnimationCurve widthCurve = AnimationCurve::Constant(0.f, 1.f, 1.f);
  Gradient colorGradient;  // white
  int numCornerVertices = 0;  // 0: mitred joints; n: n - 1 extra points on each rounded corner
  int numCapVertices = 0;     // points on the half circle around each open end
  LineTextureMode textureMode = LineTextureMode::Stretch;
  bool loop = false;          // joins the last point back to the first

  // In place: lines restyled every frame allocate nothing.
  void SetWidth(float start, float end) { widthCurve.SetLinear(0.f, start, 1.f, end); }
  void SetColors(const Color& start, const Color& end) { colorGradient.SetTwoColors(start, end); }

  friend bool operator==(const LineStyle&, const LineStyle&) = default;
};

struct LineVertex {
  Vec3 position;
  Color color;
  Vec2 uv;  // u along the line, v 0 on the left side and 1 on the right (looking along it)
};

struct LineGeometry {
  std::vector<LineVertex> vertices;
  std::vector<std::uint32_t> indices;  // triangles
  void Clear() {
    vertices.clear();
    indices.clear();
  }
};

// Builds the ribbon through `points` into `out` (cleared first). Consecutive points closer than
// 1e-5 count once. Fewer than two distinct points give nothing.
//
// Vertex counts: an open line of n points has 2 per point, plus (corners) more on each bent
// interior point when numCornerVertices = corners > 0, plus numCapVertices at each end. A loop has
// the same per point, plus 2 where it closes, and no caps. Width and colour are read at the
// fraction of the length from the first point.
void BuildLineGeometry(std::span<const Vec3> points, const LineStyle& style, LineGeometry& out);
// The same ribbon as batched vertices (each point's colour packed once), ready to submit.
void BuildLineBatch(std::span<const Vec3> points, const LineStyle& style, std::vector<BatchVertex>& vertices,
                    std::vector<std::uint32_t>& indices);
// Builds the same ribbon straight into the frame's current batch (for lines that change every
// frame and keep nothing).
void SubmitLine(DrawContext& context, const DrawState& state, std::span<const Vec3> points, const LineStyle& style);

// The line renderer's own state: points in local or world space and the style. A renderer
// component draws BuildWorld's geometry with its material and sorting.
class LinePath {
 public:
  LineStyle style;
  bool useWorldSpace = true;

  int PositionCount() const { return static_cast<int>(positions_.size()); }
  // Growing adds points at the origin; shrinking drops the last ones.
  void SetPositionCount(int count);
  bool SetPosition(int index, const Vec3& p);  // false when out of range
  Vec3 GetPosition(int index) const;            // zero when out of range
  void SetPositions(std::span<const Vec3> points);
  std::span<const Vec3> Positions() const { return positions_; }

  bool Loop() const { return style.loop; }
  void SetLoop(bool loop) { style.loop = loop; }
  void SetWidth(float start, float end) { style.SetWidth(start, end); }
  void SetColors(const Color& start, const Color& end) { style.SetColors(start, end); }

  // Geometry in world space: local points go through local_to_world first.
  void BuildWorld(const Matrix4x4& local_to_world, LineGeometry& out) const;
  // Bounds of the points in world space, grown by the widest half width (BoundsPad).
  void WorldBounds(const Matrix4x4& local_to_world, Vec3& min, Vec3& max) const;
  // Half the widest width the style's curve keys give (the x and y padding of WorldBounds).
  float BoundsPad() const;

  // Rises whenever a point changes (setting the same points again leaves it).
  std::uint64_t PositionsVersion() const { return positions_version_; }

  // Asks the cache for the path's style and points ahead of a restyle or new points: callers that
  // update many cold lines in a row ask for them all first, so their misses overlap.
  void Prefetch() const {
    const char* p = reinterpret_cast<const char*>(this);
    for (std::size_t at = 0; at < sizeof(LinePath); at += 64) __builtin_prefetch(p + at);
    if (!positions_.IsInline()) __builtin_prefetch(positions_.data());
  }

 protected:
  // The points in world space: the positions themselves, or their transforms in the thread's
  // scratch storage (valid until the next call on this thread).
  std::span<const Vec3> WorldPoints(const Matrix4x4& local_to_world) const;

 private:
  // Up to this many points live in the path itself: effect lines mostly have a few.
  static constexpr std::size_t kInlinePoints = 12;
  InlineVector<Vec3, kInlinePoints> positions_;
  std::uint64_t positions_version_ = 0;
};

// Writes line geometry into the frame's current batch.
void SubmitLineGeometry(DrawContext& context, const DrawState& state, const LineGeometry& geometry);

// Draws a LinePath at its object's transform (local points) or as given (world points). The ribbon
// and its bounds are kept until the points, the style, the space or (local points) the matrix
// change, as sprites keep their quads. A line that changed at each of its last kStraightAfter
// submissions (a beam that moves every frame) is built straight into the frame instead: a kept
// copy would be written, read back and thrown away each frame. It is kept again from the first
// submission that finds it unchanged.
class LineRenderer : public RendererComponent, public LinePath {
 public:
  Bounds WorldBounds() const override;
  void Submit(DrawContext& context) override;

  // Times the ribbon was built (tests of the keeping).
  std::uint64_t Builds() const { return builds_; }
  // Of those, the ones built straight into the frame and not kept.
  std::uint64_t StraightBuilds() const { return straight_builds_; }
  static constexpr int kStraightAfter = 4;
  // Off: every line builds straight into the frame and leaves what it keeps alone, as a line
  // that keeps nothing would draw (benchmarks compare the kept drawing against it). On by default.
  static void SetKeepRibbons(bool keep);

 private:
  // What the kept ribbon was built from: the style as its fields, so it is compared bit for bit (a
  // ribbon built from the same bits is the same ribbon; float equality would also call 0 and -0
  // the same) and taken as a few words copied (a line restyled every frame keeps its key counts).
  struct Key {
    std::uint64_t version = 0;
    bool world = true;
    Matrix4x4 matrix;  // read for local points only
    float width_multiplier = 0.f;
    int corners = 0, caps = 0;
    LineTextureMode texture = LineTextureMode::Stretch;
    bool loop = false;
    CurveWrap pre_wrap = CurveWrap::Clamp, post_wrap = CurveWrap::Clamp;
    GradientMode color_mode = GradientMode::Blend;
    AnimationCurve::KeyList width_keys;
    Gradient::ColorKeyList color_keys;
    Gradient::AlphaKeyList alpha_keys;
    Key();  // holds a default style, as a line renderer starts with
    bool Matches(const LinePath& path, const Matrix4x4& m) const;
    void Take(const LinePath& path, const Matrix4x4& m);
    void TakeStyle(const LineStyle& s);
  };
  // What the bounds were worked out from: of the style, only the padding it gives them, so bounds
  // neither compare nor copy a style.
  struct BoundsKey {
    std::uint64_t version = 0;
    bool world = true;
    Matrix4x4 matrix;  // read for local points only
    float pad = 0.f;
  };
  // The kept ribbon's vertices and then its indices in one block, which grows and never shrinks.
  class KeptRibbon {
   public:
    KeptRibbon() = default;
    KeptRibbon(const KeptRibbon&) = delete;
    KeptRibbon& operator=(const KeptRibbon&) = delete;
    ~KeptRibbon();
    // Room for exactly this many of each (their old contents are not kept).
    void SetCounts(std::size_t vertices, std::size_t indices);
    BatchVertex* Vertices() const { return static_cast<BatchVertex*>(block_); }
    std::uint32_t* Indices() const {
      return reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(block_) + vertices_ * sizeof(BatchVertex));
    }
    std::size_t VertexCount() const { return vertices_; }
    std::size_t IndexCount() const { return indices_; }

   private:
    void* block_ = nullptr;
    std::size_t bytes_ = 0;
    std::size_t vertices_ = 0, indices_ = 0;
  };
  Matrix4x4 Matrix() const;

  KeptRibbon ribbon_;
  Key geometry_key_;
  bool geometry_valid_ = false;
  mutable BoundsKey bounds_key_;
  mutable bool bounds_valid_ = false;
  mutable Bounds bounds_;
  std::uint64_t builds_ = 0, straight_builds_ = 0;
  int changed_streak_ = 0;  // consecutive submissions that found the line changed
};

}  // namespace orv

#pragma once
// The shape kit every Dyson scene mesh is drawn with: shared working lists (kept between meshes so
// a redraw allocates nothing), ring sectors, circles, discs, blobs, patches, the mitred glow strip
// and the glow texture the strip is drawn with. Angles are radians counter-clockwise from +x;
// columns run clockwise from the top (column 0 at 12 o'clock).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/math_types.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"

namespace orv::events {

// Float colour to 8 bits per channel, clamped and rounded half to even.
Color32 DysonColor8(const Color& c);
Vec3 DysonPolar(float angle, float radius);

class DysonMeshKit {
 public:
  static constexpr float kGuideWidth = 0.07f;
  static constexpr int kCircleSegments = 360;
  // One segment per column, but no more than this (a ring far beyond play).
  static constexpr int kMaxCircleSegments = 16384;
  static constexpr float kGlowHalfWidth = 0.5f;

  // A kit takes the lists the last one left (emptied, their capacity kept), so the ring's first
  // build at an entry grows nothing: growing them from empty each time was most of that build.
  DysonMeshKit();
  ~DysonMeshKit();
  DysonMeshKit(const DysonMeshKit&) = delete;
  DysonMeshKit& operator=(const DysonMeshKit&) = delete;
  // The ring's column count the column coordinates refer to (at least 1).
  void SetColumns(std::int32_t columns) { columns_ = columns < 1 ? 1 : columns; }
  std::int32_t Columns() const { return columns_; }
  float AngleOfColumn(float column) const;

  // Grows the lists the next kit takes to hold this many vertices and triangle indices (held to
  // kMaxWarmVertices), written once so their pages are in: that kit's first drawing then neither
  // grows them nor faults them in. Main thread.
  static constexpr std::size_t kMaxWarmVertices = 1u << 17;
  static void Warm(std::size_t vertices, std::size_t indices);

  void Reset();
  // Copies the lists into the mesh (32-bit indices above 65000 vertices) and empties the uvs.
  void Apply(Mesh& mesh);

  void AddQuad(Vec3 centre, float half, Color32 colour);
  void AddPatch(Color32 colour, Vec3 a, Vec3 b, Vec3 c, Vec3 d);
  void AddSector(float c0, float c1, float inner, float outer, const Color& inner_colour, const Color& outer_colour);
  void AddCircle(float radius, const Color& colour);
  void AddDisk(float radius, const Color& colour);
  // A filled ellipse: ry along the direction `angle`, rx across it; its rim at a third of the
  // centre's opacity.
  void AddBlob(Vec3 centre, float rx, float ry, float angle, Color32 colour, int segments);
  // A band one unit wide along the closed polyline in points() (n >= 4) with V coordinates in
  // along() (n + 1 values), moved by `inset` along each joint's normal (inwards for a
  // counter-clockwise loop).
  void AddGlowLoop(float inset, const Color& colour);
  static Vec3 Miter(Vec3 prev, Vec3 p, Vec3 next);

  std::vector<Vec3>& points() { return points_; }
  std::vector<float>& along() { return along_; }
  const std::vector<Vec3>& verts() const { return verts_; }
  const std::vector<Color32>& colors() const { return colors_; }
  const std::vector<Vec2>& uvs() const { return uvs_; }
  const std::vector<std::int32_t>& tris() const { return tris_; }
  std::vector<Vec2>& mutable_uvs() { return uvs_; }
  void AddVertex(Vec3 p, Color32 c) {
    verts_.push_back(p);
    colors_.push_back(c);
  }
  void AddTriangle(int a, int b, int c) { tris_.insert(tris_.end(), {a, b, c}); }
  int VertexCount() const { return static_cast<int>(verts_.size()); }

  // The alpha profile of the glow strip across its width, from the centre line out.
  static const std::uint8_t kGlowProfile[32];
  // 64 x 32 RGBA: white, the profile mirrored across, a short dimmed break in the core at each
  // end of the tile along V. Uploaded with mips and dropped from the CPU.
  static std::shared_ptr<Texture2D> BuildGlowTexture();
  static std::vector<Color32> GlowTexels();

 private:
  std::int32_t columns_ = 1;
  std::vector<Vec3> verts_;
  std::vector<Color32> colors_;
  std::vector<Vec2> uvs_;
  std::vector<std::int32_t> tris_;
  std::vector<Vec3> points_;
  std::vector<float> along_;
};

}  // namespace orv::events

/*
 * Collects the vertices, colours and triangle indices of the Dyson scene's shapes in working lists
 * and copies them into a mesh. A drawing starts with Reset, adds its shapes and ends with Apply;
 * every shape takes the current vertex count as its base, so shapes simply follow one another. The
 * lists pass from a destroyed kit to the next through one static store without locking, which ties
 * kits and Warm to one thread. Only the glow loop writes uvs, and its texture is computed here as
 * well.
 */
#include "game/events/dyson/scene/dyson_mesh_kit.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace orv::events {
namespace {

constexpr float kTau = 2 * std::numbers::pi_v<float>;

std::uint8_t Channel8(float v) {
  // Written as a negation so that NaN also gives 0 and never reaches the integer cast.
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  // For example 0.5 gives 127.5, which rounds to the even 128.
  return static_cast<std::uint8_t>(std::nearbyint(v * 255.0f));  // the default mode: half to even
}

Vec3 Normalised(Vec3 v) {
  const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // A vector too short to have a usable direction becomes zero instead of being divided by almost
  // nothing.
  return len <= 1e-5f ? Vec3{0, 0, 0} : Vec3{v.x / len, v.y / len, v.z / len};
}

// A quarter turn counter-clockwise: (1, 0) becomes (0, 1).
Vec3 LeftOf(Vec3 v) { return {-v.y, v.x, 0}; }

}  // namespace

Color32 DysonColor8(const Color& c) { return {Channel8(c.r), Channel8(c.g), Channel8(c.b), Channel8(c.a)}; }

Vec3 DysonPolar(float angle, float radius) { return {radius * std::cos(angle), radius * std::sin(angle), 0}; }

const std::uint8_t DysonMeshKit::kGlowProfile[32] = {255, 255, 177, 154, 123, 98, 78, 65, 57, 51, 47,
                                                     42,  38,  33,  29,  25,  21, 18, 15, 12, 10, 8,
                                                     6,   5,   3,   2,   2,   1,  1,  0,  0,  0};

namespace {

// What the last kit destroyed leaves for the next one. Main thread, like the scenes.
struct KeptLists {
  std::vector<Vec3> verts;
  std::vector<Color32> colors;
  std::vector<Vec2> uvs;
  std::vector<std::int32_t> tris;
  std::vector<Vec3> points;
  std::vector<float> along;
};

KeptLists& Kept() {
  // Never destroyed: a kit may still end during the program's exit.
  static KeptLists* kept = new KeptLists;
  return *kept;
}

template <class T>
void Give(std::vector<T>& from, std::vector<T>& to) {
  from.clear();
  // Only a larger buffer replaces the kept one, so the store's capacity never shrinks; the smaller
  // buffer is freed with the kit.
  if (from.capacity() > to.capacity()) std::swap(from, to);
}

}  // namespace

DysonMeshKit::DysonMeshKit() {
  // The swap leaves the store empty. A second kit made while this one lives therefore starts
  // without capacity and allocates its own through the reserves below.
  KeptLists& k = Kept();
  verts_.swap(k.verts);
  colors_.swap(k.colors);
  uvs_.swap(k.uvs);
  tris_.swap(k.tris);
  points_.swap(k.points);
  along_.swap(k.along);
  verts_.reserve(8192);
  colors_.reserve(8192);
  uvs_.reserve(8192);
  // One and a half indices per vertex, the ratio of a quad with four vertices and six indices.
  tris_.reserve(12288);
}

DysonMeshKit::~DysonMeshKit() {
  KeptLists& k = Kept();
  Give(verts_, k.verts);
  Give(colors_, k.colors);
  Give(uvs_, k.uvs);
  Give(tris_, k.tris);
  Give(points_, k.points);
  Give(along_, k.along);
}

void DysonMeshKit::Warm(std::size_t vertices, std::size_t indices) {
  vertices = std::min(vertices, kMaxWarmVertices);
  indices = std::min(indices, kMaxWarmVertices * 3 / 2);
  auto grow = [](auto& list, std::size_t n) {
    if (list.capacity() >= n) return;
    // Emptied first so that the reallocation in resize has no old elements to copy.
    list.clear();
    list.resize(n);  // written: the pages are faulted in here, not in the entry's frame
    list.clear();
  };
  KeptLists& k = Kept();
  grow(k.verts, vertices);
  grow(k.colors, vertices);
  grow(k.tris, indices);
}

float DysonMeshKit::AngleOfColumn(float column) const {
  // With 4 columns, column 1 lies at 90 - 90 = 0 degrees, which is 3 o'clock. Fractional columns
  // work too.
  return std::numbers::pi_v<float> / 2 - kTau * column / static_cast<float>(columns_);
}

void DysonMeshKit::Reset() {
  // Clearing keeps the capacity for the redraw. The uvs are not touched here; Apply empties them.
  verts_.clear();
  colors_.clear();
  tris_.clear();
}

void DysonMeshKit::Apply(Mesh& mesh) {
  mesh.Clear();
  // 16-bit indices reach 65535, so the switch at 65000 comes before they run out.
  mesh.SetIndexFormat(verts_.size() > 65000 ? IndexFormat::UInt32 : IndexFormat::UInt16);
  mesh.SetVertices(verts_);
  mesh.SetColors(std::span<const Color32>(colors_));
  // The uvs go out only with exactly one per vertex. A shape added after the last glow loop leaves
  // them short unless the caller fills them through mutable_uvs.
  if (!uvs_.empty() && uvs_.size() == verts_.size()) mesh.SetUVs(0, uvs_);
  uvs_.clear();
  mesh.SetTriangles(tris_, true);
}

void DysonMeshKit::AddQuad(Vec3 c, float half, Color32 colour) {
  const int base = VertexCount();
  AddVertex({c.x - half, c.y - half, c.z}, colour);
  AddVertex({c.x - half, c.y + half, c.z}, colour);
  AddVertex({c.x + half, c.y + half, c.z}, colour);
  AddVertex({c.x + half, c.y - half, c.z}, colour);
  AddTriangle(base, base + 1, base + 2);
  AddTriangle(base, base + 2, base + 3);
}

void DysonMeshKit::AddPatch(Color32 colour, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
  const int base = VertexCount();
  AddVertex(a, colour);
  AddVertex(b, colour);
  AddVertex(c, colour);
  AddVertex(d, colour);
  AddTriangle(base, base + 1, base + 2);
  AddTriangle(base, base + 2, base + 3);
}

// Only the four corners lie on the two radii; the edges between them are straight. A sector over
// many columns therefore has to be split to look round. The colour blends from the inner to the
// outer edge.
void DysonMeshKit::AddSector(float c0, float c1, float inner, float outer, const Color& inner_colour,
                             const Color& outer_colour) {
  const float t0 = AngleOfColumn(c0), t1 = AngleOfColumn(c1);
  const Color32 ci = DysonColor8(inner_colour), co = DysonColor8(outer_colour);
  const int base = VertexCount();
  AddVertex(DysonPolar(t0, inner), ci);
  AddVertex(DysonPolar(t0, outer), co);
  AddVertex(DysonPolar(t1, outer), co);
  AddVertex(DysonPolar(t1, inner), ci);
  AddTriangle(base, base + 1, base + 2);
  AddTriangle(base, base + 2, base + 3);
}

void DysonMeshKit::AddCircle(float radius, const Color& colour) {
  // 100 columns give 360 segments, 1000 give 1000, and 20000 are held to 16384.
  const int s = std::clamp(static_cast<int>(columns_), kCircleSegments, kMaxCircleSegments);
  const Color32 c = DysonColor8(colour);
  const int base = VertexCount();
  for (int i = 0; i < s; ++i) {
    const float a = kTau * static_cast<float>(i) / static_cast<float>(s);
    AddVertex(DysonPolar(a, radius - kGuideWidth / 2), c);
    AddVertex(DysonPolar(a, radius + kGuideWidth / 2), c);
  }
  for (int i = 0; i < s; ++i) {
    // The last segment returns to the first pair of vertices, so the ring closes without doubled
    // points.
    const int next = i + 1 == s ? 0 : i + 1;
    const int in_i = base + 2 * i, out_i = in_i + 1, in_n = base + 2 * next, out_n = in_n + 1;
    AddTriangle(in_i, out_n, out_i);
    AddTriangle(in_i, in_n, out_n);
  }
}

void DysonMeshKit::AddDisk(float radius, const Color& colour) {
  const Color32 c = DysonColor8(colour);
  const int centre = VertexCount();
  AddVertex({0, 0, 0}, c);
  for (int k = 0; k < 360; ++k) AddVertex(DysonPolar(kTau * static_cast<float>(k) / 360, radius), c);
  // The modulo closes the fan: for k = 359 the next rim vertex is number 0 again.
  for (int k = 0; k < 360; ++k) AddTriangle(centre, centre + 1 + (k + 1) % 360, centre + 1 + k);
}

void DysonMeshKit::AddBlob(Vec3 centre, float rx, float ry, float angle, Color32 colour, int segments) {
  segments = std::max(3, segments);
  const int base = VertexCount();
  AddVertex(centre, colour);
  Color32 rim = colour;
  // Integer division: a centre alpha of 200 gives a rim of 66, and the blend between them makes
  // the soft edge.
  rim.a = static_cast<std::uint8_t>(colour.a / 3);
  const Vec3 across{std::sin(angle), -std::cos(angle), 0}, along{std::cos(angle), std::sin(angle), 0};
  for (int k = 0; k < segments; ++k) {
    const float phi = kTau * static_cast<float>(k) / static_cast<float>(segments);
    const float a = rx * std::cos(phi), b = ry * std::sin(phi);
    AddVertex({centre.x + a * across.x + b * along.x, centre.y + a * across.y + b * along.y, centre.z}, rim);
  }
  for (int k = 0; k < segments; ++k) AddTriangle(base, base + 1 + k, base + 1 + (k + 1) % segments);
}

// Returns the joint's left normal, lengthened so that a strip offset along it keeps its width
// through the bend. When the path turns straight back the two directions cancel and the result is
// zero.
Vec3 DysonMeshKit::Miter(Vec3 prev, Vec3 p, Vec3 next) {
  const Vec3 d1 = Normalised({p.x - prev.x, p.y - prev.y, 0});
  const Vec3 d2 = Normalised({next.x - p.x, next.y - p.y, 0});
  const Vec3 n = Normalised(LeftOf({d1.x + d2.x, d1.y + d2.y, 0}));
  const Vec3 l1 = LeftOf(d1);
  // s is the cosine of half the turn. A right-angled joint has about 0.707 and so a length of
  // 1.41; the floor of 0.35 stops sharp joints at about 2.86.
  const float s = std::max(n.x * l1.x + n.y * l1.y, 0.35f);
  return {n.x / s, n.y / s, 0};
}

void DysonMeshKit::AddGlowLoop(float inset, const Color& colour) {
  const int n = static_cast<int>(points_.size());
  // Too few points or V values add nothing at all, rather than reading past the end of a list.
  if (n < 2 || static_cast<int>(along_.size()) < n + 1) return;
  // The uv stream runs beside the vertices: fill it up to here for the shapes drawn before.
  uvs_.resize(verts_.size(), Vec2{0, 0});
  const Color32 c = DysonColor8(colour);
  // Runs to n inclusive, so the first point is drawn twice: the closing pair has the same position
  // but needs the V of along[n] instead of along[0]. A loop of n points adds 2(n + 1) vertices.
  for (int k = 0; k <= n; ++k) {
    const Vec3 p = points_[static_cast<std::size_t>(k % n)];
    // Adding n keeps the index from going negative at k = 0.
    const Vec3 prev = points_[static_cast<std::size_t>((k - 1 + n) % n)];
    const Vec3 next = points_[static_cast<std::size_t>((k + 1) % n)];
    const Vec3 m = Miter(prev, p, next);
    const Vec3 centre{p.x + m.x * inset, p.y + m.y * inset, 0};
    const int base = VertexCount();
    AddVertex({centre.x + m.x * kGlowHalfWidth, centre.y + m.y * kGlowHalfWidth, 0}, c);
    uvs_.push_back({1, along_[static_cast<std::size_t>(k)]});
    AddVertex({centre.x - m.x * kGlowHalfWidth, centre.y - m.y * kGlowHalfWidth, 0}, c);
    uvs_.push_back({0, along_[static_cast<std::size_t>(k)]});
    // The first pair has nothing before it; each later one forms two triangles with the pair just
    // before.
    if (k >= 1) {
      const int a0 = base - 2, b0 = base - 1, a1 = base, b1 = base + 1;
      AddTriangle(a0, b0, b1);
      AddTriangle(a0, b1, a1);
    }
  }
}

std::vector<Color32> DysonMeshKit::GlowTexels() {
  constexpr float kBreak = 0.1f, kBreakAlpha = 0.42f;
  std::vector<Color32> texels(64 * 32);
  for (int y = 0; y < 32; ++y) {
    // Distance from the texel's centre to the nearer end of the tile, as a part of its height.
    // Rows 0 and 31 both give 0.5 / 32, about 0.016.
    const float d = std::min(static_cast<float>(y) + 0.5f, 32 - static_cast<float>(y) - 0.5f) / 32;
    float s = std::clamp(d / kBreak, 0.0f, 1.0f);
    // Smoothstep, so the dimming has no hard edge. Row 0 has s of about 0.16, which becomes 0.066
    // and a factor of 0.46; from row 3 on, up to row 28, the factor is 1.
    s = 3 * s * s - 2 * s * s * s;
    const float g = kBreakAlpha + (1 - kBreakAlpha) * s;
    for (int x = 0; x < 64; ++x) {
      // Mirrors the profile about the middle: columns 31 and 32 both read entry 0, columns 0 and
      // 63 entry 31.
      const int j = x < 32 ? 31 - x : x - 32;
      float a = static_cast<float>(kGlowProfile[j]) / 255;
      // Only the four middle columns, 30 to 33, are dimmed; the halo beside them runs through the
      // break unchanged.
      if (j <= 1) a *= g;
      texels[static_cast<std::size_t>(y * 64 + x)] = {255, 255, 255, Channel8(a)};
    }
  }
  return texels;
}

std::shared_ptr<Texture2D> DysonMeshKit::BuildGlowTexture() {
  auto t = Texture2D::Create(64, 32, true);
  t->name = "DysonGlow";
  t->SetWrapModeU(WrapMode::Clamp);
  // V repeats so that along() may run past 1 and lay the tile many times around the loop, while U
  // is clamped so the two edges do not bleed into each other.
  t->SetWrapModeV(WrapMode::Repeat);
  t->SetFilterMode(FilterMode::Bilinear);
  t->SetPixels32(GlowTexels());
  t->Apply(true, true);
  return t;
}

}  // namespace orv::events

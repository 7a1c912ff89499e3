#include "engine/render/line_renderer.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "engine/platform/simd.h"
#include "engine/render/color_quantise.h"

namespace orv {
namespace {

constexpr float kSamePoint = 1e-5f;
constexpr float kStraight = 1e-4f;  // |sin| of a turn below which a joint is mitred anyway
constexpr float kMinMiterCos = 0.25f;  // mitres grow to at most 4 half widths
constexpr double kPi = 3.14159265358979323846;

Vec2 Perp(Vec2 d) { return {-d.y, d.x}; }  // left of the direction
float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

struct Side {
  std::uint32_t left, right;
};

// Where a ribbon's vertices go: the float vertices of LineGeometry, or batched vertices with the
// colour packed once per point.
struct FloatVertices {
  using PointColor = Color;
  LineVertex* v;
  static PointColor Pack(const Color& c) { return c; }
  void Put(std::uint32_t i, const Vec3& p, const PointColor& c, float u, float vv) const {
    LineVertex& at = v[i];
    at.position = p;
    at.color = c;
    at.uv = {u, vv};
  }
};

struct PackedVertices {
  using PointColor = Color32;
  BatchVertex* v;
  static PointColor Pack(const Color& c) { return render_detail::QuantiseColor(c); }
  void Put(std::uint32_t i, const Vec3& p, PointColor c, float u, float vv) const { v[i] = BatchVertex(p, c, {u, vv}); }
};

// A segment's left normal in double: as given, its square length, its length and the unit normal.
// A joint's arc starts and ends on its segments' normals, so each is worked out once per segment.
struct UnitNormal {
  double rx = 0, ry = 0, sq = 0, len = 0, x = 0, y = 0;
};
UnitNormal SegmentNormal(Vec2 d) {
  const Vec2 n = Perp(d);
  UnitNormal u;
  u.rx = n.x;
  u.ry = n.y;
  u.sq = u.rx * u.rx + u.ry * u.ry;
  u.len = std::sqrt(u.sq);
  u.x = u.rx / u.len;
  u.y = u.ry / u.len;
  return u;
}

template <class Out>
class Builder {
 public:
  using PointColor = typename Out::PointColor;
  Builder(const LineStyle& style, Out out, std::uint32_t* indices) : s_(style), out_(out), i_(indices) {
    // The cap's half circle is the same at both ends and for every line with as many cap
    // vertices: its directions are worked out once per count, not per build.
    thread_local CapTable table;
    if (table.count != s_.numCapVertices) {
      table.count = s_.numCapVertices;
      for (int j = 1; j <= s_.numCapVertices && j <= kMaxCapTable; ++j) {
        const double th = kPi * j / (s_.numCapVertices + 1);
        table.dirs[j - 1] = {static_cast<float>(std::cos(th)), static_cast<float>(std::sin(th))};
      }
    }
    cap_ = table.dirs;
  }

  std::uint32_t Add(const Vec3& p, const PointColor& c, float u, float v) {
    out_.Put(nv_, p, c, u, v);
    return nv_++;
  }
  void Tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    i_[ni_] = a;
    i_[ni_ + 1] = b;
    i_[ni_ + 2] = c;
    ni_ += 3;
  }
  std::uint32_t Vertices() const { return nv_; }
  std::size_t Indices() const { return ni_; }
  void Quad(Side from, Side to) {
    Tri(from.left, from.right, to.right);
    Tri(to.right, to.left, from.left);
  }

  // A half circle around an open end, from the left vertex round to the right one. `away` points
  // out of the line.
  void Cap(const Vec3& p, Vec2 n, Vec2 away, float h, const PointColor& c, float u, Side side) {
    const int k = s_.numCapVertices;
    if (k <= 0 || h <= 0.f) return;
    std::uint32_t prev = side.left;
    for (int j = 1; j <= k; ++j) {
      float cs, sn;
      if (j <= kMaxCapTable) {
        cs = cap_[j - 1].x;
        sn = cap_[j - 1].y;
      } else {
        const double th = kPi * j / (k + 1);
        cs = static_cast<float>(std::cos(th));
        sn = static_cast<float>(std::sin(th));
      }
      const Vec2 dir = n * cs + away * sn;
      const std::uint32_t idx = Add(Vec3(p.x + dir.x * h, p.y + dir.y * h, p.z), c, u, 0.5f - 0.5f * cs);
      if (j > 1) Tri(side.left, prev, idx);
      prev = idx;
    }
    Tri(side.left, prev, side.right);
  }

  // The rotation by 1/steps of the short turn from one normal to the other (their signs do not
  // matter: both outer normals take the same one). Halving the angle needs only square roots (the
  // turn is within half a circle, so each half's cosine is not negative): the usual corner counts
  // 1, 2 and 4 take no trigonometry at all.
  static void StepRotation(const UnitNormal& a, const UnitNormal& b, int steps, double& rc, double& rs) {
    const double lens = std::sqrt(a.sq * b.sq);
    if ((steps & (steps - 1)) == 0 && lens > 0) {
      double c = std::clamp((a.rx * b.rx + a.ry * b.ry) / lens, -1.0, 1.0), s = (a.rx * b.ry - a.ry * b.rx) / lens;
      for (int k = steps; k > 1; k /= 2) {
        const double half_c = std::sqrt(0.5 * (1 + c));
        s = std::copysign(std::sqrt(std::max(0.0, 0.5 * (1 - c))), s);
        c = half_c;
      }
      rc = c;
      rs = s;
      return;
    }
    const double step = std::atan2(a.rx * b.ry - a.ry * b.rx, a.rx * b.rx + a.ry * b.ry) / steps;
    rc = std::cos(step);
    rs = std::sin(step);
  }

  // The mitre direction and length of a joint; a line doubling back is squared off.
  static void MitreOf(Vec2 d_in, Vec2 d_out, float h, Vec2& m, float& len) {
    const Vec2 n_in = Perp(d_in), n_out = Perp(d_out);
    m = (n_in + n_out).normalized();
    len = h;
    if (m.sqrMagnitude() < 0.5f) {
      m = n_in;
    } else {
      len = h / std::max(Vec2::Dot(m, n_in), kMinMiterCos);
    }
  }
  static Vec3 At(const Vec3& p, Vec2 off) { return Vec3(p.x + off.x, p.y + off.y, p.z); }

  // A mitred joint's two vertices.
  Side Mitre(const Vec3& p, Vec2 d_in, Vec2 d_out, float h, const PointColor& c, float u) {
    Vec2 m;
    float len;
    MitreOf(d_in, d_out, h, m, len);
    const std::uint32_t l = Add(At(p, m * len), c, u, 0.f);
    const std::uint32_t r = Add(At(p, m * -len), c, u, 1.f);
    return {l, r};
  }

  // The vertices of a rounded joint turning by `turn` (the cross of its directions). Returns the
  // side the incoming segment ends on and the side the outgoing one starts from; `full` false
  // emits only the outgoing side (the start of a loop, whose corner is drawn where the loop
  // closes). `in_n` and `out_n` are the segments' unit normals (SegmentNormal).
  // `steps` is the style's corner count (a constant where the caller knows it).
  [[gnu::always_inline]] void Round(const Vec3& p, Vec2 d_in, Vec2 d_out, float turn, const UnitNormal& in_n,
                                    const UnitNormal& out_n, int steps, float h, const PointColor& c, float u,
                                    bool full, Side& in, Side& out) {
    Vec2 m;
    float len;
    MitreOf(d_in, d_out, h, m, len);
    // Turning left puts the outer edge on the right; the inner edge keeps the mitre point.
    const bool outer_left = turn < 0.f;
    const float sign = outer_left ? 1.f : -1.f;
    const float outer_v = outer_left ? 0.f : 1.f;
    const std::uint32_t inner = Add(At(p, m * (-sign * len)), c, u, 1.f - outer_v);
    // The arc runs the short way from the outer normal in to the outer normal out: one angle per
    // joint, then each step turns the previous point by the same rotation. The outer normals are
    // the segments' unit normals times the sign, exactly (negating commutes with the rounding).
    const double dsign = sign;
    double px = in_n.len > 0 ? in_n.x * dsign : 1.0, py = in_n.len > 0 ? in_n.y * dsign : 0.0;
    auto arc_point = [&] {
      return Add(At(p, Vec2(static_cast<float>(px), static_cast<float>(py)) * h), c, u, outer_v);
    };
    // The arc ends exactly on the outgoing normal, not where the turns add up to.
    auto to_end = [&] {
      if (out_n.len <= 0) return;
      px = out_n.x * dsign;
      py = out_n.y * dsign;
    };
    if (!full) {
      to_end();
      const std::uint32_t last = arc_point();
      out = outer_left ? Side{last, inner} : Side{inner, last};
      in = out;
      return;
    }
    // The arc has steps + 1 points.
    double rc = 1, rs = 0;
    if (steps > 1) StepRotation(in_n, out_n, steps, rc, rs);
    std::uint32_t first = arc_point(), prev = first;
    for (int j = 1; j <= steps; ++j) {
      if (j == steps) {
        to_end();
      } else {
        const double x = px * rc - py * rs;
        py = px * rs + py * rc;
        px = x;
      }
      const std::uint32_t idx = arc_point();
      Tri(inner, prev, idx);
      prev = idx;
    }
    in = outer_left ? Side{first, inner} : Side{inner, first};
    out = outer_left ? Side{prev, inner} : Side{inner, prev};
  }

 private:
  static constexpr int kMaxCapTable = 32;
  struct CapTable {
    int count = -1;
    Vec2 dirs[kMaxCapTable];
  };
  const LineStyle& s_;
  Out out_;
  std::uint32_t* i_;
  std::uint32_t nv_ = 0;
  std::size_t ni_ = 0;
  const Vec2* cap_;
};

// Grows `v` to at least n elements and never shrinks it: lines of many sizes built in turn neither
// refill nor free the per-thread storage.
template <class T>
T* Room(std::vector<T>& v, std::size_t n) {
  if (v.size() < n) v.resize(n);
  return v.data();
}

// A ribbon worked out up to its vertices: the points walked, each one's half width, colour and
// u, each segment's direction, each joint's turn, and exactly how many vertices and indices it
// writes, so the writing needs no checks and its buffers no trimming. Storage is per thread and
// reused; only the first m entries of each array are this line's.
struct RibbonPlan {
  std::span<const Vec3> pts;
  bool loop = false;
  std::size_t n = 0, m = 0;  // distinct points; points walked (a loop returns to its first)
  std::vector<Vec3> kept;    // the distinct points when the input had repeats
  std::vector<float> dist_store, t_store, half_store, u_store, turn_store;
  std::vector<Color> color_store;
  std::vector<Vec2> segment_store;
  float *dist = nullptr, *t = nullptr, *half = nullptr, *turn = nullptr;
  const float* u = nullptr;  // t, dist or u_store, as the texture mode says
  Color* color = nullptr;
  Vec2* segments = nullptr;
  bool same_color = false;
  Color fixed_color;
  std::size_t vertices = 0, indices = 0;

  const Vec3& P(std::size_t i) const { return pts[i < n ? i : i - n]; }

  // False when there is nothing to draw.
  bool Make(std::span<const Vec3> points, const LineStyle& style);

 private:
  // Lengths and directions of pts' segments from the first on, until one is a repeat (shorter
  // than kSamePoint): returns the number of points walked without one.
  std::size_t Walk(std::size_t count);
  void Segment(std::size_t i, Vec2 d, float sq) {
    const float len = detail::Sqrtf(sq);
    dist[i] = dist[i - 1] + len;
    segments[i - 1] = len > 1e-5f ? d / len : Vec2{};
  }
};

std::size_t RibbonPlan::Walk(std::size_t count) {
  constexpr float kSame2 = kSamePoint * kSamePoint;
  dist[0] = 0.f;
  for (std::size_t i = 1; i < count; ++i) {
    // The repeat test and the length read the same square.
    const Vec2 d = (pts[i] - pts[i - 1]).xy();
    const float sq = d.sqrMagnitude();
    if (sq < kSame2) return i;
    Segment(i, d, sq);
  }
  return count;
}

bool RibbonPlan::Make(std::span<const Vec3> points, const LineStyle& style) {
  constexpr float kSame2 = kSamePoint * kSamePoint;
  auto same = [](const Vec3& a, const Vec3& b) { return (a - b).xy().sqrMagnitude() < kSame2; };
  if (points.size() < 2) return false;
  // Room for every point and a loop's return to its first.
  const std::size_t room = points.size() + 1;
  dist = Room(dist_store, room);
  t = Room(t_store, room);
  half = Room(half_store, room);
  segments = Room(segment_store, room);
  // Points are used in place unless one repeats its predecessor: the walk stops there and runs
  // again over the points kept.
  pts = points;
  const std::size_t repeat = Walk(points.size());
  if (repeat < points.size()) {
    kept.assign(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(repeat));
    for (std::size_t i = repeat + 1; i < points.size(); ++i)
      if (!same(points[i], kept.back())) kept.push_back(points[i]);
    pts = kept;
    Walk(pts.size());
  }
  // Two points cannot close into a shape: they draw as an open line. Dropping a last point that
  // returns to the first leaves the walk's other segments as they were.
  loop = style.loop && pts.size() > 2;
  if (loop && same(pts.back(), pts.front())) pts = pts.first(pts.size() - 1);
  loop = loop && pts.size() > 2;
  if (pts.size() < 2) return false;
  n = pts.size();
  m = loop ? n + 1 : n;
  if (loop) {
    const Vec2 d = (pts[0] - pts[n - 1]).xy();
    Segment(n, d, d.sqrMagnitude());
    segments[m - 1] = segments[0];  // the closing joint goes out by the first segment
  }

  const float total = dist[m - 1];
  const float last = static_cast<float>(m - 1);
  for (std::size_t i = 0; i < m; ++i) t[i] = total > 0.f ? dist[i] / total : static_cast<float>(i) / last;

  float fixed_width = 0.f;
  if (style.widthCurve.ConstantValue(fixed_width)) {
    const float h = std::max(0.f, 0.5f * style.widthMultiplier * fixed_width);
    std::fill_n(half, m, h);
  } else {
    style.widthCurve.EvaluateRising({t, m}, {half, m});
    for (std::size_t i = 0; i < m; ++i) half[i] = std::max(0.f, 0.5f * style.widthMultiplier * half[i]);
  }
  same_color = style.colorGradient.ConstantValue(fixed_color);
  if (!same_color) {
    color = Room(color_store, room);
    style.colorGradient.EvaluateRising({t, m}, {color, m});
  }
  switch (style.textureMode) {
    case LineTextureMode::Stretch: u = t; break;
    case LineTextureMode::Tile: u = dist; break;
    case LineTextureMode::DistributePerSegment: {
      float* w = Room(u_store, room);
      for (std::size_t i = 0; i < m; ++i) w[i] = static_cast<float>(i) / last;
      u = w;
      break;
    }
    case LineTextureMode::RepeatPerSegment: {
      float* w = Room(u_store, room);
      for (std::size_t i = 0; i < m; ++i) w[i] = static_cast<float>(i);
      u = w;
      break;
    }
  }

  // Counts: two vertices a point and two triangles a segment; a rounded joint `corners` more of
  // each (a loop's first point only starts its arc: no more); a cap on a drawn end `caps` of each.
  // Each joint's turn is kept for the writing, which draws its arc from it.
  const std::size_t corners = static_cast<std::size_t>(std::max(0, style.numCornerVertices));
  const std::size_t caps = static_cast<std::size_t>(std::max(0, style.numCapVertices));
  vertices = 2 * m;
  std::size_t triangles = 2 * (m - 1);
  if (corners > 0) {
    turn = Room(turn_store, room);
    std::size_t round = 0;
    for (std::size_t i = 1; i < (loop ? m : m - 1); ++i) {
      turn[i] = Cross(segments[i - 1], segments[i]);
      round += std::fabs(turn[i]) > kStraight ? 1 : 0;
    }
    if (loop) turn[0] = turn[m - 1];
    vertices += round * corners;
    triangles += round * corners;
  }
  if (!loop && caps > 0) {
    const std::size_t drawn = (half[0] > 0.f ? 1 : 0) + (half[m - 1] > 0.f ? 1 : 0);
    vertices += drawn * caps;
    triangles += drawn * caps;
  }
  indices = 3 * triangles;
  return true;
}

RibbonPlan& Plan() {
  thread_local RibbonPlan plan;
  return plan;
}

// Writes a planned ribbon: exactly plan.vertices vertices and plan.indices indices. The ends are
// written apart from the loop over interior points, which then needs no test of where it is.
template <class Out>
void WriteRibbon(const RibbonPlan& plan, const LineStyle& style, Out out, std::uint32_t* indices) {
  using PointColor = typename Out::PointColor;
  Builder<Out> b(style, out, indices);
  const std::size_t m = plan.m;
  const Vec2* segments = plan.segments;
  const PointColor fixed = Out::Pack(plan.fixed_color);
  auto color_at = [&](std::size_t i) { return plan.same_color ? fixed : Out::Pack(plan.color[i]); };
  const bool rounds = style.numCornerVertices > 0;
  // An open end: its two vertices square to its segment, and its cap.
  auto end = [&](std::size_t i, Vec2 d, bool first) {
    const float h = plan.half[i];
    const PointColor c = color_at(i);
    const float u = plan.u[i];
    const Vec3& p = plan.pts[first ? 0 : plan.n - 1];
    const Vec2 nrm = Perp(d);
    const std::uint32_t l = b.Add(Vec3(p.x + nrm.x * h, p.y + nrm.y * h, p.z), c, u, 0.f);
    const std::uint32_t r = b.Add(Vec3(p.x - nrm.x * h, p.y - nrm.y * h, p.z), c, u, 1.f);
    const Side side{l, r};
    b.Cap(p, nrm, first ? -d : d, h, c, u, side);
    return side;
  };
  // Joint i at point p, from segment i - 1 to segment i (a loop's closing joint i = m - 1 goes
  // out by its first segment, which the plan repeats there). `in_n` is the incoming segment's
  // normal, and becomes the outgoing one's when the line rounds its joints.
  UnitNormal in_n;
  auto joint = [&](std::size_t i, const Vec3& p, bool full, int steps, Side& in, Side& out_side)
                   __attribute__((always_inline)) {
    const float h = plan.half[i];
    const PointColor c = color_at(i);
    const float u = plan.u[i];
    const Vec2 d_in = segments[i - 1 + (i == 0 ? m - 1 : 0)], d_out = segments[i];
    if (steps <= 0) {
      in = out_side = b.Mitre(p, d_in, d_out, h, c, u);
      return;
    }
    const UnitNormal out_n = SegmentNormal(d_out);
    const float turn = plan.turn[i];
    if (std::fabs(turn) > kStraight) {
      b.Round(p, d_in, d_out, turn, in_n, out_n, steps, h, c, u, full, in, out_side);
    } else {
      in = out_side = b.Mitre(p, d_in, d_out, h, c, u);
    }
    in_n = out_n;
  };
  Side prev_out{}, in{}, out_side{};
  std::size_t last_joint = m - 1;  // interior joints run from 1 up to before it
  if (!plan.loop) {
    prev_out = end(0, segments[0], true);
    if (rounds) in_n = SegmentNormal(segments[0]);
  } else {
    // Around a loop's first point the neighbours are its last point and its second: in by the
    // closing segment, out by the first.
    if (rounds) in_n = SegmentNormal(segments[m - 2]);
    joint(0, plan.pts[0], false, style.numCornerVertices, in, prev_out);
    last_joint = m;
  }
  const std::size_t n = plan.n;
  auto interior = [&](int steps) __attribute__((always_inline)) {
    for (std::size_t i = 1; i < last_joint; ++i) {
      joint(i, plan.pts[i < n ? i : 0], true, steps, in, out_side);
      b.Quad(prev_out, in);
      prev_out = out_side;
    }
  };
  // Mitred lines and two corner points (the effects' round joints) are laid out for their count.
  if (style.numCornerVertices <= 0) {
    interior(0);
  } else if (style.numCornerVertices == 2) {
    interior(2);
  } else {
    interior(style.numCornerVertices);
  }
  if (!plan.loop) {
    in = end(m - 1, segments[m - 2], false);
    b.Quad(prev_out, in);
  }
  assert(b.Vertices() == plan.vertices && b.Indices() == plan.indices);
}

}  // namespace

void BuildLineGeometry(std::span<const Vec3> points, const LineStyle& style, LineGeometry& out) {
  RibbonPlan& plan = Plan();
  if (!plan.Make(points, style)) {
    out.Clear();
    return;
  }
  out.vertices.resize(plan.vertices);
  out.indices.resize(plan.indices);
  WriteRibbon(plan, style, FloatVertices{out.vertices.data()}, out.indices.data());
}

void BuildLineBatch(std::span<const Vec3> points, const LineStyle& style, std::vector<BatchVertex>& vertices,
                    std::vector<std::uint32_t>& indices) {
  RibbonPlan& plan = Plan();
  if (!plan.Make(points, style)) {
    vertices.clear();
    indices.clear();
    return;
  }
  vertices.resize(plan.vertices);
  indices.resize(plan.indices);
  WriteRibbon(plan, style, PackedVertices{vertices.data()}, indices.data());
}

void SubmitLine(DrawContext& context, const DrawState& state, std::span<const Vec3> points, const LineStyle& style) {
  RibbonPlan& plan = Plan();
  if (!plan.Make(points, style)) return;
  auto g = context.Triangles(state, static_cast<int>(plan.vertices), static_cast<int>(plan.indices));
  if (g.vertices.size() != plan.vertices || g.indices.size() != plan.indices) return;
  WriteRibbon(plan, style, PackedVertices{g.vertices.data()}, g.indices.data());
}

void SubmitLineGeometry(DrawContext& context, const DrawState& state, const LineGeometry& geometry) {
  if (geometry.indices.empty()) return;
  auto g = context.Triangles(state, static_cast<int>(geometry.vertices.size()),
                             static_cast<int>(geometry.indices.size()));
  // The vertices of one point share its colour, so a colour is packed once per run of equal ones.
  Color last = Color::white();
  Color32 packed = render_detail::QuantiseColor(last);
  for (std::size_t i = 0; i < geometry.vertices.size(); ++i) {
    const LineVertex& v = geometry.vertices[i];
    if (!(v.color == last)) {
      last = v.color;
      packed = render_detail::QuantiseColor(last);
    }
    g.vertices[i] = BatchVertex(v.position, packed, v.uv);
  }
  std::copy(geometry.indices.begin(), geometry.indices.end(), g.indices.begin());
}

Matrix4x4 LineRenderer::Matrix() const {
  // World points never read the matrix: an unchanged key must not depend on it.
  if (useWorldSpace) return Matrix4x4{};
  const Transform* t = transform();
  return t ? t->localToWorldMatrix() : Matrix4x4{};
}

namespace {

// Keys are floats without padding: compared and copied as words.
template <class T>
constexpr bool kKeyWords = sizeof(T) % 4 == 0 && std::is_trivially_copyable_v<T>;

// Whether two arrays of keys hold the same bytes; with `copy`, `to` takes `from`'s in the same
// pass (as words: a call to memcpy or a vector's assignment costs more than a few keys).
template <bool copy, class T>
bool WordPass(T* to, const T* from, std::size_t count) {
  static_assert(kKeyWords<T>);
  const std::size_t bytes = count * sizeof(T);
  char* p = reinterpret_cast<char*>(to);
  const char* q = reinterpret_cast<const char*>(from);
  std::uint64_t diff = 0;
  std::size_t i = 0;
  for (; i + 8 <= bytes; i += 8) {
    std::uint64_t x, y;
    std::memcpy(&y, q + i, 8);
    if constexpr (copy) {
      std::memcpy(p + i, &y, 8);
    } else {
      std::memcpy(&x, p + i, 8);
      diff |= x ^ y;
    }
  }
  if (i < bytes) {
    std::uint32_t x, y;
    std::memcpy(&y, q + i, 4);
    if constexpr (copy) {
      std::memcpy(p + i, &y, 4);
    } else {
      std::memcpy(&x, p + i, 4);
      diff |= x ^ y;
    }
  }
  return diff == 0;
}

template <class List>
bool SameBytes(const List& a, const List& b) {
  return a.size() == b.size() && WordPass<false>(const_cast<typename List::value_type*>(a.data()), b.data(), a.size());
}

// Makes `to` hold `from`'s keys, as words when the counts agree (a line restyled every frame keeps
// its counts).
template <class List>
void TakeBytes(List& to, const List& from) {
  if (to.size() != from.size()) {
    to = from;
    return;
  }
  WordPass<true>(to.data(), from.data(), to.size());
}

bool SameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

// The key takes a style field by field: a field added to LineStyle, AnimationCurve or Gradient
// must be added to the key.
struct CurveFields {
  CurveWrap pre, post;
  AnimationCurve::KeyList keys;
};
struct GradientFields {
  GradientMode mode;
  Gradient::ColorKeyList colors;
  Gradient::AlphaKeyList alphas;
};
struct StyleFields {
  float width_multiplier;
  CurveFields width;
  GradientFields colors;
  int corners, caps;
  LineTextureMode texture;
  bool loop;
};
static_assert(sizeof(LineStyle) == sizeof(StyleFields) && sizeof(AnimationCurve) == sizeof(CurveFields) &&
                  sizeof(Gradient) == sizeof(GradientFields),
              "a style field the line renderer's key does not take");

}  // namespace

bool LineRenderer::Key::Matches(const LinePath& path, const Matrix4x4& m) const {
  if (version != path.PositionsVersion() || world != path.useWorldSpace || (!world && !(matrix == m))) return false;
  const LineStyle& s = path.style;
  const AnimationCurve& w = s.widthCurve;
  const Gradient& g = s.colorGradient;
  return SameBits(width_multiplier, s.widthMultiplier) && corners == s.numCornerVertices &&
         caps == s.numCapVertices && texture == s.textureMode && loop == s.loop && pre_wrap == w.preWrapMode &&
         post_wrap == w.postWrapMode && color_mode == g.mode && SameBytes(width_keys, w.Keys()) &&
         SameBytes(color_keys, g.ColorKeys()) && SameBytes(alpha_keys, g.AlphaKeys());
}

LineRenderer::Key::Key() { TakeStyle(LineStyle{}); }

void LineRenderer::Key::Take(const LinePath& path, const Matrix4x4& m) {
  version = path.PositionsVersion();
  world = path.useWorldSpace;
  if (!world) matrix = m;
  TakeStyle(path.style);
}

void LineRenderer::Key::TakeStyle(const LineStyle& s) {
  width_multiplier = s.widthMultiplier;
  corners = s.numCornerVertices;
  caps = s.numCapVertices;
  texture = s.textureMode;
  loop = s.loop;
  pre_wrap = s.widthCurve.preWrapMode;
  post_wrap = s.widthCurve.postWrapMode;
  color_mode = s.colorGradient.mode;
  TakeBytes(width_keys, s.widthCurve.Keys());
  TakeBytes(color_keys, s.colorGradient.ColorKeys());
  TakeBytes(alpha_keys, s.colorGradient.AlphaKeys());
}

Bounds LineRenderer::WorldBounds() const {
  const Matrix4x4 m = Matrix();
  const float pad = BoundsPad();
  BoundsKey& k = bounds_key_;
  if (!bounds_valid_ || k.version != PositionsVersion() || k.world != useWorldSpace || (!k.world && !(k.matrix == m)) ||
      !SameBits(k.pad, pad)) {
    Vec3 lo, hi;
    LinePath::WorldBounds(m, lo, hi);
    bounds_ = Bounds::FromMinMax(lo, hi);
    k.version = PositionsVersion();
    k.world = useWorldSpace;
    if (!k.world) k.matrix = m;
    k.pad = pad;
    bounds_valid_ = true;
  }
  return bounds_;
}

namespace {
bool keep_ribbons = true;
}  // namespace

void LineRenderer::SetKeepRibbons(bool keep) { keep_ribbons = keep; }

void LineRenderer::Submit(DrawContext& context) {
  const Matrix4x4 m = Matrix();
  if (!keep_ribbons) {
    SubmitLine(context, BaseDrawState(), WorldPoints(m), style);
    return;
  }
  // The key stays current while nothing is kept, so a line that stops changing is noticed.
  const bool changed = !geometry_key_.Matches(*this, m);
  if (changed) {
    geometry_key_.Take(*this, m);
    ++changed_streak_;
  } else {
    changed_streak_ = 0;
  }
  if (changed && changed_streak_ > kStraightAfter) {
    geometry_valid_ = false;
    ++builds_;
    ++straight_builds_;
    SubmitLine(context, BaseDrawState(), WorldPoints(m), style);
    return;
  }
  if (changed || !geometry_valid_) {
    RibbonPlan& plan = Plan();
    if (plan.Make(WorldPoints(m), style)) {
      ribbon_.SetCounts(plan.vertices, plan.indices);
      WriteRibbon(plan, style, PackedVertices{ribbon_.Vertices()}, ribbon_.Indices());
    } else {
      ribbon_.SetCounts(0, 0);
    }
    geometry_valid_ = true;
    ++builds_;
  }
  if (ribbon_.IndexCount() == 0) return;
  context.Triangles(BaseDrawState(), std::span<const BatchVertex>(ribbon_.Vertices(), ribbon_.VertexCount()),
                    std::span<const std::uint32_t>(ribbon_.Indices(), ribbon_.IndexCount()));
}

LineRenderer::KeptRibbon::~KeptRibbon() { ::operator delete(block_); }

void LineRenderer::KeptRibbon::SetCounts(std::size_t vertices, std::size_t indices) {
  static_assert(sizeof(BatchVertex) % alignof(std::uint32_t) == 0 && std::is_trivially_copyable_v<BatchVertex>);
  const std::size_t bytes = vertices * sizeof(BatchVertex) + indices * sizeof(std::uint32_t);
  if (bytes > bytes_) {
    // A line whose point count changes now and then grows by half again, not once per point.
    const std::size_t room = std::max(bytes, bytes_ + bytes_ / 2);
    ::operator delete(block_);
    block_ = nullptr;
    bytes_ = 0;
    block_ = ::operator new(room);
    bytes_ = room;
  }
  vertices_ = vertices;
  indices_ = indices;
}

void LinePath::SetPositionCount(int count) {
  const std::size_t n = static_cast<std::size_t>(std::max(0, count));
  if (n == positions_.size()) return;
  positions_.resize(n);
  ++positions_version_;
}

bool LinePath::SetPosition(int index, const Vec3& p) {
  if (index < 0 || index >= PositionCount()) return false;
  Vec3& at = positions_[static_cast<std::size_t>(index)];
  if (!(at == p)) {
    at = p;
    ++positions_version_;
  }
  return true;
}

Vec3 LinePath::GetPosition(int index) const {
  if (index < 0 || index >= PositionCount()) return {};
  return positions_[static_cast<std::size_t>(index)];
}

void LinePath::SetPositions(std::span<const Vec3> points) {
  if (points.size() == positions_.size() && std::equal(points.begin(), points.end(), positions_.begin())) return;
  positions_.assign(points.begin(), points.end());
  ++positions_version_;
}

std::span<const Vec3> LinePath::WorldPoints(const Matrix4x4& local_to_world) const {
  if (useWorldSpace) return positions_;
  // Read at once by the build that asked: one buffer a thread serves every line.
  thread_local std::vector<Vec3> scratch;
  if (scratch.size() < positions_.size()) scratch.resize(positions_.size());
  for (std::size_t i = 0; i < positions_.size(); ++i) scratch[i] = local_to_world.MultiplyPoint3x4(positions_[i]);
  return std::span<const Vec3>(scratch.data(), positions_.size());
}

void LinePath::BuildWorld(const Matrix4x4& local_to_world, LineGeometry& out) const {
  BuildLineGeometry(WorldPoints(local_to_world), style, out);
}

float LinePath::BoundsPad() const {
  float widest = 0.f;
  for (const Keyframe& k : style.widthCurve.Keys()) widest = std::max(widest, k.value);
  return 0.5f * std::fabs(style.widthMultiplier) * widest;
}

void LinePath::WorldBounds(const Matrix4x4& local_to_world, Vec3& min, Vec3& max) const {
  min = max = Vec3{};
  if (positions_.empty()) return;
  const float pad = BoundsPad();
  const std::size_t count = positions_.size();
  const Vec3* q = positions_.data();
  if (!useWorldSpace) {
    min = max = local_to_world.MultiplyPoint3x4(q[0]);
    for (std::size_t i = 1; i < count; ++i) {
      const Vec3 w = local_to_world.MultiplyPoint3x4(q[i]);
      min = {std::min(min.x, w.x), std::min(min.y, w.y), std::min(min.z, w.z)};
      max = {std::max(max.x, w.x), std::max(max.y, w.y), std::max(max.z, w.z)};
    }
  } else {
#if defined(__SSE2__)
    // Three lanes at a time, with std::min's and std::max's comparisons (NaN kept as there). A
    // point's load reads the next one's x too (ignored): the last point is read alone.
    __m128 lo = _mm_set_ps(0.f, q[0].z, q[0].y, q[0].x), hi = lo;
    for (std::size_t i = 1; i + 1 < count; ++i) {
      const __m128 w = _mm_loadu_ps(&q[i].x);
      lo = simd::Min(lo, w);
      hi = simd::Max(hi, w);
    }
    if (count > 1) {
      const Vec3& l = q[count - 1];
      const __m128 w = _mm_set_ps(0.f, l.z, l.y, l.x);
      lo = simd::Min(lo, w);
      hi = simd::Max(hi, w);
    }
    alignas(16) float a[4], b[4];
    _mm_store_ps(a, lo);
    _mm_store_ps(b, hi);
    min = {a[0], a[1], a[2]};
    max = {b[0], b[1], b[2]};
#else
    min = max = q[0];
    for (std::size_t i = 1; i < count; ++i) {
      const Vec3& w = q[i];
      min = {std::min(min.x, w.x), std::min(min.y, w.y), std::min(min.z, w.z)};
      max = {std::max(max.x, w.x), std::max(max.y, w.y), std::max(max.z, w.z)};
    }
#endif
  }
  min -= Vec3(pad, pad, 0.f);
  max += Vec3(pad, pad, 0.f);
}

}  // namespace orv

#include "engine/render/line_renderer.h"

#include <algorithm>
#include <cassert>
#include <cmath>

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

  // The rotation by 1/steps of the short turn from a to b. Halving the angle needs only square
  // roots (the turn is within half a circle, so each half's cosine is not negative): the usual
  // corner counts 1, 2 and 4 take no trigonometry at all.
  static void StepRotation(double ax, double ay, double bx, double by, int steps, double& rc, double& rs) {
    const double lens = std::sqrt((ax * ax + ay * ay) * (bx * bx + by * by));
    if ((steps & (steps - 1)) == 0 && lens > 0) {
      double c = std::clamp((ax * bx + ay * by) / lens, -1.0, 1.0), s = (ax * by - ay * bx) / lens;
      for (int k = steps; k > 1; k /= 2) {
        const double half_c = std::sqrt(0.5 * (1 + c));
        s = std::copysign(std::sqrt(std::max(0.0, 0.5 * (1 - c))), s);
        c = half_c;
      }
      rc = c;
      rs = s;
      return;
    }
    const double step = std::atan2(ax * by - ay * bx, ax * bx + ay * by) / steps;
    rc = std::cos(step);
    rs = std::sin(step);
  }

  // The vertices of an interior joint. Returns the side the incoming segment ends on and the side
  // the outgoing one starts from; `full` false emits only the outgoing side (the start of a loop,
  // whose corner is drawn where the loop closes). `round`: see RoundJoint.
  void Joint(const Vec3& p, Vec2 d_in, Vec2 d_out, bool round, float h, const PointColor& c, float u, bool full,
             Side& in, Side& out) {
    const Vec2 n_in = Perp(d_in), n_out = Perp(d_out);
    const float turn = Cross(d_in, d_out);
    Vec2 m = (n_in + n_out).normalized();
    float len = h;
    if (m.sqrMagnitude() < 0.5f) {
      m = n_in;  // the line doubles back: square it off
    } else {
      len = h / std::max(Vec2::Dot(m, n_in), kMinMiterCos);
    }
    auto at = [&](Vec2 off) { return Vec3(p.x + off.x, p.y + off.y, p.z); };
    if (!round) {
      const std::uint32_t l = Add(at(m * len), c, u, 0.f);
      const std::uint32_t r = Add(at(m * -len), c, u, 1.f);
      in = out = {l, r};
      return;
    }
    // Turning left puts the outer edge on the right; the inner edge keeps the mitre point.
    const bool outer_left = turn < 0.f;
    const float sign = outer_left ? 1.f : -1.f;
    const float outer_v = outer_left ? 0.f : 1.f;
    const std::uint32_t inner = Add(at(m * (-sign * len)), c, u, 1.f - outer_v);
    // The arc runs the short way from the outer normal in to the outer normal out: one angle per
    // joint, then each step turns the previous point by the same rotation.
    const double ax = n_in.x * sign, ay = n_in.y * sign, bx = n_out.x * sign, by = n_out.y * sign;
    const int steps = s_.numCornerVertices;  // arc of steps + 1 points
    const double start_len = std::sqrt(ax * ax + ay * ay);
    double px = start_len > 0 ? ax / start_len : 1.0, py = start_len > 0 ? ay / start_len : 0.0;
    auto arc_point = [&] {
      return Add(at(Vec2(static_cast<float>(px), static_cast<float>(py)) * h), c, u, outer_v);
    };
    // The arc ends exactly on the outgoing normal, not where the turns add up to.
    const double end_len = std::sqrt(bx * bx + by * by);
    auto to_end = [&] {
      if (end_len <= 0) return;
      px = bx / end_len;
      py = by / end_len;
    };
    if (!full) {
      to_end();
      const std::uint32_t last = arc_point();
      out = outer_left ? Side{last, inner} : Side{inner, last};
      in = out;
      return;
    }
    double rc = 1, rs = 0;
    if (steps > 1) StepRotation(ax, ay, bx, by, steps, rc, rs);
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

// Whether a joint turning from d_in to d_out is drawn with an arc.
bool RoundJoint(const LineStyle& s, Vec2 d_in, Vec2 d_out) {
  return s.numCornerVertices > 0 && std::fabs(Cross(d_in, d_out)) > kStraight;
}

// A ribbon worked out up to its vertices: the points walked, each one's half width, colour and
// u, each segment's direction, and exactly how many vertices and indices it writes, so the
// writing needs no checks and its buffers no trimming. Storage is per thread and reused.
struct RibbonPlan {
  std::span<const Vec3> pts;
  bool loop = false;
  std::size_t n = 0, m = 0;  // distinct points; points walked (a loop returns to its first)
  std::vector<Vec3> kept;    // the distinct points when the input had repeats
  std::vector<float> dist, t, half, u;
  std::vector<Color> color;
  std::vector<Vec2> segments;
  bool same_color = false;
  Color fixed_color;
  std::size_t vertices = 0, indices = 0;

  const Vec3& P(std::size_t i) const { return pts[i < n ? i : i - n]; }

  // False when there is nothing to draw.
  bool Make(std::span<const Vec3> points, const LineStyle& style);
};

bool RibbonPlan::Make(std::span<const Vec3> points, const LineStyle& style) {
  constexpr float kSame2 = kSamePoint * kSamePoint;
  auto same = [](const Vec3& a, const Vec3& b) { return (a - b).xy().sqrMagnitude() < kSame2; };
  // Points are used in place unless one repeats its predecessor.
  std::size_t repeat = 1;
  while (repeat < points.size() && !same(points[repeat], points[repeat - 1])) ++repeat;
  if (repeat < points.size()) {
    kept.assign(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(repeat));
    for (std::size_t i = repeat + 1; i < points.size(); ++i)
      if (!same(points[i], kept.back())) kept.push_back(points[i]);
    pts = kept;
  } else {
    pts = points;
  }
  // Two points cannot close into a shape: they draw as an open line.
  loop = style.loop && pts.size() > 2;
  if (loop && same(pts.back(), pts.front())) pts = pts.first(pts.size() - 1);
  loop = loop && pts.size() > 2;
  if (pts.size() < 2) return false;
  n = pts.size();
  m = loop ? n + 1 : n;

  // Lengths and directions in one pass: a direction is its segment over the length just taken.
  dist.resize(m);
  segments.resize(m - 1);
  dist[0] = 0.f;
  for (std::size_t i = 1; i < m; ++i) {
    const Vec2 d = (P(i) - P(i - 1)).xy();
    const float len = d.magnitude();
    dist[i] = dist[i - 1] + len;
    segments[i - 1] = len > 1e-5f ? d / len : Vec2{};
  }
  const float total = dist[m - 1];
  t.resize(m);
  const float last = static_cast<float>(m - 1);
  for (std::size_t i = 0; i < m; ++i) t[i] = total > 0.f ? dist[i] / total : static_cast<float>(i) / last;

  half.resize(m);
  float fixed_width = 0.f;
  if (style.widthCurve.ConstantValue(fixed_width)) {
    const float h = std::max(0.f, 0.5f * style.widthMultiplier * fixed_width);
    std::fill(half.begin(), half.end(), h);
  } else {
    style.widthCurve.EvaluateRising(t, half);
    for (float& h : half) h = std::max(0.f, 0.5f * style.widthMultiplier * h);
  }
  same_color = style.colorGradient.ConstantValue(fixed_color);
  if (!same_color) {
    color.resize(m);
    style.colorGradient.EvaluateRising(t, color);
  }
  u.resize(m);
  switch (style.textureMode) {
    case LineTextureMode::Stretch: std::copy(t.begin(), t.end(), u.begin()); break;
    case LineTextureMode::Tile: std::copy(dist.begin(), dist.end(), u.begin()); break;
    case LineTextureMode::DistributePerSegment:
      for (std::size_t i = 0; i < m; ++i) u[i] = static_cast<float>(i) / last;
      break;
    case LineTextureMode::RepeatPerSegment:
      for (std::size_t i = 0; i < m; ++i) u[i] = static_cast<float>(i);
      break;
  }

  // Counts: two vertices a point and two triangles a segment; a rounded joint `corners` more of
  // each (a loop's first point only starts its arc: no more); a cap on a drawn end `caps` of each.
  const std::size_t corners = static_cast<std::size_t>(std::max(0, style.numCornerVertices));
  const std::size_t caps = static_cast<std::size_t>(std::max(0, style.numCapVertices));
  vertices = 2 * m;
  std::size_t triangles = 2 * (m - 1);
  if (corners > 0) {
    for (std::size_t i = 1; i < (loop ? m : m - 1); ++i) {
      const Vec2 d_in = segments[i - 1];
      const Vec2 d_out = i == m - 1 ? segments[0] : segments[i];
      if (RoundJoint(style, d_in, d_out)) {
        vertices += corners;
        triangles += corners;
      }
    }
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

// Writes a planned ribbon: exactly plan.vertices vertices and plan.indices indices.
template <class Out>
void WriteRibbon(const RibbonPlan& plan, const LineStyle& style, Out out, std::uint32_t* indices) {
  Builder<Out> b(style, out, indices);
  const std::size_t m = plan.m;
  const auto& segments = plan.segments;
  const typename Out::PointColor fixed = Out::Pack(plan.fixed_color);
  Side prev_out{};
  for (std::size_t i = 0; i < m; ++i) {
    const float h = plan.half[i];
    const typename Out::PointColor c = plan.same_color ? fixed : Out::Pack(plan.color[i]);
    const float u = plan.u[i];
    const Vec3& p = plan.P(i);
    Side in{}, out_side{};
    const bool first = i == 0, last = i == m - 1;
    if (!plan.loop && (first || last)) {
      const Vec2 d = first ? segments[0] : segments[m - 2];
      const Vec2 nrm = Perp(d);
      const std::uint32_t l = b.Add(Vec3(p.x + nrm.x * h, p.y + nrm.y * h, p.z), c, u, 0.f);
      const std::uint32_t r = b.Add(Vec3(p.x - nrm.x * h, p.y - nrm.y * h, p.z), c, u, 1.f);
      in = out_side = {l, r};
      b.Cap(p, nrm, first ? -d : d, h, c, u, in);
    } else {
      // Around a loop's first point the neighbours are its last point and its second: in by the
      // closing segment, out by the first.
      const Vec2 d_in = first ? segments[m - 2] : segments[i - 1];
      const Vec2 d_out = last ? segments[0] : segments[i];
      b.Joint(p, d_in, d_out, RoundJoint(style, d_in, d_out), h, c, u, !first, in, out_side);
    }
    if (i > 0) b.Quad(prev_out, in);
    prev_out = out_side;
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

Bounds LineRenderer::WorldBounds() const {
  const Matrix4x4 m = Matrix();
  if (!bounds_valid_ || !bounds_key_.Matches(*this, m)) {
    Vec3 lo, hi;
    LinePath::WorldBounds(m, lo, hi);
    bounds_ = Bounds::FromMinMax(lo, hi);
    bounds_key_.Take(*this, m);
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
    BuildLineBatch(WorldPoints(m), style, batch_, indices_);
    geometry_valid_ = true;
    ++builds_;
  }
  if (indices_.empty()) return;
  context.Triangles(BaseDrawState(), batch_, indices_);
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
  scratch_.resize(positions_.size());
  for (std::size_t i = 0; i < positions_.size(); ++i) scratch_[i] = local_to_world.MultiplyPoint3x4(positions_[i]);
  return scratch_;
}

void LinePath::BuildWorld(const Matrix4x4& local_to_world, LineGeometry& out) const {
  BuildLineGeometry(WorldPoints(local_to_world), style, out);
}

void LinePath::WorldBounds(const Matrix4x4& local_to_world, Vec3& min, Vec3& max) const {
  min = max = Vec3{};
  if (positions_.empty()) return;
  float widest = 0.f;
  for (const Keyframe& k : style.widthCurve.Keys()) widest = std::max(widest, k.value);
  if (style.widthCurve.Keys().empty()) widest = 0.f;
  const float pad = 0.5f * std::fabs(style.widthMultiplier) * widest;
  bool firstp = true;
  for (const Vec3& q : positions_) {
    const Vec3 w = useWorldSpace ? q : local_to_world.MultiplyPoint3x4(q);
    if (firstp) {
      min = max = w;
      firstp = false;
    }
    min = {std::min(min.x, w.x), std::min(min.y, w.y), std::min(min.z, w.z)};
    max = {std::max(max.x, w.x), std::max(max.y, w.y), std::max(max.z, w.z)};
  }
  min -= Vec3(pad, pad, 0.f);
  max += Vec3(pad, pad, 0.f);
}

}  // namespace orv

#include "engine/render/line_renderer.h"

#include <algorithm>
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

class Builder {
 public:
  // `out`'s vertices and indices are already sized to the most the line can take: the build
  // writes through a cursor and trims them at `Finish`.
  Builder(const LineStyle& style, LineGeometry& out)
      : s_(style), out_(out), v_(out.vertices.data()), i_(out.indices.data()) {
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

  std::uint32_t Add(const Vec3& p, const Color& c, float u, float v) {
    LineVertex& at = v_[nv_];
    at.position = p;
    at.color = c;
    at.uv = {u, v};
    return nv_++;
  }
  void Tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    i_[ni_] = a;
    i_[ni_ + 1] = b;
    i_[ni_ + 2] = c;
    ni_ += 3;
  }
  void Finish() {
    out_.vertices.resize(nv_);
    out_.indices.resize(ni_);
  }
  void Quad(Side from, Side to) {
    Tri(from.left, from.right, to.right);
    Tri(to.right, to.left, from.left);
  }

  // A half circle around an open end, from the left vertex round to the right one. `away` points
  // out of the line.
  void Cap(const Vec3& p, Vec2 n, Vec2 away, float h, const Color& c, float u, Side side) {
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
  // whose corner is drawn where the loop closes).
  void Joint(const Vec3& p, Vec2 d_in, Vec2 d_out, float h, const Color& c, float u, bool full, Side& in,
             Side& out) {
    const Vec2 n_in = Perp(d_in), n_out = Perp(d_out);
    const float turn = Cross(d_in, d_out);
    const bool round = s_.numCornerVertices > 0 && std::fabs(turn) > kStraight;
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
    double rc, rs;
    StepRotation(ax, ay, bx, by, steps, rc, rs);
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
    auto turn_once = [&] {
      const double x = px * rc - py * rs;
      py = px * rs + py * rc;
      px = x;
    };
    if (!full) {
      to_end();
      const std::uint32_t last = arc_point();
      out = outer_left ? Side{last, inner} : Side{inner, last};
      in = out;
      return;
    }
    std::uint32_t first = arc_point(), prev = first;
    for (int j = 1; j <= steps; ++j) {
      if (j == steps)
        to_end();
      else
        turn_once();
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
  LineGeometry& out_;
  LineVertex* v_;
  std::uint32_t* i_;
  std::uint32_t nv_ = 0;
  std::size_t ni_ = 0;
  const Vec2* cap_;
};

// Batch vertices of a ribbon. The vertices of one point share its colour, so a colour is packed
// once per run of equal ones.
void ToBatch(const std::vector<LineVertex>& in, BatchVertex* out) {
  Color last = Color::white();
  Color32 packed = render_detail::QuantiseColor(last);
  for (std::size_t i = 0; i < in.size(); ++i) {
    const LineVertex& v = in[i];
    if (!(v.color == last)) {
      last = v.color;
      packed = render_detail::QuantiseColor(last);
    }
    out[i] = BatchVertex(v.position, packed, v.uv);
  }
}

}  // namespace

void BuildLineGeometry(std::span<const Vec3> points, const LineStyle& style, LineGeometry& out) {
  std::vector<Vec3>& pts = out.scratch;
  pts.clear();
  for (const Vec3& p : points) {
    if (!pts.empty() && (p - pts.back()).xy().sqrMagnitude() < kSamePoint * kSamePoint) continue;
    pts.push_back(p);
  }
  // Two points cannot close into a shape: they draw as an open line.
  bool loop = style.loop && pts.size() > 2;
  if (loop && (pts.back() - pts.front()).xy().sqrMagnitude() < kSamePoint * kSamePoint) pts.pop_back();
  loop = loop && pts.size() > 2;
  if (pts.size() < 2) {
    out.Clear();
    return;
  }
  const std::size_t n = pts.size();
  // The polyline walked: a loop returns to its first point.
  const std::size_t m = loop ? n + 1 : n;
  // i runs up to n at most, so no division is needed to wrap it.
  auto P = [&](std::size_t i) -> const Vec3& { return pts[i < n ? i : i - n]; };

  std::vector<float>& dist = out.distances;
  dist.assign(m, 0.f);
  for (std::size_t i = 1; i < m; ++i) dist[i] = dist[i - 1] + (P(i) - P(i - 1)).xy().magnitude();
  const float total = dist[m - 1];
  auto frac = [&](std::size_t i) {
    return total > 0.f ? dist[i] / total : static_cast<float>(i) / static_cast<float>(m - 1);
  };
  auto u_of = [&](std::size_t i) {
    switch (style.textureMode) {
      case LineTextureMode::Stretch: return frac(i);
      case LineTextureMode::Tile: return dist[i];
      case LineTextureMode::DistributePerSegment: return static_cast<float>(i) / static_cast<float>(m - 1);
      case LineTextureMode::RepeatPerSegment: return static_cast<float>(i);
    }
    return frac(i);
  };

  // The most a build can write: a round joint has corners + 2 vertices and `corners` triangles,
  // a cap `caps` of each, each segment two triangles. Growing only (shrinking is free) keeps a
  // line rebuilt every frame from filling its buffers again.
  const std::size_t corners = static_cast<std::size_t>(std::max(0, style.numCornerVertices));
  const std::size_t caps = static_cast<std::size_t>(std::max(0, style.numCapVertices));
  const std::size_t most_vertices = m * (2 + corners) + 2 * caps;
  const std::size_t most_indices = 6 * (m - 1) + 3 * corners * m + 6 * caps;
  if (out.vertices.size() < most_vertices) out.vertices.resize(most_vertices);
  if (out.indices.size() < most_indices) out.indices.resize(most_indices);
  Builder b(style, out);
  // Each segment's direction, worked out once: a joint reads the one in and the one out.
  thread_local std::vector<Vec2> segments;
  segments.resize(m - 1);
  for (std::size_t k = 0; k + 1 < m; ++k) segments[k] = (P(k + 1) - P(k)).xy().normalized();

  float fixed_width = 0.f;
  Color fixed_color;
  const bool same_width = style.widthCurve.ConstantValue(fixed_width);
  const bool same_color = style.colorGradient.ConstantValue(fixed_color);
  Side prev_out{};
  for (std::size_t i = 0; i < m; ++i) {
    const float t = frac(i);
    const float h =
        std::max(0.f, 0.5f * style.widthMultiplier * (same_width ? fixed_width : style.widthCurve.Evaluate(t)));
    const Color c = same_color ? fixed_color : style.colorGradient.Evaluate(t);
    const float u = u_of(i);
    const Vec3& p = P(i);
    Side in{}, out_side{};
    const bool first = i == 0, last = i == m - 1;
    if (!loop && (first || last)) {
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
      b.Joint(p, d_in, d_out, h, c, u, !first, in, out_side);
    }
    if (i > 0) b.Quad(prev_out, in);
    prev_out = out_side;
  }
  b.Finish();
}

void SubmitLineGeometry(DrawContext& context, const DrawState& state, const LineGeometry& geometry) {
  if (geometry.indices.empty()) return;
  auto g = context.Triangles(state, static_cast<int>(geometry.vertices.size()),
                             static_cast<int>(geometry.indices.size()));
  ToBatch(geometry.vertices, g.vertices.data());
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

void LineRenderer::Submit(DrawContext& context) {
  const Matrix4x4 m = Matrix();
  if (!geometry_valid_ || !geometry_key_.Matches(*this, m)) {
    BuildWorld(m, geometry_);
    batch_.resize(geometry_.vertices.size());
    ToBatch(geometry_.vertices, batch_.data());
    geometry_key_.Take(*this, m);
    geometry_valid_ = true;
    ++builds_;
  }
  if (geometry_.indices.empty()) return;
  context.Triangles(BaseDrawState(), batch_, geometry_.indices);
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

void LinePath::BuildWorld(const Matrix4x4& local_to_world, LineGeometry& out) const {
  if (useWorldSpace) {
    BuildLineGeometry(positions_, style, out);
    return;
  }
  scratch_.resize(positions_.size());
  for (std::size_t i = 0; i < positions_.size(); ++i) scratch_[i] = local_to_world.MultiplyPoint3x4(positions_[i]);
  BuildLineGeometry(scratch_, style, out);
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

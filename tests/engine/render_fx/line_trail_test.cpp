#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/draw_recorder.h"
#include "engine/render/line_renderer.h"
#include "engine/render/trail_renderer.h"

namespace orv {
namespace {

double Area(const LineGeometry& g) {
  double a = 0;
  for (std::size_t i = 0; i + 2 < g.indices.size() + 0; i += 3) {
    const Vec3 p = g.vertices[g.indices[i]].position, q = g.vertices[g.indices[i + 1]].position,
               r = g.vertices[g.indices[i + 2]].position;
    a += std::fabs((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x)) / 2.0;
  }
  return a;
}

bool IndicesValid(const LineGeometry& g) {
  if (g.indices.size() % 3 != 0) return false;
  for (std::uint32_t i : g.indices)
    if (i >= g.vertices.size()) return false;
  return true;
}

TEST(LineGeometry, VertexAndTriangleCounts) {
  const std::vector<Vec3> straight = {{0, 0, 0}, {2, 0, 0}};
  const std::vector<Vec3> bend = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  const std::vector<Vec3> collinear = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  const std::vector<Vec3> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  const std::vector<Vec3> closed_square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
  const std::vector<Vec3> duplicates = {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}};
  const std::vector<Vec3> one = {{3, 3, 0}};
  const std::vector<Vec3> same = {{3, 3, 0}, {3, 3, 0}};
  struct Case {
    const char* what;
    const std::vector<Vec3>* points;
    bool loop;
    int corners, caps;
    std::size_t vertices, triangles;
  };
  const Case cases[] = {
      {"segment", &straight, false, 0, 0, 4, 2},
      {"segment with caps", &straight, false, 0, 4, 12, 10},
      {"segment, corners unused", &straight, false, 5, 0, 4, 2},
      {"mitred bend", &bend, false, 0, 0, 6, 4},
      {"rounded bend", &bend, false, 3, 0, 9, 7},
      {"bevelled bend with caps", &bend, false, 1, 2, 11, 9},
      {"straight joint stays mitred", &collinear, false, 3, 0, 6, 4},
      {"square loop", &square, true, 0, 0, 10, 8},
      {"rounded square loop", &square, true, 2, 0, 18, 16},
      {"closing point counts once", &closed_square, true, 0, 0, 10, 8},
      {"loop ignores caps", &square, true, 0, 6, 10, 8},
      {"two-point loop is a segment", &straight, true, 0, 0, 4, 2},
      {"duplicates count once", &duplicates, false, 0, 0, 4, 2},
      {"one point draws nothing", &one, false, 2, 2, 0, 0},
      {"coincident points draw nothing", &same, false, 0, 0, 0, 0},
  };
  LineGeometry g;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LineStyle s;
    s.loop = c.loop;
    s.numCornerVertices = c.corners;
    s.numCapVertices = c.caps;
    BuildLineGeometry(*c.points, s, g);
    EXPECT_EQ(g.vertices.size(), c.vertices);
    EXPECT_EQ(g.indices.size(), 3 * c.triangles);
    EXPECT_TRUE(IndicesValid(g));
  }
}

TEST(LineGeometry, WidthCurveColoursAndUvs) {
  const std::vector<Vec3> pts = {{0, 0, 1}, {1, 0, 1}, {4, 0, 1}};
  LineStyle s;
  s.widthMultiplier = 2.f;
  s.SetWidth(1.f, 0.5f);
  s.SetColors(Color(1, 0, 0, 1), Color(0, 0, 1, 0));
  LineGeometry g;
  BuildLineGeometry(pts, s, g);
  ASSERT_EQ(g.vertices.size(), 6u);
  struct Expect {
    float x, half_width, t;
  };
  // Width and colour are read at the fraction of the length: 0, 0.25 and 1.
  const Expect e[] = {{0.f, 1.f, 0.f}, {1.f, 0.875f, 0.25f}, {4.f, 0.5f, 1.f}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const LineVertex& l = g.vertices[2 * i];
    const LineVertex& r = g.vertices[2 * i + 1];
    EXPECT_NEAR(l.position.x, e[i].x, 1e-5);
    EXPECT_NEAR(l.position.y, e[i].half_width, 1e-5);  // left of a line running +x is +y
    EXPECT_NEAR(r.position.y, -e[i].half_width, 1e-5);
    EXPECT_EQ(l.position.z, 1.f);
    EXPECT_NEAR(l.color.r, 1.f - e[i].t, 1e-5);
    EXPECT_NEAR(l.color.a, 1.f - e[i].t, 1e-5);
    EXPECT_NEAR(l.uv.x, e[i].t, 1e-5);  // stretched
    EXPECT_EQ(l.uv.y, 0.f);
    EXPECT_EQ(r.uv.y, 1.f);
  }
  EXPECT_NEAR(Area(g), 4.f * 2.f * 0.75f, 1e-4);  // a trapezoid 4 long, 2 wide tapering to 1

  struct UvCase {
    LineTextureMode mode;
    float u_mid, u_end;
  };
  const UvCase uv_cases[] = {{LineTextureMode::Tile, 1.f, 4.f},
                             {LineTextureMode::DistributePerSegment, 0.5f, 1.f},
                             {LineTextureMode::RepeatPerSegment, 1.f, 2.f}};
  for (const UvCase& c : uv_cases) {
    s.textureMode = c.mode;
    BuildLineGeometry(pts, s, g);
    EXPECT_NEAR(g.vertices[2].uv.x, c.u_mid, 1e-5);
    EXPECT_NEAR(g.vertices[4].uv.x, c.u_end, 1e-5);
  }
}

// A style whose width or colour is the same everywhere is read once; one that only looks flat
// (equal key values with a slope, equal colours with an alpha ramp) is still read per point.
TEST(LineGeometry, WidthAndColourFollowTheStyleAtEveryPoint) {
  const std::vector<Vec3> pts = {{0, 0, 0}, {1, 0, 0}, {4, 0, 0}};
  const float fractions[] = {0.f, 0.25f, 1.f};
  struct Case {
    const char* name;
    AnimationCurve width;
    Gradient colour;
  };
  const Color teal(0.2f, 0.7f, 0.6f, 0.8f);
  const Case cases[] = {
      {"flat", AnimationCurve::Constant(0.f, 1.f, 0.7f), Gradient::TwoColors(teal, teal)},
      {"bulge", AnimationCurve{{0.f, 1.f, 0.f, 2.f}, {1.f, 1.f, -2.f, 0.f}}, Gradient::TwoColors(teal, teal)},
      {"alpha ramp", AnimationCurve::Constant(0.f, 1.f, 1.f), Gradient({{teal, 0.f}, {teal, 1.f}}, {{1.f, 0.f}, {0.f, 1.f}})},
      {"no keys", AnimationCurve{}, Gradient{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineStyle s;
    s.widthMultiplier = 2.f;
    s.widthCurve = c.width;
    s.colorGradient = c.colour;
    LineGeometry g;
    BuildLineGeometry(pts, s, g);
    ASSERT_EQ(g.vertices.size(), 6u);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      const LineVertex& l = g.vertices[2 * i];
      EXPECT_NEAR(l.position.y, std::max(0.f, c.width.Evaluate(fractions[i])), 1e-5);
      const Color want = c.colour.Evaluate(fractions[i]);
      EXPECT_NEAR(l.color.r, want.r, 1e-6);
      EXPECT_NEAR(l.color.a, want.a, 1e-6);
    }
  }
}

TEST(LineGeometry, CornersAndCapsAreRound) {
  const std::vector<Vec3> bend = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  LineStyle s;  // width 1
  LineGeometry g;
  BuildLineGeometry(bend, s, g);
  // A mitre: both corner vertices sit on the diagonal, the inner (left) one inside the turn.
  EXPECT_NEAR(g.vertices[2].position.x, 0.5f, 1e-5);
  EXPECT_NEAR(g.vertices[2].position.y, 0.5f, 1e-5);
  EXPECT_NEAR(g.vertices[3].position.x, 1.5f, 1e-5);
  EXPECT_NEAR(g.vertices[3].position.y, -0.5f, 1e-5);

  s.numCornerVertices = 8;
  s.numCapVertices = 8;
  BuildLineGeometry(bend, s, g);
  int on_arc = 0, behind_start = 0, beyond_end = 0;
  for (const LineVertex& v : g.vertices) {
    const float dx = v.position.x - 1.f, dy = v.position.y;
    if (std::fabs(std::sqrt(dx * dx + dy * dy) - 0.5f) < 1e-4 && dx > 0.f && dy < 0.f) ++on_arc;
    if (v.position.x < -1e-4f) {
      ++behind_start;
      EXPECT_NEAR(std::hypot(v.position.x, v.position.y), 0.5f, 1e-4);
    }
    if (v.position.y > 1.f + 1e-4f) ++beyond_end;
  }
  EXPECT_EQ(on_arc, 7);  // the arc's inner points; its ends lie on the axes
  EXPECT_EQ(behind_start, 8);
  EXPECT_EQ(beyond_end, 8);
  // Two 1 x 1 legs sharing a 0.5 x 0.5 square, a quarter disc round the outer corner and a half
  // disc at each end, the discs as the polygons their vertices make: nothing drawn twice.
  const double pi = 3.14159265358979;
  const double quarter = 8 * 0.5 * 0.25 * std::sin(pi / 16);
  const double half = 9 * 0.5 * 0.25 * std::sin(pi / 9);
  EXPECT_NEAR(Area(g), 1.75 + quarter + 2 * half, 1e-4);
}

TEST(LinePath, PositionsInLocalOrWorldSpace) {
  LinePath line;
  line.SetPositionCount(2);
  EXPECT_TRUE(line.SetPosition(1, {1, 0, 0}));
  EXPECT_FALSE(line.SetPosition(2, {1, 0, 0}));
  EXPECT_EQ(line.GetPosition(5), Vec3());
  const Matrix4x4 m = Matrix4x4::TRS({10, 0, 0}, 90.f, {2, 2, 1});
  LineGeometry g;
  line.useWorldSpace = false;
  line.BuildWorld(m, g);
  ASSERT_EQ(g.vertices.size(), 4u);
  // (1, 0) rotated and scaled to (10, 2); the width is not scaled: the left edge is 0.5 off.
  EXPECT_NEAR(g.vertices[2].position.x, 9.5f, 1e-4);
  EXPECT_NEAR(g.vertices[2].position.y, 2.f, 1e-4);
  line.useWorldSpace = true;
  line.BuildWorld(m, g);
  EXPECT_NEAR(g.vertices[2].position.x, 1.f, 1e-4);
  Vec3 lo, hi;
  line.WorldBounds(m, lo, hi);
  EXPECT_EQ(lo, Vec3(-0.5f, -0.5f, 0));
  EXPECT_EQ(hi, Vec3(1.5f, 0.5f, 0));
  line.SetPositionCount(1);
  EXPECT_EQ(line.PositionCount(), 1);
}

// Bounds take every point, whichever holds an extreme (the first, the last or one between), in
// world and in local space, grown by half the widest width.
TEST(LinePath, WorldBoundsHoldEveryPoint) {
  const Matrix4x4 m = Matrix4x4::TRS({3, -1, 0}, 30.f, {2, 2, 1});
  for (std::size_t count = 1; count <= 6; ++count) {
    for (std::size_t far = 0; far < count; ++far) {
      SCOPED_TRACE("points " + std::to_string(count) + ", extremes at " + std::to_string(far));
      std::vector<Vec3> pts;
      for (std::size_t i = 0; i < count; ++i) {
        const float k = static_cast<float>(i);
        pts.push_back(i == far ? Vec3(9.f, -8.f, 2.f) : Vec3(0.1f * k, 0.2f * k, -0.1f * k));
      }
      // The point after the extreme holds the other extremes where there is one.
      if (far + 1 < count) pts[far + 1] = {-7.f, 6.f, -3.f};
      LinePath line;
      line.SetPositions(pts);
      line.SetWidth(1.f, 3.f);  // widest 3: half of it pads x and y
      for (bool world : {true, false}) {
        line.useWorldSpace = world;
        Vec3 want_lo = world ? pts[0] : m.MultiplyPoint3x4(pts[0]), want_hi = want_lo;
        for (const Vec3& p : pts) {
          const Vec3 w = world ? p : m.MultiplyPoint3x4(p);
          want_lo = {std::min(want_lo.x, w.x), std::min(want_lo.y, w.y), std::min(want_lo.z, w.z)};
          want_hi = {std::max(want_hi.x, w.x), std::max(want_hi.y, w.y), std::max(want_hi.z, w.z)};
        }
        Vec3 lo, hi;
        line.WorldBounds(m, lo, hi);
        EXPECT_EQ(lo, want_lo - Vec3(1.5f, 1.5f, 0.f)) << world;
        EXPECT_EQ(hi, want_hi + Vec3(1.5f, 1.5f, 0.f)) << world;
      }
    }
  }
}

// The ribbon is built again only when what it is made of changes; what is drawn follows every change.
TEST(LineRendererKeeping, RebuildsOnlyWhenPointsStyleSpaceOrMatrixChange) {
  Engine::Reset();
  GameObject* cam_go = GameObject::Create("Camera");
  cam_go->transform()->setPosition({0, 0, -10});
  auto* cam = cam_go->AddComponent<Camera>();
  cam->orthographicSize = 10;
  auto* line = GameObject::Create("Line")->AddComponent<LineRenderer>();
  const std::vector<Vec3> points = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}};
  line->SetPositions(points);
  DrawRecorder rec;
  auto draw = [&] {
    rec.RecordCamera(*cam);
    return std::vector<BatchVertex>(rec.Vertices().begin(), rec.Vertices().end());
  };
  const auto first = draw();
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(line->Builds(), 1u);

  struct Step {
    const char* what;
    std::function<void()> change;
    bool rebuilds;
  };
  const Step steps[] = {
      {"nothing", [] {}, false},
      {"the same points again", [&] { line->SetPositions(points); }, false},
      {"the same point again", [&] { line->SetPosition(1, {2, 0, 0}); }, false},
      {"a point moved", [&] { line->SetPosition(1, {3, 0, 0}); }, true},
      {"the width", [&] { line->style.widthMultiplier = 2; }, true},
      {"the colours", [&] { line->SetColors(Color::red(), Color::blue()); }, true},
      {"the caps", [&] { line->style.numCapVertices = 4; }, true},
      {"world points under a moved object", [&] { line->transform()->setPosition({1, 0, 0}); }, false},
      {"local points", [&] { line->useWorldSpace = false; }, true},
      {"the object moved", [&] { line->transform()->setPosition({2, 0, 0}); }, true},
      {"the object again", [] {}, false},
      {"the width curve (wider bounds)", [&] { line->SetWidth(0.5f, 3.f); }, true},
      {"fewer points", [&] { line->SetPositionCount(2); }, true},
  };
  std::uint64_t builds = line->Builds();
  std::vector<BatchVertex> last = first;
  for (const Step& step : steps) {
    step.change();
    const auto now = draw();
    EXPECT_EQ(line->Builds(), builds + (step.rebuilds ? 1 : 0)) << step.what;
    builds = line->Builds();
    // What a fresh build gives: the kept ribbon is never stale.
    LineGeometry fresh;
    line->BuildWorld(line->transform()->localToWorldMatrix(), fresh);
    ASSERT_EQ(now.size(), fresh.vertices.size()) << step.what;
    for (std::size_t i = 0; i < now.size(); ++i) {
      EXPECT_NEAR(now[i].x, fresh.vertices[i].position.x, 1e-5) << step.what;
      EXPECT_NEAR(now[i].y, fresh.vertices[i].position.y, 1e-5) << step.what;
    }
    Vec3 lo, hi;
    line->LinePath::WorldBounds(line->transform()->localToWorldMatrix(), lo, hi);
    EXPECT_EQ(line->WorldBounds().Min(), lo) << step.what;
    EXPECT_EQ(line->WorldBounds().Max(), hi) << step.what;
    last = now;
  }
  Engine::Reset();
}

// A line that changes every frame is built straight into the frame once it has changed at
// kStraightAfter submissions in a row, and is kept again from the first frame it stands still:
// every frame draws exactly what a fresh build of its points gives.
TEST(LineRendererKeeping, ALineChangingEveryFrameIsBuiltStraightThenKeptOnceStill) {
  Engine::Reset();
  GameObject* cam_go = GameObject::Create("Camera");
  cam_go->transform()->setPosition({0, 0, -10});
  auto* cam = cam_go->AddComponent<Camera>();
  cam->orthographicSize = 10;
  auto* line = GameObject::Create("Line")->AddComponent<LineRenderer>();
  line->style.numCapVertices = 3;
  line->SetColors(Color(1, 0, 0, 1), Color(0, 0, 1, 0.5f));
  DrawRecorder rec;
  constexpr int kMoving = 12, kStill = 3;
  std::vector<Vec3> points;
  for (int frame = 0; frame < kMoving + kStill; ++frame) {
    if (frame < kMoving) {
      const float t = static_cast<float>(frame);
      points = {{0, 0, 0}, {2, 0.1f * t, 0}, {3, 2, 0}, {1 + 0.05f * t, 3, 0}};
      line->SetPositions(points);
    }
    rec.RecordCamera(*cam);
    std::vector<BatchVertex> want_v;
    std::vector<std::uint32_t> want_i;
    BuildLineBatch(points, line->style, want_v, want_i);
    ASSERT_EQ(rec.Vertices().size(), want_v.size()) << frame;
    ASSERT_EQ(rec.Indices().size(), want_i.size()) << frame;
    EXPECT_EQ(std::memcmp(rec.Vertices().data(), want_v.data(), want_v.size() * sizeof(BatchVertex)), 0) << frame;
    EXPECT_TRUE(std::equal(want_i.begin(), want_i.end(), rec.Indices().begin())) << frame;
  }
  EXPECT_EQ(line->StraightBuilds(), static_cast<std::uint64_t>(kMoving - LineRenderer::kStraightAfter));
  // One build for each moving frame, one more to keep it when it stood still, none after.
  EXPECT_EQ(line->Builds(), static_cast<std::uint64_t>(kMoving + 1));
  Engine::Reset();
}

// Lines drawn through a renderer or a trail are built as batched vertices (each point's colour
// packed once): exactly the float geometry's positions, uvs and indices, with its colours
// packed, for every kind of style; built straight into a frame too.
TEST(LineBatch, EqualsTheFloatGeometryPacked) {
  const std::vector<Vec3> zigzag = {{0, 0, 0.5f}, {1, 0.2f, 0.5f}, {2, -0.4f, 0.5f}, {2.1f, 1.5f, 0.5f}, {0.5f, 1, 0.5f}};
  const std::vector<Vec3> repeats = {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
  const std::vector<Vec3> reverses = {{0, 0, 0}, {2, 0, 0}, {0, 0.01f, 0}, {2, 0.5f, 0}};
  const std::vector<Vec3> one = {{1, 1, 0}};
  // More points than a line holds in itself: its points and kept ribbon move to the heap.
  std::vector<Vec3> spiral;
  for (int i = 0; i < 20; ++i)
    spiral.push_back({0.2f * i * std::cos(0.7f * i), 0.2f * i * std::sin(0.7f * i), 0.25f});
  struct Case {
    const char* what;
    std::function<void(LineStyle&)> style;
  };
  const Color a(0.9f, 0.3f, 0.1f, 0.8f), b(0.1f, 0.5f, 1.f, 0.2f);
  const Case cases[] = {
      {"plain", [](LineStyle&) {}},
      {"glow line: one width, one colour, rounded", [&](LineStyle& s) {
         s.widthMultiplier = 0.3f;
         s.SetColors(a, a);
         s.numCornerVertices = 2;
         s.numCapVertices = 4;
       }},
      {"taper and fade", [&](LineStyle& s) {
         s.SetWidth(1.f, 0.1f);
         s.SetColors(a, b);
         s.numCornerVertices = 4;
         s.numCapVertices = 3;
       }},
      {"three corner points, tiled", [&](LineStyle& s) {
         s.numCornerVertices = 3;
         s.textureMode = LineTextureMode::Tile;
         s.colorGradient = Gradient({{a, 0.f}, {b, 0.3f}, {a, 0.9f}}, {{0.5f, 0.1f}, {1.f, 0.6f}});
       }},
      {"loop", [&](LineStyle& s) {
         s.loop = true;
         s.numCornerVertices = 2;
         s.numCapVertices = 4;
         s.textureMode = LineTextureMode::DistributePerSegment;
       }},
      {"no width at one end, caps", [&](LineStyle& s) {
         s.SetWidth(0.f, 1.f);
         s.numCapVertices = 5;
         s.textureMode = LineTextureMode::RepeatPerSegment;
       }},
      {"more keys than the style holds in itself", [&](LineStyle& s) {
         s.widthCurve = AnimationCurve::Piecewise({{0.f, 0.2f}, {0.25f, 1.f}, {0.5f, 0.4f}, {1.f, 0.8f}});
         s.colorGradient = Gradient({{a, 0.f}, {b, 0.2f}, {a, 0.5f}, {b, 0.7f}, {a, 1.f}},
                                    {{0.f, 0.f}, {1.f, 0.1f}, {0.3f, 0.4f}, {0.9f, 0.6f}, {0.5f, 0.9f}, {1.f, 1.f}});
         s.numCornerVertices = 2;
       }},
      {"wrapped width curve", [&](LineStyle& s) {
         s.widthCurve = AnimationCurve{{0.2f, 1.f, 0.f, 1.f}, {0.7f, 0.3f, -1.f, 0.f}};
         s.widthCurve.postWrapMode = CurveWrap::PingPong;
         s.numCornerVertices = 1;
       }},
  };
  const std::vector<Vec3>* point_sets[] = {&zigzag, &spiral, &repeats, &reverses, &one};
  Engine::Reset();
  GameObject* cam_go = GameObject::Create("Camera");
  cam_go->transform()->setPosition({0, 0, -10});
  auto* cam = cam_go->AddComponent<Camera>();
  cam->orthographicSize = 10;
  auto* line = GameObject::Create("Line")->AddComponent<LineRenderer>();
  auto* trail = GameObject::Create("Trail")->AddComponent<TrailRenderer>();
  trail->emitting = false;
  trail->time = 1e6f;
  DrawRecorder rec;
  for (const Case& c : cases) {
    for (std::size_t set = 0; set < std::size(point_sets); ++set) {
      SCOPED_TRACE(std::string(c.what) + ", points " + std::to_string(set));
      const std::vector<Vec3>& pts = *point_sets[set];
      LineStyle style;
      c.style(style);
      LineGeometry want;
      BuildLineGeometry(pts, style, want);
      auto expect_same = [&](std::span<const BatchVertex> v, std::span<const std::uint32_t> idx) {
        ASSERT_EQ(v.size(), want.vertices.size());
        ASSERT_TRUE(std::equal(idx.begin(), idx.end(), want.indices.begin(), want.indices.end()));
        for (std::size_t i = 0; i < v.size(); ++i) {
          const LineVertex& w = want.vertices[i];
          const Color32 packed = Color32::FromColor(w.color);
          ASSERT_TRUE(v[i].x == w.position.x && v[i].y == w.position.y && v[i].z == w.position.z) << i;
          ASSERT_TRUE(v[i].u == w.uv.x && v[i].v == w.uv.y) << i;
          ASSERT_TRUE(v[i].color.r == packed.r && v[i].color.g == packed.g && v[i].color.b == packed.b &&
                      v[i].color.a == packed.a)
              << i;
        }
      };
      std::vector<BatchVertex> v;
      std::vector<std::uint32_t> idx;
      BuildLineBatch(pts, style, v, idx);
      expect_same(v, idx);

      line->style = style;
      line->SetPositions(pts);
      // The trail draws its points newest first: give it them backwards.
      std::vector<Vec3> backwards(pts.rbegin(), pts.rend());
      trail->SetPositions(backwards);
      trail->style = style;
      trail->setEnabled(false);
      rec.RecordCamera(*cam);
      expect_same(rec.Vertices(), rec.Indices());
      // Changed at every case, the line is built straight into the frame; standing still, it is
      // drawn from the ribbon it keeps.
      rec.RecordCamera(*cam);
      expect_same(rec.Vertices(), rec.Indices());
      line->setEnabled(false);
      trail->setEnabled(true);
      rec.RecordCamera(*cam);
      LineStyle open = style;
      open.loop = false;
      BuildLineGeometry(pts, open, want);
      expect_same(rec.Vertices(), rec.Indices());
      line->setEnabled(true);
    }
  }
  Engine::Reset();
}

TEST(TrailPath, DropsPointsByDistance) {
  TrailPath trail;
  trail.minVertexDistance = 0.1f;
  trail.time = 10.f;
  for (int i = 0; i <= 10; ++i) trail.Follow({0.06f * i, 0, 0}, 0.1f * i);
  // Every other step has moved far enough from the last point: 0, 0.12, ..., 0.6.
  ASSERT_EQ(trail.PositionCount(), 6);
  EXPECT_NEAR(trail.GetPosition(5).x, 0.6f, 1e-5);
  // Standing still adds nothing.
  for (int i = 0; i < 5; ++i) trail.Follow({0.6f, 0, 0}, 1.1f + i * 0.1f);
  EXPECT_EQ(trail.PositionCount(), 6);
}

TEST(TrailPath, PointsExpireAfterTheTrailTime) {
  TrailPath trail;
  trail.time = 0.5f;
  trail.minVertexDistance = 0.f;
  for (int i = 0; i < 20; ++i) trail.Follow({static_cast<float>(i), 0, 0}, 0.1f * i);
  // Points younger than 0.5 s at t = 1.9: stamped 1.4 .. 1.9 (float steps allow one either way).
  EXPECT_GE(trail.PositionCount(), 5);
  EXPECT_LE(trail.PositionCount(), 6);
  EXPECT_EQ(trail.GetPosition(trail.PositionCount() - 1).x, 19.f);
  trail.emitting = false;
  trail.Follow({30, 0, 0}, 2.0f);
  EXPECT_EQ(trail.GetPosition(trail.PositionCount() - 1).x, 19.f);  // no new point
  trail.Follow({30, 0, 0}, 2.5f);
  EXPECT_EQ(trail.PositionCount(), 0);
  LineGeometry g;
  trail.Build(g);
  EXPECT_TRUE(g.vertices.empty());
}

TEST(TrailPath, ReadWriteClearAndDrawHeadFirst) {
  TrailPath trail;
  trail.time = 100.f;
  trail.Follow({0, 0, 0}, 1.f);
  const Vec3 pts[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  trail.SetPositions(pts);
  ASSERT_EQ(trail.PositionCount(), 3);
  EXPECT_TRUE(trail.SetPosition(2, {3, 0, 0}));
  EXPECT_FALSE(trail.SetPosition(3, {3, 0, 0}));
  trail.AddPosition({4, 0, 0});
  Vec3 out[2];
  EXPECT_EQ(trail.GetPositions(out), 2);
  EXPECT_EQ(out[1], Vec3(1, 0, 0));

  // The head (the object, at x = 6) is t = 0 of the width curve: full width there, none at the tail.
  trail.style.SetWidth(1.f, 0.f);
  trail.Follow({6, 0, 0}, 2.f);
  LineGeometry g;
  trail.Build(g);
  ASSERT_EQ(g.vertices.size(), 2u * 5);  // the head coincides with the newest point
  EXPECT_NEAR(g.vertices[0].position.x, 6.f, 1e-5);
  EXPECT_NEAR(g.vertices[0].position.y, -0.5f, 1e-5);  // running towards -x, left is -y
  EXPECT_NEAR(g.vertices.back().position.x, 0.f, 1e-5);
  EXPECT_NEAR(g.vertices.back().position.y, 0.f, 1e-5);

  trail.Clear();
  EXPECT_EQ(trail.PositionCount(), 0);
}

}  // namespace
}  // namespace orv

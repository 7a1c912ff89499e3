// The Dyson scene's shape kit, its ring drawing and its camera, as plain logic.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/events/dyson/scene/dyson_mesh_kit.h"
#include "game/events/dyson/scene/dyson_ring_model.h"
#include "game/events/dyson/scene/dyson_view.h"

namespace orv::events {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

TEST(DysonMeshKit, ColoursGlowTextureAndShapes) {
  // Half-way bytes round to the even neighbour.
  EXPECT_EQ(DysonColor8({127.5f / 255, 126.5f / 255, -1, 2}), (Color32{128, 126, 0, 255}));

  const std::vector<Color32> t = DysonMeshKit::GlowTexels();
  ASSERT_EQ(t.size(), 64u * 32u);
  const auto at = [&](int x, int y) { return t[static_cast<std::size_t>(y * 64 + x)]; };
  EXPECT_EQ(at(31, 16).a, 255);                       // the core, mid-tile
  EXPECT_EQ(at(32, 16).a, 255);
  EXPECT_LT(at(31, 0).a, 128);                        // the core's break at each end of the tile
  EXPECT_GT(at(31, 0).a, 107);                        // ... never below 42 %
  EXPECT_EQ(at(31, 0).a, at(32, 31).a);               // mirrored across and along
  EXPECT_EQ(at(29, 0).a, 177);                        // the halo does not break
  EXPECT_EQ(at(0, 5).a, 0);
  EXPECT_EQ(at(63, 5).a, 0);
  EXPECT_EQ(at(10, 3).r, 255);

  DysonMeshKit kit;
  kit.SetColumns(100);
  kit.AddCircle(10, Color::white());
  EXPECT_EQ(kit.VertexCount(), 2 * 360);  // at least 360 segments
  kit.Reset();
  kit.SetColumns(800);
  kit.AddCircle(10, Color::white());
  EXPECT_EQ(kit.VertexCount(), 2 * 800);  // one per column above that
  EXPECT_EQ(kit.tris().size(), 800u * 6);
  kit.Reset();
  kit.SetColumns(1'000'000);
  kit.AddCircle(10, Color::white());
  EXPECT_EQ(kit.VertexCount(), 2 * DysonMeshKit::kMaxCircleSegments);  // a ring out of play stays drawable

  kit.Reset();
  kit.AddBlob({0, 0, 0}, 1, 1, 0, Color32{10, 20, 30, 255}, 6);
  kit.AddBlob({0, 0, 0}, 1, 1, 0, Color32{10, 20, 30, 2}, 6);
  EXPECT_EQ(kit.colors()[1].a, 85);
  EXPECT_EQ(kit.colors()[8].a, 0);

  // Column 0 at 12 o'clock, columns clockwise.
  kit.SetColumns(4);
  EXPECT_FLOAT_EQ(kit.AngleOfColumn(0), kPi / 2);
  EXPECT_NEAR(kit.AngleOfColumn(1), 0, 1e-6);
}

TEST(DysonMeshKit, TheNextKitStartsEmptyOnTheListsTheLastOneGrew) {
  std::size_t grown = 0;
  {
    DysonMeshKit kit;
    kit.SetColumns(16384);
    kit.AddCircle(10, Color::white());
    kit.AddCircle(12, Color::white());
    kit.points().assign(8, Vec3{1, 0, 0});
    kit.along().assign(9, 0.5f);
    kit.AddGlowLoop(0, Color::white());  // leaves a uv stream behind, never applied
    grown = kit.verts().capacity();
    ASSERT_GT(grown, 8192u * 4);
  }
  DysonMeshKit next;
  EXPECT_GE(next.verts().capacity(), grown);
  EXPECT_EQ(next.VertexCount(), 0);
  EXPECT_TRUE(next.colors().empty());
  EXPECT_TRUE(next.tris().empty());
  EXPECT_TRUE(next.uvs().empty());  // a stale uv stream would be applied to the next mesh
  EXPECT_TRUE(next.points().empty());
  EXPECT_TRUE(next.along().empty());
  // Two kits alive at once each have lists of their own.
  DysonMeshKit other;
  other.AddQuad({0, 0, 0}, 1, Color32{1, 2, 3, 4});
  EXPECT_EQ(next.VertexCount(), 0);
  EXPECT_EQ(other.VertexCount(), 4);
}

// Warmed lists are what the next kit draws on; a warm asks no more than it was given room for
// and never shrinks what is kept.
TEST(DysonMeshKit, TheNextKitDrawsOnTheListsAWarmGrew) {
  { DysonMeshKit drop; }  // whatever an earlier kit left is now kept
  DysonMeshKit::Warm(40000, 60000);
  {
    DysonMeshKit kit;
    EXPECT_GE(kit.verts().capacity(), 40000u);
    EXPECT_GE(kit.colors().capacity(), 40000u);
    EXPECT_GE(kit.tris().capacity(), 60000u);
    EXPECT_EQ(kit.VertexCount(), 0);
    EXPECT_TRUE(kit.tris().empty());
    const Vec3* before = kit.verts().data();
    kit.SetColumns(16384);
    kit.AddCircle(10, Color::white());  // 32,768 vertices: no new list
    EXPECT_EQ(kit.verts().data(), before);
  }
  DysonMeshKit::Warm(10, 10);
  // What earlier kits of the process left is kept whatever its size; a warm adds at most its cap.
  std::size_t kept = 0;
  {
    DysonMeshKit k;
    kept = k.verts().capacity();
  }
  DysonMeshKit::Warm(std::size_t{1} << 40, std::size_t{1} << 40);  // a ring far beyond play
  DysonMeshKit kit;
  EXPECT_GE(kit.verts().capacity(), 40000u);
  EXPECT_LE(kit.verts().capacity(), std::max(kept, DysonMeshKit::kMaxWarmVertices));
}

TEST(DysonMeshKit, MitresStayFiniteAndCapped) {
  struct Case {
    const char* what;
    Vec3 prev, p, next;
    float length;
  };
  const Case cases[] = {
      {"straight", {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, 1},
      {"right angle", {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, std::sqrt(2.0f)},
      {"turning back", {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, 0},  // no joint direction: no offset
      {"coincident points", {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, 1 / 0.35f},  // one side alone, capped
      {"a hairpin", {0, 0, 0}, {1, 0, 0}, {0, 0.01f, 0}, 1 / 0.35f},
  };
  for (const Case& c : cases) {
    const Vec3 m = DysonMeshKit::Miter(c.prev, c.p, c.next);
    ASSERT_TRUE(std::isfinite(m.x) && std::isfinite(m.y)) << c.what;
    EXPECT_NEAR(std::sqrt(m.x * m.x + m.y * m.y), c.length, 1e-3) << c.what;
  }
  // Counter-clockwise travel: the normal points left, into the loop.
  EXPECT_NEAR(DysonMeshKit::Miter({0, 0, 0}, {1, 0, 0}, {2, 0, 0}).y, 1, 1e-6);
}

TEST(DysonMeshKit, LargeMeshesUseWideIndices) {
  DysonMeshKit kit;
  kit.SetColumns(100);
  for (int i = 0; i < 17'000; ++i) kit.AddSector(0, 1, 10, 11, Color::white(), Color::white());
  Mesh mesh;
  kit.Apply(mesh);
  EXPECT_EQ(mesh.GetIndexFormat(), IndexFormat::UInt32);
  EXPECT_EQ(mesh.VertexCount(), 68'000);
  EXPECT_EQ(mesh.Indices().size(), 17'000u * 6);
  kit.Reset();
  kit.AddSector(0, 1, 10, 11, Color::white(), Color::white());
  kit.Apply(mesh);
  EXPECT_EQ(mesh.GetIndexFormat(), IndexFormat::UInt16);
}

// A bucket written by hand.
struct FakeRing final : DysonRingSource {
  DysonRingLayout layout{2, 3, 0};
  std::int32_t height = 1;
  std::vector<DysonMemberView> others;
  DysonMemberView own;
  DysonRingLayout Layout() const override { return layout; }
  std::int32_t Height() const override { return height; }
  std::int32_t CurrentPlanet() const override { return 1; }
  float EnergyLeft01() const override { return 1; }
  std::span<const DysonMemberView> Others() const override { return others; }
  DysonMemberView Own() const override { return own; }
  std::int64_t ClaimROf(std::int32_t seat) const override {
    if (seat == own.seat) return own.claim_r;
    for (const auto& m : others)
      if (m.seat == seat) return m.claim_r;
    return 0;
  }
  std::optional<DysonStarLook> Star(std::int32_t) const override { return std::nullopt; }
  std::uint64_t Revision() const override { return 1; }
};

struct Drawn {
  DysonRingModel model;
  DysonMeshKit kit;
  DysonSceneLook look;
  void Draw(const FakeRing& ring) {
    model.SetFrame(DysonRingFrame::Make(ring.layout, ring.height, look.suction_gap, look.background));
    kit.SetColumns(model.Frame().columns);
    model.Rebuild(ring, look);
    model.DrawRing(kit, ring, look, 1);
    model.DrawOutlines(kit, look);
  }
};

// V sits on a half integer at every corner that turns and on an integer where the side runs on.
void ExpectBreaksOnSeamsOnly(const std::vector<float>& along, const std::vector<bool>& turns) {
  ASSERT_EQ(along.size(), turns.size() + 1);
  for (std::size_t i = 0; i < turns.size(); ++i) {
    const float frac = along[i] - std::floor(along[i]);
    EXPECT_NEAR(frac, turns[i] ? 0.5f : 0.0f, 1e-6) << i;
  }
}

TEST(DysonRingModel, OutlinesBreakOnSeamsAndNeverOnCorners) {
  {  // One cell: four corners, all turning, no break anywhere.
    FakeRing ring;
    ring.own = {"me-1", "Me", 0, 1, 0, 0, 10};
    Drawn d;
    d.Draw(ring);
    ASSERT_EQ(d.model.LoopAlongs().size(), 1u);
    EXPECT_EQ(d.model.LoopAlongs()[0], (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f, 0.5f}));
  }
  {  // A run of three along the row: eight corners, the four inner ones straight.
    FakeRing ring;
    ring.own = {"me-1", "Me", 0, 3, 0, 0, 10};
    Drawn d;
    d.Draw(ring);
    ASSERT_EQ(d.model.LoopAlongs().size(), 1u);
    const std::vector<float>& v = d.model.LoopAlongs()[0];
    ASSERT_EQ(v.size(), 9u);
    int straight = 0;
    for (std::size_t i = 0; i + 1 < v.size(); ++i) straight += (v[i] - std::floor(v[i])) < 0.25f;
    EXPECT_EQ(straight, 4);
    // Along a long side V runs 0.5, 1, 2, 2.5: the breaks fall on its two inner seams.
    EXPECT_FLOAT_EQ(v.back() - v.front(), 4);
  }
  {  // Both seats fill all their columns: a ring row split in two regions, two loops, no join.
    FakeRing ring;
    ring.own = {"", "Me", 0, 3, 0, 0, 10};
    ring.others = {{"u1", "Other", 1, 3, 0, 0, 5}};
    Drawn d;
    d.Draw(ring);
    EXPECT_EQ(d.model.LoopAlongs().size(), 2u);
    for (const auto& v : d.model.LoopAlongs()) {
      std::vector<bool> turns;
      for (std::size_t i = 0; i + 1 < v.size(); ++i) turns.push_back(v[i] - std::floor(v[i]) > 0.25f);
      ExpectBreaksOnSeamsOnly(v, turns);
    }
  }
}

TEST(DysonRingModel, ARingOutOfPlayIsHeldToWhatCanBeDrawn) {
  FakeRing ring;
  ring.layout = {2, 500'000, 0};
  ring.height = 1'000'000;
  ring.own = {"me", "Me", 0, std::int64_t{1} << 40, 1 << 30, 1 << 30, 1e300};
  ring.others = {{"u1", "A", 1, -5, -3, -3, std::nan("")}};
  Drawn d;
  d.Draw(ring);
  EXPECT_EQ(d.model.Frame().height, DysonRingFrame::kMaxRows);
  ASSERT_EQ(d.model.Members().size(), 2u);
  EXPECT_EQ(d.model.Members()[0].cell_count, 0);
  EXPECT_EQ(d.model.Members()[0].rate, 0);
  EXPECT_EQ(d.model.OwnerAt(0, 0), -1);  // no grid for a ring this large
  EXPECT_LE(d.model.Cells().size(), static_cast<std::size_t>(DysonRing::kMaxHomeCells));
  d.model.DrawBeams(d.kit, d.look, 1, 0, 1, 2);
  for (const Vec3& v : d.kit.verts()) ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
}

TEST(DysonRingModel, MembersCellsOwnersAndLabels) {
  FakeRing ring;
  ring.layout = {4, 6, 2};
  ring.height = 4;
  ring.own = {"", "", 1, 30, 0, 3, 12.5};
  ring.others = {{"u0", "<b>Zed</b>", 0, 26, 0, 5, 3},  // its right claim shares gap 0 with the player's left
                 {"u2", "Ana", 2, 1000, 0, 0, 0},        // more cells than it can hold
                 {"u9", "Lost", -1, 5, 0, 0, 1},          // no seat: not drawn
                 {"u8", "Far", 9, 5, 0, 0, 1}};           // beyond the bucket: not drawn
  Drawn d;
  d.look.other_cells.clear();
  d.Draw(ring);
  const auto& m = d.model.Members();
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0].seat, 0);
  EXPECT_EQ(m[1].seat, 2);
  EXPECT_TRUE(m[2].mine);  // the player last, over everyone
  EXPECT_EQ(m[1].cell_count, 24);  // held to its capacity
  EXPECT_EQ(m[2].cell_count, 27);
  EXPECT_EQ(m[0].color, (Color{1, 0.4f, 0.4f, 1}));  // no palette of others: one fallback colour
  EXPECT_EQ(m[2].color, d.look.my_cell);
  // Seat 0's two gap cells of gap 0 sit in column 6; the player's left claim is empty, so the
  // right claim of seat 0 owns rows 0 and 1 there.
  EXPECT_EQ(d.model.OwnerAt(6, 0), 0);
  EXPECT_EQ(d.model.OwnerAt(6, 1), 0);
  EXPECT_EQ(d.model.OwnerAt(10, 0), 2);  // the player's home (seat 1 from column 8, middle 10)
  EXPECT_EQ(d.model.OwnerAt(14, 0), 2);  // its right claim, gap 1
  EXPECT_EQ(d.model.OwnerAt(16, 0), 1);  // the next seat's home
  EXPECT_EQ(d.model.OwnerAt(6, 3), -1);
  EXPECT_TRUE(d.model.ColumnBuilt(6));
  EXPECT_FALSE(d.model.ColumnBuilt(7));
  const auto& labels = d.model.Labels();
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[0].name, "<b>Zed</b>");  // drawn as plain text by the label
  EXPECT_EQ(labels[2].key, "me");           // the player without a uid
  EXPECT_TRUE(labels[2].mine);
  EXPECT_EQ(labels[0].color, (Color{1, 0.61f, 0.61f, 1}));  // 35 % towards white
}

TEST(DysonRingModel, EmptySlotsOnlyInTheOwnSeatAndTurretsForEveryMember) {
  FakeRing ring;
  ring.layout = {3, 2, 1};
  ring.height = 2;
  ring.others = {{"u0", "A", 0, 2, 0, 0, 0}};
  Drawn d;
  d.Draw(ring);  // no seat for the player: no slots
  const int circles = 2 * 2 * 360;
  const auto ring_verts = [&] {
    d.model.DrawRing(d.kit, ring, d.look, 1);
    return d.kit.VertexCount();
  };
  EXPECT_EQ(ring_verts(), circles + 2 * 4 + 4);  // two cells and the one seam between them
  ring.own = {"me", "Me", 2, 0, 0, 0, 0};
  d.Draw(ring);
  EXPECT_EQ(ring_verts(), circles + 4 * 4 + 2 * 4 + 4);  // four empty slots of the player's home
  d.model.DrawTurrets(d.kit, d.look);
  EXPECT_EQ(d.kit.VertexCount(), 2 * (4 * 4 + 9));  // a turret also for a member at rate 0
  d.model.DrawBeams(d.kit, d.look, 0, 0, 1e9f, 0);
  EXPECT_EQ(d.kit.VertexCount(), 0);  // no one drains: no beams
}

// A bucket whose every seat holds its home and its right gap whole fills the ring: its drawing
// fits the full ring's size, which is not far above it.
TEST(DysonRingModel, AFullRingsDrawingFitsItsFullSize) {
  const struct {
    DysonRingLayout layout;
    std::int32_t height;
  } cases[] = {{{2, 3, 0}, 1}, {{4, 6, 2}, 4}, {{100, 6, 2}, 5}, {{100, 8, 3}, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout.bucket_size * c.layout.SectorColumns() * c.height);
    FakeRing ring;
    ring.layout = c.layout;
    ring.height = c.height;
    const std::int64_t gap = std::int64_t{c.layout.gap_columns} * c.height;
    const std::int64_t cells = std::int64_t{c.layout.home_columns} * c.height + gap;
    for (std::int32_t seat = 1; seat < c.layout.bucket_size; ++seat)
      ring.others.push_back({"u" + std::to_string(seat), "", seat, cells, 0, gap, 1});
    ring.own = {"me", "Me", 0, cells, 0, gap, 1};
    Drawn d;
    d.Draw(ring);
    d.model.DrawRing(d.kit, ring, d.look, 1);
    const auto drawn = static_cast<std::size_t>(d.kit.VertexCount());
    const DysonMeshSize full = DysonRingModel::FullRingSize(d.model.Frame());
    EXPECT_GE(full.vertices, drawn);
    EXPECT_GE(full.indices, d.kit.tris().size());
    EXPECT_LE(full.vertices, drawn + drawn / 4);
  }
}

TEST(DysonRingModel, BeamsBubblesAndTheirCulling) {
  FakeRing ring;
  ring.layout = {100, 6, 2};
  ring.height = 4;
  ring.others = {{"u1", "A", 1, 24, 0, 0, 50}, {"u50", "B", 50, 24, 0, 0, 50}};
  Drawn d;
  d.Draw(ring);
  const int beam = 4 + 4 + 9, bubbles = 6 * 7;
  const auto verts = [&](float zoom_t, float view, int per_beam) {
    d.look.bubbles_per_beam = per_beam;
    d.model.DrawBeams(d.kit, d.look, zoom_t, view, 20, 1.5f);
    return d.kit.VertexCount();
  };
  EXPECT_EQ(verts(0, 0, 6), beam + bubbles);      // zoomed in: the far one is skipped
  EXPECT_EQ(verts(0, 0, 0), beam);                // no bubbles asked for
  EXPECT_EQ(verts(0.4f, 0, 6), beam);             // past 0.35: no bubbles
  EXPECT_EQ(verts(0.6f, 0, 6), 2 * beam);         // past 0.5: every beam whatever its place
  // A tiny ring: the star is held at radius 4 and the beam's length at 0.5, bubbles still move.
  FakeRing tiny;
  tiny.layout = {2, 1, 0};
  tiny.others = {{"u0", "A", 0, 1, 0, 0, 5}};
  Drawn t;
  t.Draw(tiny);
  EXPECT_FLOAT_EQ(t.model.Frame().star_radius, 4);
  t.model.DrawBeams(t.kit, t.look, 0, 0, 100, 0.1f);
  const float y0 = t.kit.verts()[17].y;
  t.model.DrawBeams(t.kit, t.look, 0, 0, 100, 0.2f);
  EXPECT_NE(t.kit.verts()[17].y, y0);
  for (const Vec3& v : t.kit.verts()) ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
}

TEST(DysonView, ZoomLimitsFittedToTheScreen) {
  const DysonSceneLook look;
  DysonView v(&look);
  const float r0 = 800 / (2 * kPi);
  v.SetRing(800, 4, std::max(4.0f, r0 - 5), 10.5f);
  v.FitZoom(true, 360, 720);
  EXPECT_NEAR(v.min_zoom(), 16.97f, 0.01f);
  EXPECT_NEAR(v.default_zoom(), 35.64f, 0.01f);
  EXPECT_NEAR(v.max_zoom(), 311.25f, 0.02f);
  EXPECT_FLOAT_EQ(v.zoom(), v.default_zoom());
  EXPECT_FLOAT_EQ(v.ZoomT(), 0);
  // Turning the device: a resting camera moves to the new default, a zoomed one keeps its zoom.
  v.FitZoom(false, 720, 360);
  EXPECT_FLOAT_EQ(v.zoom(), v.default_zoom());
  v.set_zoom(200);
  v.FitZoom(false, 360, 720);
  EXPECT_FLOAT_EQ(v.zoom(), 200);
  v.set_zoom(v.max_zoom());
  v.Step({.screen_width = 360, .screen_height = 720}, 0);
  EXPECT_FLOAT_EQ(v.ZoomT(), 1);
  EXPECT_FLOAT_EQ(v.ViewSpan(), 2 * kPi);
  // A screen of no size and an aspect below 0.3 are held.
  v.FitZoom(true, 0, 1000);
  EXPECT_FLOAT_EQ(v.aspect(), 0.3f);
}

struct ViewRig {
  DysonSceneLook look;
  DysonView view{&look};
  std::vector<DysonTouch> touches;
  ViewRig() {
    view.SetRing(800, 4, 122.3f, 300.5f);
    view.SetViewColumn(300.5f);
    view.FitZoom(true, 360, 720);
  }
  void Step(float dt = 1.0f / 60, DysonInputFrame in = {}) {
    in.touches = touches;
    in.screen_width = 360;
    in.screen_height = 720;
    view.Step(in, dt);
    for (DysonTouch& t : touches) t.phase = TouchPhase::Moved;
  }
};

TEST(DysonView, EntryFollowHomeGlideAndPan) {
  ViewRig r;
  r.view.BeginEntry();
  const float entry = r.view.zoom();
  EXPECT_FLOAT_EQ(entry, r.view.default_zoom() * 1.5f);
  for (int i = 0; i < 45; ++i) r.Step();
  EXPECT_TRUE(r.view.entry_running());
  EXPECT_TRUE(r.view.is_home());  // the home button stays hidden meanwhile
  EXPECT_LT(r.view.zoom(), entry);
  for (int i = 0; i < 10; ++i) r.Step(0.5f);  // long frames count 1/30 s each
  EXPECT_TRUE(r.view.entry_running());
  for (int i = 0; i < 15; ++i) r.Step(0.5f);
  EXPECT_FALSE(r.view.entry_running());
  EXPECT_FLOAT_EQ(r.view.zoom(), r.view.default_zoom());

  // A drag pans by one column per world unit and wraps past the ring's end.
  r.view.SetHomeColumn(799.5f);
  r.view.SetViewColumn(799.5f);
  r.touches = {{3, {100, 100}, TouchPhase::Began, false}};
  r.Step();
  const float world_per_pixel = 2 * r.view.zoom() / 720;
  r.touches[0].position.x -= 1 / world_per_pixel;  // one unit to the left: one column on
  r.Step(0);
  EXPECT_NEAR(r.view.view_column(), 0.5f, 1e-3);
  EXPECT_FALSE(r.view.following_home());
  r.touches.clear();
  r.Step();
  EXPECT_NEAR(r.view.view_column(), 0.5f, 1e-3);  // left where the player put it

  // A minimap tap glides there and stays; home brings it back and follows again.
  r.view.LookAt(600);
  for (int i = 0; i < 240; ++i) r.Step();
  EXPECT_NEAR(r.view.view_column(), 600, 0.06f);
  EXPECT_LT(r.view.look_at(), 0);
  EXPECT_FALSE(r.view.is_home());
  r.view.GoHome();
  for (int i = 0; i < 240; ++i) r.Step();
  EXPECT_NEAR(r.view.view_column(), 799.5f, 0.05f);
  EXPECT_TRUE(r.view.is_home());
  EXPECT_TRUE(r.view.following_home());
}

TEST(DysonView, PinchWheelUiAndPopups) {
  {  // One finger on the UI and one off: the pinch zooms.
    ViewRig r;
    const float z = r.view.zoom();
    r.touches = {{0, {100, 300}, TouchPhase::Began, true}, {1, {200, 300}, TouchPhase::Began, false}};
    r.Step();
    r.touches[1].position.x = 300;  // fingers twice as far apart
    r.Step(0);
    EXPECT_NEAR(r.view.zoom(), std::max(z / 2, r.view.min_zoom()), 1e-3);
  }
  {  // Both on the UI: nothing.
    ViewRig r;
    const float z = r.view.zoom();
    r.touches = {{0, {100, 300}, TouchPhase::Began, true}, {1, {200, 300}, TouchPhase::Began, true}};
    r.Step();
    r.touches[1].position.x = 300;
    r.Step(0);
    EXPECT_FLOAT_EQ(r.view.zoom(), z);
  }
  {  // A finger put down under a popup never pans afterwards; nor does a press on the UI.
    ViewRig r;
    r.touches = {{0, {100, 300}, TouchPhase::Began, false}, {1, {150, 300}, TouchPhase::Began, false}};
    r.Step(0, {.popup_open = true});
    r.touches[1].position.x = 400;
    r.Step(0);
    EXPECT_FLOAT_EQ(r.view.view_column(), 300.5f);
    r.touches = {{2, {100, 300}, TouchPhase::Began, true}};
    r.Step(0);
    r.touches[0].position.x = 300;
    r.Step(0);
    EXPECT_FLOAT_EQ(r.view.view_column(), 300.5f);
  }
  {  // The wheel zooms out within the limits, and not over the UI.
    ViewRig r;
    const float z = r.view.zoom();
    r.Step(0, {.mouse_over_ui = true, .scroll_y = -3});
    EXPECT_FLOAT_EQ(r.view.zoom(), z);
    r.Step(1.0f / 60, {.scroll_y = -400});
    for (int i = 0; i < 30; ++i) r.Step();
    EXPECT_FLOAT_EQ(r.view.zoom(), r.view.max_zoom());  // a wheel turn at rest stays
    EXPECT_FALSE(r.view.following_home());
  }
}

}  // namespace
}  // namespace orv::events

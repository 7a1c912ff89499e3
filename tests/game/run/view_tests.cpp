// The planet renderer's window and colours, the run camera's zoom, shake and finale, and the
// generated look's polygon test, without drawing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <map>
#include <random>
#include <tuple>
#include <vector>

#include "driver_fixture.h"
#include "engine/render/camera.h"
#include "game/mining/planet_generator.h"
#include "game/run/views/planet_renderer.h"
#include "game/run/views/run_look.h"

namespace orv::test {
namespace {

class ViewTest : public DriverTest {
 protected:
  // A 128 grid of 12 world units (cells of 0.09375) with one solid cell, and a ship object.
  run::PlanetRenderer* MakePlanet(int window_half = 50) { return MakePlanetOf({{64, 64, 10}, {10, 10, 4}}, window_half); }
  // The same grid with a solid square of cells from `lo` to below `hi` on both axes instead.
  run::PlanetRenderer* MakeSquarePlanet(int lo, int hi, double hp, int window_half) {
    std::vector<std::tuple<int, int, double>> cells;
    for (int y = lo; y < hi; ++y)
      for (int x = lo; x < hi; ++x) cells.emplace_back(x, y, hp);
    return MakePlanetOf(cells, window_half);
  }
  run::PlanetRenderer* MakePlanetOf(const std::vector<std::tuple<int, int, double>>& cells, int window_half) {
    ship_go = GameObject::Create("Ship");
    auto* r = GameObject::Create("Planet")->AddComponent<run::PlanetRenderer>();
    r->Init(GridWith(128, cells), 6, window_half, Ref<Transform>(ship_go->transform()));
    return r;
  }
  void ShipAtCell(run::PlanetRenderer* r, int x, int y) {
    const Vec2 w = r->CellCenterToWorld(x, y);
    ship_go->transform()->setPosition({w.x, w.y, 0});
  }
  GameObject* ship_go = nullptr;
};

TEST_F(ViewTest, WindowFollowsTheShipClippedToTheGrid) {
  run::PlanetRenderer* r = MakePlanet();
  struct Case {
    int cx, cy;
    run::CellRect window;
  };
  for (const Case& c : {Case{10, 10, {0, 0, 61, 61}}, Case{120, 120, {70, 70, 58, 58}}, Case{64, 64, {14, 14, 101, 101}}}) {
    ShipAtCell(r, c.cx, c.cy);
    r->Refresh(0);
    EXPECT_EQ(r->ActiveWindow(), c.window) << c.cx;
    EXPECT_EQ(r->Grid()->DirtyClip, (run::CellRect{c.window.x - 1, c.window.y - 1, c.window.width + 2, c.window.height + 2}));
  }
  // Entirely outside the grid: the last window stays.
  ship_go->transform()->setPosition({100, 100, 0});
  r->Refresh(0);
  EXPECT_EQ(r->ActiveWindow(), (run::CellRect{14, 14, 101, 101}));
  EXPECT_EQ(r->WorldToCell({0, 0}).x, 64.0f);
  EXPECT_NEAR(r->CellCenterToWorld(0, 0).x, 0.09375f / 2 - 6, 1e-6f);
}

TEST_F(ViewTest, TheWindowAlsoCoversWhatTheViewCameraSees) {
  run::PlanetRenderer* r = MakePlanet(5);
  auto* cam_go = GameObject::Create("Camera");
  cam_go->transform()->setPosition({0, 0, -10});
  auto* cam = cam_go->AddComponent<Camera>();
  cam->SetAspect(1);
  r->ViewCamera = Ref<Camera>(cam);
  ShipAtCell(r, 64, 64);
  struct Case {
    float half_height;  // world units; cells are 0.09375
    bool enabled;
    run::CellRect window;
  };
  for (const Case& c : {
           // Inside the ship's window: the window as the ship alone gives it.
           Case{0.2f, true, {59, 59, 11, 11}},
           // Wider: the cells under the view and one more on each side.
           Case{1.5f, true, {47, 47, 35, 35}},
           // Wider than the planet: the whole grid.
           Case{20, true, {0, 0, 128, 128}},
           // A camera switched off is not followed.
           Case{20, false, {59, 59, 11, 11}},
       }) {
    cam->orthographicSize = c.half_height;
    cam->setEnabled(c.enabled);
    r->Refresh(0);
    EXPECT_EQ(r->ActiveWindow(), c.window) << c.half_height;
  }
}

TEST_F(ViewTest, TakesThePlanetsColoursFromTheContentAndKeepsItsOwnExoticLook) {
  run::PlanetRenderer* r = MakePlanet();
  const Color exotic = r->ExoticColor;
  run::PlanetConfig cfg;
  cfg.PlanetColor = {0.1f, 0.2f, 0.3f, 1};
  cfg.HitFlashColor = {0.9f, 0.8f, 0.7f, 1};
  cfg.ExplosiveColor = {0.5f, 0, 0, 1};
  cfg.EnergyHitFlash = {0, 0, 0.5f, 1};
  cfg.DamageFlashSeconds = 0.4f;
  cfg.DamageFlashStrength = 0.9f;
  r->TakeColors(cfg, 1, 1);  // no palettes: the content's plain colours
  EXPECT_EQ(r->PlanetColor, cfg.PlanetColor);
  EXPECT_EQ(r->HitFlashColor, cfg.HitFlashColor);
  EXPECT_EQ(r->ExplosiveColor, cfg.ExplosiveColor);
  EXPECT_EQ(r->EnergyHitFlash, cfg.EnergyHitFlash);
  EXPECT_EQ(r->DamageFlashSeconds, 0.4f);
  EXPECT_EQ(r->DamageFlashStrength, 0.9f);
  EXPECT_EQ(r->ExoticColor, exotic);
}

TEST_F(ViewTest, CellsFadeWithTheirHpAndFlashOnDamage) {
  run::PlanetRenderer* r = MakePlanet();
  r->PlanetColor = {0.2f, 0.4f, 0.6f, 1};
  r->HitFlashColor = {1, 1, 1, 1};
  ShipAtCell(r, 64, 64);
  r->Refresh(0);
  CellGridRenderer* in = r->InsideLayer();
  EXPECT_EQ(in->GetTile(64, 64), 1);
  EXPECT_EQ(r->InsideLayer()->GetColor32(64, 64), Color32::FromColor(r->PlanetColor));
  r->Grid()->StampPoint(64, 64, 5);  // half its HP
  r->Refresh(0);
  const Color half = r->CellColor(64, 64);
  EXPECT_NEAR(half.r, 0.6f, 1e-5f);
  EXPECT_EQ(r->FlashingCells(), 1u);
  // Flashing: toward the damaged colour, then back to the plain colour after DamageFlashSeconds.
  r->Refresh(0.05f);
  EXPECT_GT(in->GetColor32(64, 64).r, Color32::FromColor(half).r);
  for (int i = 0; i < 5; ++i) r->Refresh(0.05f);
  EXPECT_EQ(r->FlashingCells(), 0u);
  EXPECT_EQ(in->GetColor32(64, 64), Color32::FromColor(half));
  // Zero damage starts no flash; a broken cell loses both tiles.
  r->Grid()->StampPoint(64, 64, 0);
  EXPECT_EQ(r->FlashingCells(), 0u);
  r->Grid()->ForceDestroy(64, 64);
  r->Refresh(0);
  EXPECT_EQ(in->GetTile(64, 64), 0);
  EXPECT_EQ(r->StrokeLayer()->GetTile(64, 64), 0);
}

// Many cells flashing at once, hit again while lit, after their flash ended, broken while lit or
// left behind by the window, with frames of changing length: each frame the flashing cells and
// every colour in the window are those of one flash per cell, restarted by each hit, fading by
// the frame's share of DamageFlashSeconds and ending at zero, with the cell or the window.
TEST_F(ViewTest, EveryDamagedCellFlashesOnItsOwn) {
  run::PlanetRenderer* r = MakeSquarePlanet(40, 71, 1000.0, 10);
  r->PlanetColor = {0.2f, 0.4f, 0.6f, 1};
  r->HitFlashColor = {1, 1, 1, 1};
  r->DamageFlashSeconds = 0.2f;
  r->DamageFlashStrength = 0.8f;
  run::MiningGrid* g = r->Grid();
  ShipAtCell(r, 55, 55);
  r->Refresh(0);
  std::map<int, float> lit;  // what each cell's flash should be at
  std::mt19937 rng(17);
  std::uniform_int_distribution<int> near(42, 68);
  const float dts[] = {0.05f, 0.03f, 0.0f, 0.07f, 0.04f};
  auto close = [](Color32 a, Color32 b) {
    return std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.b - b.b) <= 1 && a.a == b.a;
  };
  for (int frame = 0; frame < 60; ++frame) {
    SCOPED_TRACE(frame);
    // A few cells hit over and over, others once; some hits land outside the window.
    for (int k = 0; k < 12; ++k) {
      const int x = k < 4 ? 50 + k : near(rng), y = k < 4 ? 50 : near(rng);
      if (!g->IsSolid(x, y)) continue;
      if (k < 4 && frame % (k + 2) != 0) continue;
      g->StampPoint(x, y, 1);
      lit[g->Index(x, y)] = 1.0f;
    }
    if (frame % 7 == 3) g->ForceDestroy(near(rng), near(rng));
    if (frame % 9 == 5 && !lit.empty()) {
      const int i = std::next(lit.begin(), static_cast<long>(rng() % lit.size()))->first;
      g->ForceDestroy(i % 128, i / 128);
    }
    if (frame == 25) ShipAtCell(r, 60, 50);
    if (frame == 45) ShipAtCell(r, 55, 55);
    const float dt = dts[frame % std::size(dts)];
    r->Refresh(dt);
    const run::CellRect w = r->ActiveWindow();
    for (auto it = lit.begin(); it != lit.end();) {
      const int x = it->first % 128, y = it->first / 128;
      it->second -= dt / 0.2f;
      if (!g->IsSolid(x, y) || !w.Contains(x, y) || it->second <= 0) it = lit.erase(it);
      else ++it;
    }
    ASSERT_EQ(r->FlashingCells(), lit.size());
    int wrong = 0;
    for (int y = w.y; y < w.y + w.height; ++y)
      for (int x = w.x; x < w.x + w.width; ++x) {
        if (!g->IsSolid(x, y)) continue;
        const Color base = r->CellColor(x, y);
        Color want = base;
        if (const auto f = lit.find(g->Index(x, y)); f != lit.end()) {
          const float t = std::clamp(f->second * 0.8f, 0.0f, 1.0f);
          want = {base.r + (1 - base.r) * t, base.g + (1 - base.g) * t, base.b + (1 - base.b) * t, 1};
        }
        if (!close(r->InsideLayer()->GetColor32(x, y), Color32::FromColor(want))) ++wrong;
      }
    ASSERT_EQ(wrong, 0);
  }
  ASSERT_FALSE(lit.empty());

  // A new grid, of the same size or another, starts with no flash, and its hits flash as before.
  for (const int size : {128, 64}) {
    SCOPED_TRACE(size);
    r->Init(GridWith(size, {{50, 50, 10}, {51, 50, 10}}), 6, 10, Ref<Transform>(ship_go->transform()));
    EXPECT_EQ(r->FlashingCells(), 0u);
    ShipAtCell(r, 50, 50);
    r->Refresh(0);
    r->Grid()->StampPoint(50, 50, 1);
    r->Grid()->StampPoint(51, 50, 1);
    r->Grid()->StampPoint(50, 50, 1);
    EXPECT_EQ(r->FlashingCells(), 2u);
    r->Refresh(0.1f);
    EXPECT_EQ(r->FlashingCells(), 2u);
    r->Refresh(0.1f);
    EXPECT_EQ(r->FlashingCells(), 0u);
    EXPECT_EQ(r->InsideLayer()->GetColor32(50, 50), Color32::FromColor(r->CellColor(50, 50)));
  }
}

// A new planet's first window draws every cell it holds as the planet stands, whatever happened
// before it (cells damaged and broken while the ship was away, every special kind, the run-start
// ramp, region colours that give each normal cell its own), and the cells changed after it are
// drawn as before. Without flashes every cell shows its colour at once.
TEST_F(ViewTest, TheFirstWindowShowsThePlanetAsItStands) {
  struct Case {
    bool flashes, regions, ramp;
  };
  for (const Case c : {Case{true, false, false}, Case{false, false, false}, Case{false, true, false},
                       Case{false, false, true}}) {
    SCOPED_TRACE(testing::Message() << "flashes " << c.flashes << ", regions " << c.regions << ", ramp " << c.ramp);
    std::vector<std::tuple<int, int, double>> cells;
    for (int y = 50; y < 80; ++y)
      for (int x = 50; x < 80; ++x)
        if ((x * 7 + y * 3) % 5 != 0) cells.emplace_back(x, y, 10.0);
    ship_go = GameObject::Create("Ship");
    auto* r = GameObject::Create("Planet")->AddComponent<run::PlanetRenderer>();
    r->Init(GridWith(128, cells), 6, 20, Ref<Transform>(ship_go->transform()));
    r->PlanetColor = {0.2f, 0.4f, 0.6f, 1};
    if (!c.flashes) r->DamageFlashSeconds = 0;
    run::MiningGrid* g = r->Grid();
    if (c.ramp) g->SetBreakRamp(0.25, 50);
    g->MutateKind(60, 61, BlockKind::Gold);
    g->MutateKind(61, 61, BlockKind::Explosive);
    g->MutateKind(62, 61, BlockKind::Energy);
    g->MutateKind(63, 61, BlockKind::Exotic);
    if (c.regions) {
      std::vector<Color> base(128 * 128), flash(128 * 128);
      for (std::size_t i = 0; i < base.size(); ++i) {
        base[i] = {static_cast<float>(i % 7) / 7, static_cast<float>(i % 11) / 11, 0.5f, 1};
        flash[i] = {1, static_cast<float>(i % 3) / 3, 0, 1};
      }
      r->SetRegionColors(std::move(base), std::move(flash));
      ASSERT_TRUE(r->HasRegionColors());
    }
    ShipAtCell(r, -400, -400);  // far off the grid: no window yet
    r->Refresh(0);
    ASSERT_FALSE(r->HasActiveWindow());
    g->StampPoint(64, 64, 5);
    g->ForceDestroy(66, 66);
    g->StampPoint(70, 52, 2);
    g->StampPoint(71, 52, 2);
    g->StampPoint(61, 61, 3);  // a damaged special cell among whole ones of its kind
    ShipAtCell(r, 64, 64);
    r->Refresh(0);
    ASSERT_TRUE(r->HasActiveWindow());
    EXPECT_EQ(r->FlashingCells() > 0, c.flashes);
    const auto expect_window = [&](const char* when) {
      const run::CellRect w = r->ActiveWindow();
      int wrong = 0;
      for (int y = w.y; y < w.y + w.height; ++y)
        for (int x = w.x; x < w.x + w.width; ++x) {
          const bool solid = g->IsSolid(x, y);
          const int tile = solid ? run::PlanetRenderer::kTileOfKind[static_cast<int>(g->KindAt(g->Index(x, y)))] : 0;
          if (r->InsideLayer()->GetTile(x, y) != tile || r->StrokeLayer()->GetTile(x, y) != (solid ? 1 : 0)) ++wrong;
          if (solid && r->FlashingCells() == 0 &&
              r->InsideLayer()->GetColor32(x, y) != Color32::FromColor(r->CellColor(x, y)))
            ++wrong;
          if (r->StrokeLayer()->GetColor32(x, y) != Color32{255, 255, 255, 255}) ++wrong;
        }
      EXPECT_EQ(wrong, 0) << when;
    };
    expect_window("first window");
    EXPECT_EQ(r->InsideLayer()->GetTile(60, 61), run::PlanetRenderer::kTileOfKind[static_cast<int>(BlockKind::Gold)]);
    EXPECT_EQ(r->InsideLayer()->GetTile(66, 66), 0);
    // Changed after the first window: drawn at the next refresh.
    g->ForceDestroy(64, 64);
    g->StampPoint(58, 58, 9);
    for (int i = 0; i < 10; ++i) r->Refresh(0.05f);
    EXPECT_EQ(r->InsideLayer()->GetTile(64, 64), 0);
    expect_window("after later changes");
  }
}

TEST_F(ViewTest, CellsBrokenOutsideTheWindowShowAsTheyAreWhenItArrives) {
  run::PlanetRenderer* r = MakePlanet(5);
  ShipAtCell(r, 64, 64);
  r->Refresh(0);
  r->Grid()->ForceDestroy(10, 10);  // far outside: not even recorded
  EXPECT_TRUE(r->Grid()->DirtyRect().Empty());
  ShipAtCell(r, 10, 10);
  r->Refresh(0);
  EXPECT_EQ(r->InsideLayer()->GetTile(10, 10), 0);
}

// A window that moves a few cells draws the cells entering it on each side (a full row, the spans
// left or right of the old window) as they are now, broken ones included.
TEST_F(ViewTest, AWindowThatMovesDrawsTheCellsEnteringItOnEverySide) {
  run::PlanetRenderer* r = MakeSquarePlanet(40, 90, 10.0, 5);
  auto* in = r->InsideLayer();
  ShipAtCell(r, 64, 64);
  r->Refresh(0);
  ASSERT_EQ(r->ActiveWindow(), (run::CellRect{59, 59, 11, 11}));
  // Outside the window and its dirty margin: not recorded while away.
  r->Grid()->ForceDestroy(72, 64);
  r->Grid()->ForceDestroy(64, 56);
  ShipAtCell(r, 67, 61);
  r->Refresh(0);
  ASSERT_EQ(r->ActiveWindow(), (run::CellRect{62, 56, 11, 11}));
  struct Probe {
    int x, y, tile;
  };
  for (const Probe& p : {Probe{72, 64, 0}, Probe{72, 63, 1}, Probe{70, 60, 1}, Probe{64, 56, 0}, Probe{64, 57, 1},
                         Probe{62, 56, 1}})
    EXPECT_EQ(in->GetTile(p.x, p.y), p.tile) << p.x << "," << p.y;
  r->Grid()->ForceDestroy(56, 62);
  ShipAtCell(r, 61, 61);
  r->Refresh(0);
  ASSERT_EQ(r->ActiveWindow(), (run::CellRect{56, 56, 11, 11}));
  for (const Probe& p : {Probe{56, 62, 0}, Probe{57, 62, 1}, Probe{61, 66, 1}, Probe{56, 56, 1}})
    EXPECT_EQ(in->GetTile(p.x, p.y), p.tile) << p.x << "," << p.y;
}

TEST_F(ViewTest, RegionColoursOfTheWrongLengthAreDropped) {
  run::PlanetRenderer* r = MakePlanet();
  r->SetRegionColors(std::vector<Color>(10, Color::white()), std::vector<Color>(10, Color::white()));
  EXPECT_FALSE(r->HasRegionColors());
  EXPECT_TRUE(Logged("Region colour arrays don't match the grid"));
  r->SetRegionColors(std::vector<Color>(128 * 128, Color{0, 1, 0, 1}), std::vector<Color>(128 * 128, Color::white()));
  EXPECT_TRUE(r->HasRegionColors());
  EXPECT_EQ(r->CellColor(64, 64).g, 1.0f);
}

// A grid owned elsewhere (the asteroid field's) is drawn like an owned one, stays with its owner
// when the renderer goes or moves to another grid, and a detach clears the drawn cells.
TEST_F(ViewTest, DrawsAGridItDoesNotOwn) {
  auto grid = GridWith(32, {{16, 16, 10}, {3, 3, 4}});
  ship_go = GameObject::Create("Ship");
  auto* go = GameObject::Create("Field");
  auto* r = go->AddComponent<run::PlanetRenderer>();
  r->Attach(grid.get(), 16, 32, Ref<Transform>(ship_go->transform()));
  ASSERT_EQ(r->Grid(), grid.get());
  EXPECT_FLOAT_EQ(r->CellSize(), 1.0f);
  r->Refresh(0);
  EXPECT_EQ(r->ActiveWindow(), (run::CellRect{0, 0, 32, 32}));
  EXPECT_EQ(r->InsideLayer()->GetTile(16, 16), 1);
  grid->StampPoint(16, 16, 5);
  r->Refresh(0);
  EXPECT_EQ(r->FlashingCells(), 1u);
  grid->ForceDestroy(3, 3);
  r->Refresh(0);
  EXPECT_EQ(r->InsideLayer()->GetTile(3, 3), 0);

  // Rebinding to another borrowed grid leaves the first one whole and unheard.
  auto other = GridWith(16, {{8, 8, 10}});
  r->Attach(other.get(), 8, 16, Ref<Transform>(ship_go->transform()));
  grid->StampPoint(16, 16, 1);
  EXPECT_EQ(r->FlashingCells(), 0u);
  EXPECT_EQ(grid->Hp(grid->Index(16, 16)), 4);
  r->Refresh(0);
  EXPECT_EQ(r->InsideLayer()->GetTile(8, 8), 1);

  // Detached: no layers and no grid; the owner's grid outlives the renderer.
  r->Attach(nullptr, 8, 16, Ref<Transform>(ship_go->transform()));
  EXPECT_EQ(r->Grid(), nullptr);
  EXPECT_EQ(r->InsideLayer(), nullptr);
  r->Refresh(0);
  Destroy(go);
  EXPECT_EQ(other->Hp(other->Index(8, 8)), 10);
}

class CameraTest : public ViewTest {
 protected:
  run::CameraFollow* MakeFollow(run::ShipView** ship_out) {
    Camera* cam = Camera::Main();
    auto* ship = GameObject::Create("Ship")->AddComponent<run::ShipView>();
    auto* f = cam->gameObject()->AddComponent<run::CameraFollow>();
    f->Init(cam, Ref<Transform>(ship->transform()), 1.5f, 1.5f, 6, Ref<run::ShipView>(ship));
    *ship_out = ship;
    return f;
  }
};

TEST_F(CameraTest, InitJumpsOnceThenKeepsZoomAndPosition) {
  run::ShipView* ship = nullptr;
  run::CameraFollow* f = MakeFollow(&ship);
  Camera* cam = Camera::Main();
  EXPECT_NEAR(cam->orthographicSize, 4.0f, 1e-5f);
  EXPECT_NEAR(cam->transform()->position().y, 1.5f, 1e-5f);
  ship->SetState({3, 0}, {0, 1});
  f->Step(0.5f);
  const float x_before = cam->transform()->position().x;
  f->Init(cam, Ref<Transform>(ship->transform()), 1.5f, 1.5f, 6, Ref<run::ShipView>(ship));
  EXPECT_EQ(cam->transform()->position().x, x_before);
}

TEST_F(CameraTest, ShakeDecaysAndCapsAtOne) {
  run::ShipView* ship = nullptr;
  run::CameraFollow* f = MakeFollow(&ship);
  run::CameraFollow::Shake(0.35f);
  run::CameraFollow::Shake(0.35f);
  run::CameraFollow::Shake(0.35f);
  EXPECT_EQ(f->Trauma(), 1.0f);
  f->Step(0.25f);
  EXPECT_NEAR(f->Trauma(), 0.5f, 1e-5f);
  run::CameraFollow::Shake(-1);
  EXPECT_NEAR(f->Trauma(), 0.5f, 1e-5f);
  // A paused game neither follows nor decays.
  run::PlayerShip::GamePaused = [] { return true; };
  f->Step(1);
  run::PlayerShip::GamePaused = nullptr;
  EXPECT_NEAR(f->Trauma(), 0.5f, 1e-5f);
  f->gameObject()->SetActive(false);
  Destroy(f);
  Frames(1);
  EXPECT_EQ(run::CameraFollow::Active, nullptr);
  run::CameraFollow::Shake(0.5f);  // nothing to shake
}

// A weapon busy with a live action that needs a reach of `radius` in view.
class WideWeapon : public run::ShipWeapon {
 public:
  explicit WideWeapon(float radius) : radius_(radius) {}
  void Tick(float, run::PlayerShip&, const run::PlanetFrame&, CreditEconomy*) override {}
  bool HasLiveAction() const override { return true; }
  float DesiredFramingRadius() const override { return radius_; }

 private:
  float radius_;
};

TEST_F(CameraTest, ZoomFramesTheWeaponsReachWithinItsLimits) {
  struct Case {
    float radius, zoom;
  };
  for (const Case& c : {Case{5, 6 / (5 + 0.75f + 1.5f)}, Case{20, 0.5f}, Case{0.1f, 0.9f}}) {
    run::ShipView* ship = nullptr;
    run::CameraFollow* f = MakeFollow(&ship);
    ship->Logic().AddAttack(std::make_shared<WideWeapon>(c.radius));
    EXPECT_TRUE(f->CombatEngaged());
    for (int i = 0; i < 600; ++i) f->Step(1.0f / 60);
    EXPECT_NEAR(f->Zoom(), c.zoom, 0.01f) << c.radius;
    Engine::Reset();
    MakeCamera();
  }
}

TEST_F(CameraTest, FinaleHoldsTheZoomWhileTheShipCruises) {
  run::ShipView* ship = nullptr;
  run::CameraFollow* f = MakeFollow(&ship);
  run::PlanetRenderer* r = MakePlanet();
  ship->Logic().Init(&r->Frame(), nullptr, nullptr);
  ship->Logic().BeginDepartureCruise({1, 0});
  f->BeginFinale();
  for (int i = 0; i < 60; ++i) f->Step(1.0f / 60);
  EXPECT_NEAR(f->Zoom(), 1.5f, 1e-4f);
  EXPECT_TRUE(f->Holding());
}

// The kept crossings must answer as the walk over the edges does, to the bit, at every point a
// Render asks: on vertices, on the lines through them, on and off edges, far outside and NaN.
TEST(PolygonInsideTest, AnswersAsInPolygonEverywhere) {
  const std::vector<std::vector<Vec2>> polygons = {
      // the hull's dart: concave, with a vertex at the tip
      {{24, 62}, {31, 36}, {45, 14}, {44, 6}, {31, 12}, {28, 4}, {20, 4}, {17, 12}, {4, 6}, {3, 14}, {17, 36}},
      {{0, 0}, {10, 0}, {5, 8}},                    // a triangle with a horizontal edge
      {{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}},     // a notch whose vertex sits on an inner line
      {{0, 0}, {6, 6}, {0, 6}, {6, 0}},             // self-crossing (even-odd)
      {{1, 1}, {1, 1}, {1, 1}},                     // degenerate
      {},
  };
  for (std::size_t k = 0; k < polygons.size(); ++k) {
    const std::vector<Vec2>& poly = polygons[k];
    run::PolygonInside inside(poly);
    std::vector<Vec2> points;
    // A grid finer than a Render's samples, far past the shape, in two passes so lines are both
    // kept and asked again after others took their place.
    for (int pass = 0; pass < 2; ++pass)
      for (float y = -3.0f; y <= 66.0f; y += 0.37f)
        for (float x = -3.0f; x <= 48.0f; x += 0.53f) points.push_back({x, y});
    for (const Vec2 v : poly)
      for (const float d : {-1.6f, -0.125f, 0.0f, 0.125f, 1.6f}) {
        points.push_back({v.x + d, v.y});
        points.push_back({v.x, v.y + d});
      }
    for (std::size_t i = 0, j = poly.empty() ? 0 : poly.size() - 1; i < poly.size(); j = i++) {
      const Vec2 a = poly[i], b = poly[j];
      for (const float t : {0.25f, 0.5f, 0.75f}) points.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    points.push_back({nan, 5});
    points.push_back({5, nan});
    int disagree = 0;
    for (const Vec2 p : points)
      if (inside(p.x, p.y) != run::RunLook::InPolygon(poly, p.x, p.y)) ++disagree;
    EXPECT_EQ(disagree, 0) << "polygon " << k;
  }
}

}  // namespace
}  // namespace orv::test

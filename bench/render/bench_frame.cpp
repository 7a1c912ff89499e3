// Headless frames of the renderer. Every scene runs twice:
//   <scene>/record  the engine's own CPU per frame: the scene's per-frame changes plus the camera
//                   pass (gathering, culling, sorting, submission) recorded into a DrawRecorder,
//                   with no GL call at all;
//   <scene>/gl      the wall time of the same frame drawn with GL and waited for (glFinish), on
//                   the headless driver (Mesa's software rasteriser here, so mostly driver work).
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/cell_grid_renderer.h"
#include "engine/render/draw_recorder.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particles.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/tilemap.h"
#include "engine/render/window.h"

namespace {

using namespace orv;

enum class Mode { Record, Gl };

bool OpenWindow() {
  static bool ok = [] {
    WindowOptions o;
    o.headless = true;
    o.width = 720;
    o.height = 1280;
    return Window::Open(o);
  }();
  return ok;
}

Camera* MakeCamera() {
  GameObject* go = GameObject::Create("Camera");
  go->transform()->setPosition({0, 0, -10});
  auto* cam = go->AddComponent<Camera>();
  cam->orthographicSize = 64;
  cam->backgroundColor = Color::black();
  return cam;
}

// Runs frames of a scene: `step` is the scene's own per-frame work (cell changes, ticking).
void RunFrames(benchmark::State& state, Mode mode, const std::function<void()>& step = {}) {
  std::vector<Camera*> cams = Camera::AllCameras();
  DrawRecorder rec;
  int draw_calls = 0, vertices = 0;
  if (mode == Mode::Record) {
    if (step) step();
    for (Camera* c : cams) rec.RecordCamera(*c);  // first frame fills caches and buffers
    for (auto _ : state) {
      if (step) step();
      for (Camera* c : cams) {
        rec.RecordCamera(*c);
        benchmark::DoNotOptimize(rec.Vertices().data());
      }
    }
    draw_calls = rec.DrawCalls();
    vertices = rec.VertexCount();
  } else {
    if (step) step();
    Renderer::RenderFrame();  // first frame builds buffers and compiles shaders
    glFinish();
    for (auto _ : state) {
      if (step) step();
      Renderer::RenderFrame();
      glFinish();
    }
    draw_calls = Renderer::LastFrameStats().draw_calls;
    vertices = Renderer::LastFrameStats().vertices;
  }
  state.counters["draw_calls"] = draw_calls;
  state.counters["vertices"] = vertices;
}

// Each benchmark builds its scene after one of these and leaves a fresh engine behind.
struct SceneGuard {
  ~SceneGuard() { Engine::Reset(); }
};

bool Ready(benchmark::State& state, Mode mode) {
  if (OpenWindow()) return true;
  if (mode == Mode::Gl) {
    state.SkipWithError("no GL context");
    return false;
  }
  Input::SetScreenSize(720, 1280);
  return true;
}

// ---- sprites --------------------------------------------------------------------------------

void MakeSprites(int count) {
  // Four textures, as a scene with a few atlases would have; sprites spread over the view.
  std::vector<SpritePtr> sprites;
  for (int t = 0; t < 4; ++t) {
    auto tex = Texture2D::Create(16, 16);
    std::vector<Color32> px(256, Color32{static_cast<std::uint8_t>(60 * t), 200, 255, 255});
    tex->SetPixels32(px);
    tex->Apply();
    sprites.push_back(Sprite::Create(tex, 16.0f));
  }
  for (int i = 0; i < count; ++i) {
    GameObject* go = GameObject::Create("Sprite");
    go->transform()->setPosition({static_cast<float>(i % 100) - 50.0f, static_cast<float>(i / 100) - 50.0f, 0});
    go->transform()->setRotationZ(static_cast<float>(i % 360));
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->SetSprite(sprites[i % 4]);
    sr->SetSortingOrder(i % 3);
    sr->color = {1, 1, 1, 0.8f};
  }
}

void BM_Sprites10k(benchmark::State& state, Mode mode) {
  if (!Ready(state, mode)) return;
  SceneGuard guard;
  MakeCamera();
  MakeSprites(10000);
  RunFrames(state, mode);
}
BENCHMARK_CAPTURE(BM_Sprites10k, record, Mode::Record)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Sprites10k, gl, Mode::Gl)->Unit(benchmark::kMillisecond)->UseRealTime();

// 10,000 sprites of which 100 move every frame: the others keep their cached quads.
void BM_Sprites10kHundredMoving(benchmark::State& state, Mode mode) {
  if (!Ready(state, mode)) return;
  SceneGuard guard;
  MakeCamera();
  MakeSprites(10000);
  std::vector<SpriteRenderer*> all = FindObjectsOfType<SpriteRenderer>();
  int frame = 0;
  RunFrames(state, mode, [&] {
    ++frame;
    for (int i = 0; i < 100; ++i) {
      Transform* t = all[static_cast<std::size_t>(i * 97) % all.size()]->transform();
      Vec3 p = t->position();
      t->setPosition({p.x, p.y + ((frame & 1) ? 0.25f : -0.25f), p.z});
    }
  });
}
BENCHMARK_CAPTURE(BM_Sprites10kHundredMoving, record, Mode::Record)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Sprites10kHundredMoving, gl, Mode::Gl)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- particles ------------------------------------------------------------------------------

// 2,000 particles orbiting the centre, stepped every frame. By hand: with the window open, an
// engine tick would also draw the frame with GL, which `record` leaves out.
void BM_Particles2k(benchmark::State& state, Mode mode) {
  if (!Ready(state, mode)) return;
  SceneGuard guard;
  MakeCamera();
  GameObject* go = GameObject::Create("Particles");
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->main.maxParticles = 2000;
  ps->main.startLifetime = 1000.0f;
  ps->main.startSpeed = 0.0f;
  ps->main.playOnAwake = false;
  ps->main.simulationSpace = ParticleSimulationSpace::World;
  ps->velocityOverLifetime.enabled = true;
  ps->velocityOverLifetime.orbitalZ = 1.4f;
  ps->emission.rateOverTime = 0.0f;
  ps->shape.radius = 40.0f;
  ps->Emit(2000);
  RunFrames(state, mode, [&] { ps->Advance(1.0f / 60.0f); });
  // Seconds each particle was simulated: shows the frames really advanced them.
  state.counters["simulated_s"] = ps->Particles()[0].startLifetime - ps->Particles()[0].remainingLifetime;
}
BENCHMARK_CAPTURE(BM_Particles2k, record, Mode::Record)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Particles2k, gl, Mode::Gl)->Unit(benchmark::kMillisecond)->UseRealTime();

// 2,000 particles whose size and colour over lifetime are the same for every particle (a
// constant size, a one-colour fade), as the effects' sparks use them.
void BM_Particles2kLifetimeLooks(benchmark::State& state, Mode mode) {
  if (!Ready(state, mode)) return;
  SceneGuard guard;
  MakeCamera();
  auto* ps = GameObject::Create("Particles")->AddComponent<ParticleSystem>();
  ps->main.maxParticles = 2000;
  ps->main.startLifetime = 1000.0f;
  ps->main.startSpeed = 0.0f;
  ps->main.startSize = MinMaxCurve(0.5f, 1.5f);
  ps->main.playOnAwake = false;
  ps->emission.rateOverTime = 0.0f;
  ps->shape.radius = 40.0f;
  ps->sizeOverLifetime.enabled = true;
  ps->sizeOverLifetime.size = MinMaxCurve(1.f, AnimationCurve::Constant(0.f, 1.f, 0.8f));
  ps->colorOverLifetime.enabled = true;
  ps->colorOverLifetime.color = MinMaxGradient(Gradient::TwoColors({1, 0.6f, 0.2f, 0.7f}, {1, 0.6f, 0.2f, 0.7f}));
  ps->Emit(2000);
  RunFrames(state, mode);
}
BENCHMARK_CAPTURE(BM_Particles2kLifetimeLooks, record, Mode::Record)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Particles2kLifetimeLooks, gl, Mode::Gl)->Unit(benchmark::kMillisecond)->UseRealTime();

// 2,000 particles as the break effects' motes draw them: lifetimes drawn between two bounds (so
// no two share an age), a fade of three alpha keys and a size curve that eases down, stepped so
// every frame evaluates both at new ages (by hand: an engine tick would draw the frame too).
void BM_Particles2kFadingMotes(benchmark::State& state, Mode mode) {
  if (!Ready(state, mode)) return;
  SceneGuard guard;
  MakeCamera();
  auto* ps = GameObject::Create("Particles")->AddComponent<ParticleSystem>();
  ps->main.maxParticles = 2000;
  ps->main.startLifetime = MinMaxCurve(500.0f, 1000.0f);
  ps->main.startSpeed = 0.0f;
  ps->main.startSize = MinMaxCurve(0.05f, 0.1f);
  ps->main.playOnAwake = false;
  ps->main.simulationSpace = ParticleSimulationSpace::World;
  ps->emission.rateOverTime = 0.0f;
  ps->shape.radius = 40.0f;
  ps->sizeOverLifetime.enabled = true;
  ps->sizeOverLifetime.size = MinMaxCurve(1.f, AnimationCurve({{0.f, 1.f}, {1.f, 0.35f}}));
  ps->colorOverLifetime.enabled = true;
  ps->colorOverLifetime.color = MinMaxGradient(
      Gradient({{Color::white(), 0.f}, {Color::white(), 1.f}}, {{1.f, 0.f}, {1.f, 0.6f}, {0.f, 1.f}}));
  ps->Emit(2000);
  RunFrames(state, mode, [&] { ps->Advance(1.0f / 60.0f); });
}
BENCHMARK_CAPTURE(BM_Particles2kFadingMotes, record, Mode::Record)->Unit(benchmark::kMillisecond);

// ---- lines ----------------------------------------------------------------------------------

// 200 beams of 12 points with round corners and caps, moved and faded every frame (so every
// ribbon is built again each frame), as weapon beams and bolts are.
void BM_Lines200Moving(benchmark::State& state, Mode mode) {
  if (!Ready(state, mode)) return;
  SceneGuard guard;
  MakeCamera();
  std::vector<LineRenderer*> lines;
  for (int i = 0; i < 200; ++i) {
    auto* lr = GameObject::Create("Beam")->AddComponent<LineRenderer>();
    lr->useWorldSpace = true;
    lr->style.numCornerVertices = 2;
    lr->style.numCapVertices = 3;
    lr->style.SetWidth(0.4f, 0.1f);
    lines.push_back(lr);
  }
  std::vector<Vec3> points(12);
  int frame = 0;
  RunFrames(state, mode, [&] {
    ++frame;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const float y = static_cast<float>(i % 100) - 50.0f;
      for (std::size_t k = 0; k < points.size(); ++k)
        points[k] = {static_cast<float>(k) * 4.0f - 24.0f, y + ((k + i + frame) % 2 ? 0.6f : -0.6f), 0};
      lines[i]->SetPositions(points);
      const float a = 0.5f + 0.5f * static_cast<float>(frame % 30) / 30.0f;
      lines[i]->style.SetColors({0.4f, 0.8f, 1, a}, {0.4f, 0.8f, 1, a * 0.5f});
    }
  });
}
BENCHMARK_CAPTURE(BM_Lines200Moving, record, Mode::Record)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Lines200Moving, gl, Mode::Gl)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- tilemaps -------------------------------------------------------------------------------

Tilemap* MakeTilemap(int side) {
  GameObject* grid_go = GameObject::Create("Grid");
  grid_go->transform()->setPosition({-side * 0.25f, -side * 0.25f, 0});
  grid_go->AddComponent<Grid>()->cellSize = {0.5f, 0.5f, 0};
  auto* map = GameObject::Create("Tiles", grid_go->transform())->AddComponent<Tilemap>();
  auto tile = std::make_shared<Tile>();
  tile->flags = TileFlags::None;
  std::vector<Vec3Int> cells;
  std::vector<TilePtr> tiles;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      cells.push_back({x, y});
      tiles.push_back(tile);
    }
  map->SetTiles(cells, tiles);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      map->SetColor({x, y}, {x / static_cast<float>(side), y / static_cast<float>(side), 0.5f, 1});
  return map;
}

void BM_Tilemap256(benchmark::State& state, Mode mode) {
  if (!Ready(state, mode)) return;
  SceneGuard guard;
  MakeCamera();
  MakeTilemap(256);
  RunFrames(state, mode);
}
BENCHMARK_CAPTURE(BM_Tilemap256, record, Mode::Record)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Tilemap256, gl, Mode::Gl)->Unit(benchmark::kMillisecond)->UseRealTime();

// A tilemap frame in which one cell changes: one chunk rebuilds.
void BM_Tilemap256OneCellChanged(benchmark::State& state, Mode mode) {
  if (!Ready(state, mode)) return;
  SceneGuard guard;
  MakeCamera();
  Tilemap* map = MakeTilemap(256);
  int i = 0;
  RunFrames(state, mode, [&] {
    map->SetColor({i % 256, (i / 256) % 256}, {1, 0, 0, 1});
    ++i;
  });
}
BENCHMARK_CAPTURE(BM_Tilemap256OneCellChanged, record, Mode::Record)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Tilemap256OneCellChanged, gl, Mode::Gl)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- the planet -----------------------------------------------------------------------------
//
// A 128 x 128 planet drawn in a 101 x 101 window as two layers (fill and outline). Every frame
// 64 cells flash (their fill colour changes) and a radius-3 stamp lands: the disc's cells are
// destroyed (or, on the next pass over that spot, grown back) in both layers, and every cell of
// the disc's box grown by one is redrawn, as the game's planet renderer redraws a dirty rectangle.

constexpr int kPlanet = 128;
constexpr int kHalfWindow = 50;
constexpr int kWindowMin = kPlanet / 2 - kHalfWindow;  // 14
constexpr int kWindow = 2 * kHalfWindow + 1;

Color32 Base(int x, int y) {
  return {static_cast<std::uint8_t>(120 + x % 64), static_cast<std::uint8_t>(90 + y % 64), 160, 255};
}
constexpr Color32 kFlash{255, 242, 178, 255};

Color32 Lerp(Color32 a, Color32 b, float t) {
  auto ch = [t](std::uint8_t x, std::uint8_t y) {
    return static_cast<std::uint8_t>(static_cast<float>(x) + (static_cast<float>(y) - static_cast<float>(x)) * t);
  };
  return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), ch(a.a, b.a)};
}

// What a planet frame writes, for either drawing path.
struct PlanetWrites {
  std::function<void(int x, int y, bool solid, Color32 c)> cell;  // both layers
  std::function<void(int x, int y, Color32 c)> color;             // fill layer only
};

std::function<void()> PlanetStep(PlanetWrites w) {
  struct Flash {
    int x, y;
  };
  auto flashes = std::make_shared<std::vector<Flash>>();
  for (int i = 0; i < 64; ++i)
    flashes->push_back({kWindowMin + (i * 37) % kWindow, kWindowMin + (i * 61 + 13) % kWindow});
  auto solid = std::make_shared<std::vector<char>>(kPlanet * kPlanet, 1);
  auto frame = std::make_shared<int>(0);
  return [w = std::move(w), flashes, solid, frame] {
    int f = ++*frame;
    for (std::size_t i = 0; i < flashes->size(); ++i) {
      const Flash& fl = (*flashes)[i];
      float level = static_cast<float>((f + static_cast<int>(i)) % 9) / 8.0f;
      w.color(fl.x, fl.y, Lerp(Base(fl.x, fl.y), kFlash, level * 0.5f));
    }
    int cx = kWindowMin + 4 + (f * 37) % (kWindow - 8), cy = kWindowMin + 4 + (f * 53) % (kWindow - 8);
    for (int dy = -3; dy <= 3; ++dy)
      for (int dx = -3; dx <= 3; ++dx)
        if (dx * dx + dy * dy <= 9) {
          char& s = (*solid)[static_cast<std::size_t>((cy + dy) * kPlanet + cx + dx)];
          s = !s;
        }
    for (int y = cy - 4; y <= cy + 4; ++y)
      for (int x = cx - 4; x <= cx + 4; ++x)
        w.cell(x, y, (*solid)[static_cast<std::size_t>(y * kPlanet + x)] != 0, Base(x, y));
  };
}

GameObject* MakePlanetGrid() {
  GameObject* grid_go = GameObject::Create("Grid");
  grid_go->transform()->setPosition({-kPlanet * 0.5f, -kPlanet * 0.5f, 0});
  grid_go->AddComponent<Grid>()->cellSize = {1, 1, 1};
  return grid_go;
}

// The planet's two layers (inside, stroke) of one plain tile, as the planet renderer makes them.
void AddPlanetLayers(GameObject* grid_go, CellGridRenderer* (&layers)[2]) {
  for (int i = 0; i < 2; ++i) {
    layers[i] = GameObject::Create(i ? "Stroke" : "Inside", grid_go->transform())->AddComponent<CellGridRenderer>();
    layers[i]->Resize(kPlanet, kPlanet);
    layers[i]->SetSortingOrder(i);
    layers[i]->DefineTile(1, nullptr);
  }
}

void BM_PlanetCellGrid(benchmark::State& state, Mode mode) {
  if (!Ready(state, mode)) return;
  SceneGuard guard;
  MakeCamera();
  GameObject* grid_go = MakePlanetGrid();
  CellGridRenderer* layers[2];
  AddPlanetLayers(grid_go, layers);
  for (CellGridRenderer* layer : layers) layer->SetWindow({{kWindowMin, kWindowMin, 0}, {kWindow, kWindow, 1}});
  for (int y = 0; y < kPlanet; ++y)
    for (int x = 0; x < kPlanet; ++x) {
      layers[0]->SetCell(x, y, 1, Base(x, y));
      layers[1]->SetCell(x, y, 1, {255, 255, 255, 60});
    }
  PlanetWrites w;
  w.cell = [&](int x, int y, bool solid, Color32 c) {
    layers[0]->SetCell(x, y, solid ? 1 : 0, c);
    layers[1]->SetTile(x, y, solid ? 1 : 0);
  };
  w.color = [&](int x, int y, Color32 c) { layers[0]->SetColor(x, y, c); };
  auto step = PlanetStep(std::move(w));
  auto uploaded = [&] { return layers[0]->Uploads().bytes + layers[1]->Uploads().bytes; };
  std::uint64_t before = 0;
  bool first = true;
  RunFrames(state, mode, [&] {
    // The first frame uploads both grids whole; count from the second.
    if (first) {
      first = false;
    } else if (before == 0) {
      before = uploaded();
    }
    step();
  });
  if (mode == Mode::Gl && state.iterations() > 1)
    state.counters["upload_bytes"] = static_cast<double>(uploaded() - before) / static_cast<double>(state.iterations());
}
BENCHMARK_CAPTURE(BM_PlanetCellGrid, record, Mode::Record)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlanetCellGrid, gl, Mode::Gl)->Unit(benchmark::kMillisecond)->UseRealTime();

// A zooming camera's window: the planet's two layers see one more row each frame, from a third of
// the planet to all of it (one iteration is the whole widening, on fresh layers). The record's
// CPU only: what grows is the shared mesh the pass hands over.
void BM_PlanetCellGridWindowWidening(benchmark::State& state) {
  if (!Ready(state, Mode::Record)) return;
  SceneGuard guard;
  Camera* cam = MakeCamera();
  GameObject* grid_go = MakePlanetGrid();
  DrawRecorder rec;
  int frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CellGridRenderer* layers[2];
    AddPlanetLayers(grid_go, layers);
    for (CellGridRenderer* layer : layers) layer->Fill(1, {255, 255, 255, 255});
    state.ResumeTiming();
    for (int rows = kPlanet / 3; rows <= kPlanet; ++rows, ++frames) {
      for (CellGridRenderer* l : layers) l->SetWindow({{0, 0, 0}, {kPlanet, rows, 1}});
      rec.RecordCamera(*cam);
    }
    state.PauseTiming();
    for (CellGridRenderer* l : layers) DestroyImmediate(l->gameObject());
    state.ResumeTiming();
  }
  state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PlanetCellGridWindowWidening)->Unit(benchmark::kMillisecond);

// The same planet on two tilemaps, the path the cell grid replaces: a changed cell rebuilds its
// 32 x 32 chunk during submission.
void BM_PlanetTilemap(benchmark::State& state, Mode mode) {
  if (!Ready(state, mode)) return;
  SceneGuard guard;
  MakeCamera();
  GameObject* grid_go = MakePlanetGrid();
  Tilemap* maps[2];
  auto tile = std::make_shared<Tile>();
  tile->flags = TileFlags::None;
  for (int i = 0; i < 2; ++i) {
    maps[i] = GameObject::Create(i ? "Stroke" : "Inside", grid_go->transform())->AddComponent<Tilemap>();
    maps[i]->SetSortingOrder(i);
  }
  for (int y = kWindowMin; y < kWindowMin + kWindow; ++y)
    for (int x = kWindowMin; x < kWindowMin + kWindow; ++x) {
      maps[0]->SetTile({x, y}, tile);
      maps[0]->SetColor({x, y}, Base(x, y).ToColor());
      maps[1]->SetTile({x, y}, tile);
    }
  PlanetWrites w;
  w.cell = [&](int x, int y, bool solid, Color32 c) {
    if (!solid) {
      maps[0]->SetTile({x, y}, nullptr);
      maps[1]->SetTile({x, y}, nullptr);
      return;
    }
    maps[0]->SetTile({x, y}, tile);
    maps[0]->SetColor({x, y}, c.ToColor());
    maps[1]->SetTile({x, y}, tile);
  };
  w.color = [&](int x, int y, Color32 c) { maps[0]->SetColor({x, y}, c.ToColor()); };
  RunFrames(state, mode, PlanetStep(std::move(w)));
}
BENCHMARK_CAPTURE(BM_PlanetTilemap, record, Mode::Record)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlanetTilemap, gl, Mode::Gl)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- everything together --------------------------------------------------------------------

void BM_FullFrame(benchmark::State& state, Mode mode) {
  if (!Ready(state, mode)) return;
  SceneGuard guard;
  MakeCamera();
  MakeTilemap(256);
  MakeSprites(10000);
  GameObject* go = GameObject::Create("Particles");
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->main.maxParticles = 2000;
  ps->main.startLifetime = 1000.0f;
  ps->main.startSpeed = 0.0f;
  ps->main.playOnAwake = false;
  ps->emission.rateOverTime = 0.0f;
  ps->shape.radius = 40.0f;
  ps->Emit(2000);
  RunFrames(state, mode);
}
BENCHMARK_CAPTURE(BM_FullFrame, record, Mode::Record)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FullFrame, gl, Mode::Gl)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Headless frames: 10,000 sprites, 2,000 particles and a 256x256 tilemap, separately and together.
// Each iteration draws one frame and waits for the GPU (glFinish) so the time is the whole cost.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <cstdlib>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/particles.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/tilemap.h"
#include "engine/render/window.h"

namespace {

using namespace orv;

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

void MakeCamera() {
  GameObject* go = GameObject::Create("Camera");
  go->transform()->setPosition({0, 0, -10});
  auto* cam = go->AddComponent<Camera>();
  cam->orthographicSize = 64;
  cam->backgroundColor = Color::black();
}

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

void MakeParticles(int count) {
  GameObject* go = GameObject::Create("Particles");
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->main.maxParticles = count;
  ps->main.startLifetime = 1000.0f;
  ps->main.startSpeed = 0.0f;
  ps->main.playOnAwake = false;
  ps->main.simulationSpace = ParticleSimulationSpace::World;
  ps->emission.rateOverTime = 0.0f;
  ps->shape.radius = 40.0f;
  ps->Emit(count);
}

void MakeTilemap(int side) {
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
}

void RunFrames(benchmark::State& state) {
  Renderer::RenderFrame();  // first frame builds buffers and compiles shaders
  glFinish();
  for (auto _ : state) {
    Renderer::RenderFrame();
    glFinish();
  }
  const RenderStats& s = Renderer::LastFrameStats();
  state.counters["draw_calls"] = s.draw_calls;
  state.counters["vertices"] = s.vertices;
  Engine::Reset();
}

void BM_Sprites10k(benchmark::State& state) {
  if (!OpenWindow()) return state.SkipWithError("no GL context");
  MakeCamera();
  MakeSprites(10000);
  RunFrames(state);
}
BENCHMARK(BM_Sprites10k)->Unit(benchmark::kMillisecond);

void BM_Particles2k(benchmark::State& state) {
  if (!OpenWindow()) return state.SkipWithError("no GL context");
  MakeCamera();
  MakeParticles(2000);
  RunFrames(state);
}
BENCHMARK(BM_Particles2k)->Unit(benchmark::kMillisecond);

void BM_Tilemap256(benchmark::State& state) {
  if (!OpenWindow()) return state.SkipWithError("no GL context");
  MakeCamera();
  MakeTilemap(256);
  RunFrames(state);
}
BENCHMARK(BM_Tilemap256)->Unit(benchmark::kMillisecond);

// A tilemap frame in which one cell changes: one chunk rebuilds.
void BM_Tilemap256OneCellChanged(benchmark::State& state) {
  if (!OpenWindow()) return state.SkipWithError("no GL context");
  MakeCamera();
  MakeTilemap(256);
  auto* map = FindObjectOfType<Tilemap>();
  Renderer::RenderFrame();
  int i = 0;
  for (auto _ : state) {
    map->SetColor({i % 256, (i / 256) % 256}, {1, 0, 0, 1});
    ++i;
    Renderer::RenderFrame();
    glFinish();
  }
  Engine::Reset();
}
BENCHMARK(BM_Tilemap256OneCellChanged)->Unit(benchmark::kMillisecond);

void BM_FullFrame(benchmark::State& state) {
  if (!OpenWindow()) return state.SkipWithError("no GL context");
  MakeCamera();
  MakeTilemap(256);
  MakeSprites(10000);
  MakeParticles(2000);
  RunFrames(state);
}
BENCHMARK(BM_FullFrame)->Unit(benchmark::kMillisecond);

}  // namespace

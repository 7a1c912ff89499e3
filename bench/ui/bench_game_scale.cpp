// The interface at game scale. Each scene is measured twice: "Cpu" records the frame's draws into
// a DrawRecorder (layout, meshes, batching: the engine's own work, no GL), "Gl" draws it headless
// and waits for the GPU (the wall time of a whole frame on the software renderer).
//   HUD: 400 images + 100 labels in 20 panels with layout groups; 8 readouts change per frame.
//   Popups: 20 pooled pop-up texts spawned per frame on a 500-element canvas.
//   WorldLabels: 300 world labels, 10 of them changing per frame.
//   RecycledList: 200 data rows shown by 18 recycled row objects while scrolling.
//   CjkFirstSeen: a screen of 50 CJK glyphs never drawn before (the longest frame until all show),
//   rasterised on the main thread or off it.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <thread>
#include <string>
#include <vector>

#include "engine/anim/pool.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/platform/clock.h"
#include "engine/render/draw_recorder.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_draw.h"
#include "engine/ui/graphic.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/ui_shaders.h"

namespace orv::ui {
namespace {

bool OpenWindow() {
  static bool ok = [] {
    WindowOptions o;
    o.headless = true;
    o.width = 720;
    o.height = 1280;
    o.vsync = false;
    return Window::Open(o);
  }();
  return ok;
}

Canvas* MakeCanvas() {
  GameObject* cgo = CreateUiObject("Canvas");
  auto* canvas = cgo->AddComponent<Canvas>();
  cgo->AddComponent<CanvasScaler>()->setReferenceResolution({720, 1280});
  return canvas;
}

// Four icons cut from one texture, as a sprite atlas page would hold them.
std::vector<SpritePtr> Icons() {
  auto tex = Texture2D::Create(64, 64);
  std::vector<Color32> px(64 * 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) px[y * 64 + x] = Color32(static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 4), 200, 255);
  tex->SetPixels32(px);
  tex->Apply(false);
  std::vector<SpritePtr> out;
  for (int i = 0; i < 4; ++i) out.push_back(Sprite::Create(tex, Rect{static_cast<float>(i % 2) * 32, static_cast<float>(i / 2) * 32, 32, 32}));
  return out;
}

struct Hud {
  Canvas* canvas = nullptr;
  std::vector<Label*> readouts;
};

// 20 panels, each a background image with a horizontal group of 19 icons and 5 labels.
Hud BuildHud() {
  Hud h;
  h.canvas = MakeCanvas();
  const auto icons = Icons();
  for (int p = 0; p < 20; ++p) {
    GameObject* panel = CreateUiObject("panel", h.canvas->transform());
    auto* rt = panel->GetComponent<RectTransform>();
    rt->setAnchors({0, 1}, {1, 1});
    rt->setPivot({0.5f, 1});
    rt->setSizeDelta({-20, 56});
    rt->setAnchoredPosition({0, -10.0f - p * 62.0f});
    panel->AddComponent<Image>()->setColor({0.08f, 0.10f, 0.18f, 0.92f});
    auto* group = panel->AddComponent<HorizontalLayoutGroup>();
    group->spacing = 2;
    group->childForceExpandWidth = false;
    group->childControlHeight = true;
    for (int i = 0; i < 19; ++i) {
      GameObject* icon = CreateUiObject("icon", panel->transform());
      icon->AddComponent<Image>()->setSprite(icons[(p + i) % 4]);
      auto* le = icon->AddComponent<LayoutElement>();
      le->preferredWidth = 22;
    }
    for (int i = 0; i < 5; ++i) {
      GameObject* lgo = CreateUiObject("label", panel->transform());
      auto* label = lgo->AddComponent<Label>();
      label->setFontSize(20);
      label->setText(std::to_string(1000 + p * 10 + i));
      if (i == 0 && p < 8) h.readouts.push_back(label);
    }
  }
  h.canvas->UpdateNow();
  return h;
}

void SetScreen() {
  Engine::Reset();
  Input::SetScreenSize(720, 1280);
  fonts::EnsureSystemFonts();
}

// Runs `frame` then records (Cpu) or draws (Gl) the overlay.
template <class F>
void RunUi(benchmark::State& state, bool gl, F&& frame) {
  DrawRecorder rec;
  Camera* overlay = detail::OverlayCamera(true);
  if (gl) {
    Renderer::RenderFrame();
    glFinish();
  } else {
    rec.RecordCamera(*overlay);
  }
  for (auto _ : state) {
    frame();
    if (gl) {
      Renderer::RenderFrame();
      glFinish();
    } else {
      rec.RecordCamera(*overlay);
      benchmark::DoNotOptimize(rec.Vertices().data());
    }
  }
  if (gl) {
    state.counters["draw_calls"] = Renderer::LastFrameStats().draw_calls;
  } else {
    state.counters["draw_calls"] = rec.DrawCalls();
    state.counters["vertices"] = rec.VertexCount();
  }
}

void BM_Hud(benchmark::State& state) {
  const bool gl = state.range(0) != 0;
  if (gl && !OpenWindow()) return state.SkipWithError("no GL context");
  SetScreen();
  detail::SetUiBatching(state.range(1) != 0);
  Hud h = BuildHud();
  int n = 0;
  RunUi(state, gl, [&] {
    ++n;
    for (std::size_t i = 0; i < h.readouts.size(); ++i) h.readouts[i]->setText(std::to_string(n * 13 + static_cast<int>(i)));
  });
  detail::SetUiBatching(true);
  Engine::Reset();
}
// Args: GL or the recording sink; batching across kinds on or off.
BENCHMARK(BM_Hud)->ArgNames({"gl", "batch"})->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);

struct Popups {
  Hud hud;
  std::unique_ptr<anim::ObjectPool> pool;
  std::deque<GameObject*> live;
  int n = 0;
  void Spawn20() {
    while (live.size() >= 60) {
      pool->Despawn(live.front());
      live.pop_front();
    }
    for (int i = 0; i < 20; ++i) {
      ++n;
      GameObject* go = pool->Spawn(Vec3{static_cast<float>(40 + (n * 37) % 640), static_cast<float>(200 + (n * 53) % 900), 0}, 0,
                                   hud.canvas->transform());
      go->GetComponent<Label>()->setText("+" + std::to_string(n % 997));
      live.push_back(go);
    }
  }
};

Popups BuildPopups() {
  Popups p;
  p.hud = BuildHud();  // 500 graphics in layout groups
  p.pool = std::make_unique<anim::ObjectPool>([] {
    GameObject* go = CreateUiObject("popup");
    go->GetComponent<RectTransform>()->setSizeDelta({120, 40});
    auto* l = go->AddComponent<Label>();
    l->setFontSize(24);
    l->setAlignment(HAlign::Center, VAlign::Middle);
    return go;
  });
  p.pool->Prewarm(80);
  for (int i = 0; i < 3; ++i) p.Spawn20();
  p.hud.canvas->UpdateNow();
  return p;
}

// Spawning and the layout it causes, before any drawing.
void BM_PopupSpawn(benchmark::State& state) {
  SetScreen();
  Popups p = BuildPopups();
  for (auto _ : state) {
    p.Spawn20();
    p.hud.canvas->UpdateNow();
  }
  Engine::Reset();
}
BENCHMARK(BM_PopupSpawn)->Unit(benchmark::kMicrosecond);

void BM_PopupFrame(benchmark::State& state) {
  const bool gl = state.range(0) != 0;
  if (gl && !OpenWindow()) return state.SkipWithError("no GL context");
  SetScreen();
  Popups p = BuildPopups();
  RunUi(state, gl, [&] { p.Spawn20(); });
  Engine::Reset();
}
BENCHMARK(BM_PopupFrame)->ArgName("gl")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_WorldLabels(benchmark::State& state) {
  const bool gl = state.range(0) != 0;
  if (gl && !OpenWindow()) return state.SkipWithError("no GL context");
  SetScreen();
  GameObject* cgo = GameObject::Create("Camera");
  cgo->transform()->setPosition({0, 0, -10});
  auto* cam = cgo->AddComponent<Camera>();
  cam->orthographicSize = 64;
  std::vector<WorldLabel*> labels;
  for (int i = 0; i < 300; ++i) {
    GameObject* go = GameObject::Create("tag");
    go->transform()->setPosition({static_cast<float>(i % 20) * 6 - 57, static_cast<float>(i / 20) * 8 - 60, 0});
    auto* l = go->AddComponent<WorldLabel>();
    l->setFontSize(14);
    l->setText("Ore " + std::to_string(i));
    labels.push_back(l);
  }
  DrawRecorder rec;
  int n = 0;
  auto frame = [&] {
    ++n;
    for (int i = 0; i < 10; ++i) labels[(n * 10 + i) % 300]->setText(std::to_string(n + i));
  };
  if (gl) {
    Renderer::RenderFrame();
    glFinish();
  } else {
    rec.RecordCamera(*cam);
  }
  for (auto _ : state) {
    frame();
    if (gl) {
      Renderer::RenderFrame();
      glFinish();
    } else {
      rec.RecordCamera(*cam);
      benchmark::DoNotOptimize(rec.Vertices().data());
    }
  }
  state.counters["draw_calls"] = gl ? Renderer::LastFrameStats().draw_calls : rec.DrawCalls();
  Engine::Reset();
}
BENCHMARK(BM_WorldLabels)->ArgName("gl")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// 18 row objects show a window of 200 data rows; scrolling moves the rows and rebinds the ones
// that wrap around (as a recycling list view does).
void BM_RecycledList(benchmark::State& state) {
  const bool gl = state.range(0) != 0;
  if (gl && !OpenWindow()) return state.SkipWithError("no GL context");
  SetScreen();
  Canvas* canvas = MakeCanvas();
  const auto icons = Icons();
  RectTransform* view = CreateUiObject("view", canvas->transform())->GetComponent<RectTransform>();
  view->Stretch();
  view->gameObject()->AddComponent<Image>()->setColor({0, 0, 0, 0.5f});
  view->gameObject()->AddComponent<RectMask>();
  RectTransform* content = CreateUiObject("content", view->transform())->GetComponent<RectTransform>();
  content->setAnchors({0, 1}, {1, 1});
  content->setPivot({0.5f, 1});
  constexpr float kRow = 80;
  content->setSizeDelta({0, 200 * kRow});
  struct Row {
    RectTransform* rt;
    Label* name;
    Label* value;
    int bound = -1;
  };
  std::vector<Row> rows;
  for (int i = 0; i < 18; ++i) {
    GameObject* go = CreateUiObject("row", content->transform());
    auto* rt = go->GetComponent<RectTransform>();
    rt->setAnchors({0, 1}, {1, 1});
    rt->setPivot({0.5f, 1});
    rt->setSizeDelta({-16, kRow - 8});
    go->AddComponent<Image>()->setColor({0.2f, 0.2f, 0.3f, 1});
    auto* ic = CreateUiObject("icon", go->transform())->GetComponent<RectTransform>();
    ic->setAnchors({0, 0.5f}, {0, 0.5f});
    ic->setSizeDelta({56, 56});
    ic->setAnchoredPosition({40, 0});
    ic->gameObject()->AddComponent<Image>()->setSprite(icons[i % 4]);
    auto* nrt = CreateUiObject("name", go->transform())->GetComponent<RectTransform>();
    nrt->Stretch();
    nrt->setOffsetMin({80, 0});
    auto* name = nrt->gameObject()->AddComponent<Label>();
    name->setFontSize(26);
    name->setAlignment(HAlign::Left, VAlign::Middle);
    auto* vrt = CreateUiObject("value", go->transform())->GetComponent<RectTransform>();
    vrt->Stretch();
    vrt->setOffsetMax({-12, 0});
    auto* value = vrt->gameObject()->AddComponent<Label>();
    value->setFontSize(26);
    value->setAlignment(HAlign::Right, VAlign::Middle);
    rows.push_back({rt, name, value});
  }
  float scroll = 0;
  auto frame = [&] {
    scroll = scroll > 200 * kRow - 1400 ? 0 : scroll + 37;
    content->setAnchoredPosition({0, scroll});
    const int first = static_cast<int>(scroll / kRow);
    for (int k = 0; k < 18; ++k) {
      const int item = first + k;
      Row& r = rows[item % 18];
      if (r.bound == item) continue;
      r.bound = item;
      r.rt->setAnchoredPosition({0, -item * kRow - 4});
      r.name->setText("Laser Drill Mk " + std::to_string(item));
      r.value->setText(std::to_string(item * 1337));
    }
  };
  frame();
  RunUi(state, gl, frame);
  Engine::Reset();
}
BENCHMARK(BM_RecycledList)->ArgName("gl")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// 50 CJK glyphs on a screen of labels, from a freshly loaded face each iteration so every glyph
// is unseen. Reports the longest frame until every glyph is drawn, as the main thread's CPU time
// (wall time would count the workers' rasterising on a loaded machine) and as wall time.
void BM_CjkFirstSeen(benchmark::State& state) {
  SetScreen();
  fonts::SetRasteriseOffThread(state.range(0) != 0);
  auto probe = fonts::Find(fonts::kJapanese);
  if (!probe) return state.SkipWithError("no CJK font");
  std::u32string chars;
  for (char32_t c = 0x4E00; chars.size() < 50; c += 37)
    if (probe->HasGlyph(c)) chars.push_back(c);
  double worst_ms = 0, worst_wall_ms = 0;
  int frames_total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Engine::Reset();
    Input::SetScreenSize(720, 1280);
    auto font = Font::Load("bench-cjk", probe->path(), 0);
    Canvas* canvas = MakeCanvas();
    std::vector<Label*> labels;
    for (int i = 0; i < 10; ++i) {
      auto* rt = CreateUiObject("l", canvas->transform())->GetComponent<RectTransform>();
      rt->setSizeDelta({600, 60});
      rt->setAnchoredPosition({0, 500.0f - i * 100});
      auto* l = rt->gameObject()->AddComponent<Label>();
      l->setFont(font);
      l->setFontSize(30);
      std::string s;
      for (int k = 0; k < 5; ++k) {
        const char32_t c = chars[i * 5 + k];
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
      }
      l->setText(s);
      labels.push_back(l);
    }
    DrawRecorder rec;
    Camera* overlay = detail::OverlayCamera(true);
    state.ResumeTiming();
    int frames = 0;
    // Frames until the atlas holds all 50 glyphs (drawn at once, or as they arrive).
    while (frames < 1000) {
      const auto t0 = std::chrono::steady_clock::now();
      const double cpu0 = clock::ThreadCpuSeconds();
      rec.RecordCamera(*overlay);
      fonts::DeliverRasterisedGlyphs();
      worst_ms = std::max(worst_ms, (clock::ThreadCpuSeconds() - cpu0) * 1000.0);
      worst_wall_ms = std::max(
          worst_wall_ms, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      ++frames;
      if (font->glyph_count() >= 50 && !fonts::GlyphsPending()) {
        rec.RecordCamera(*overlay);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    frames_total += frames;
  }
  state.counters["worst_frame_cpu_ms"] = worst_ms;
  state.counters["worst_frame_wall_ms"] = worst_wall_ms;
  state.counters["frames"] = static_cast<double>(frames_total) / static_cast<double>(state.iterations());
  fonts::SetRasteriseOffThread(false);
  Engine::Reset();
}
BENCHMARK(BM_CjkFirstSeen)->ArgName("off_thread")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace orv::ui

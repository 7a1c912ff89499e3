#pragma once
// Shared set-up of the interface suites: a fresh engine on a 480 x 720 screen, an overlay canvas
// and helpers that build rectangles, plus a draw context that records what the canvas submits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/tween.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/platform/log.h"
#include "engine/render/draw.h"
#include "engine/render/layers.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_draw.h"
#include "engine/ui/controls.h"
#include "engine/ui/events.h"
#include "engine/ui/graphic.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_view.h"
#include "tests/support/ui_scene.h"

namespace orv::ui::testing {

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::ResetHeadlessUiScene(480, 720);
    log::SetSink([this](log::Level, const std::string& line) { log_lines.push_back(line); });
  }
  void TearDown() override {
    anim::Tweens::Clear();
    Engine::Reset();
    Input::Reset();
    log::SetSink(nullptr);
  }


 public:
  // An overlay canvas; with `scaler` a scaler at the default reference resolution.
  Canvas* MakeCanvas(bool scaler = false, std::string name = "Canvas") {
    GameObject* go = CreateUiObject(std::move(name));
    auto* c = go->AddComponent<Canvas>();
    if (scaler) go->AddComponent<CanvasScaler>();
    c->UpdateNow();
    return c;
  }

  static RectTransform* MakeRect(const std::string& name, Component* parent, Vec2 anchor_min, Vec2 anchor_max,
                                 Vec2 size_delta, Vec2 pos = {}, Vec2 pivot = {0.5f, 0.5f}) {
    GameObject* go = CreateUiObject(name, parent ? parent->transform() : nullptr);
    auto* rt = go->GetComponent<RectTransform>();
    rt->setAnchors(anchor_min, anchor_max);
    rt->setPivot(pivot);
    rt->setSizeDelta(size_delta);
    rt->setAnchoredPosition(pos);
    return rt;
  }

  // A centred w x h rectangle at `pos` with a solid image.
  static Image* MakeImage(const std::string& name, Component* parent, Vec2 size, Vec2 pos = {},
                          Color color = Color::white()) {
    RectTransform* rt = MakeRect(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, size, pos);
    auto* img = rt->gameObject()->AddComponent<Image>();
    img->setColor(color);
    return img;
  }

  FixedStepDriver driver{1.0 / 60.0};
  std::vector<std::string> log_lines;
};

// Records the geometry a canvas hands to the renderer.
class RecordingContext final : public DrawContext {
 public:
  struct Batch {
    const Material* material = nullptr;
    Texture* texture = nullptr;
    std::vector<BatchVertex> vertices;
    std::vector<std::uint32_t> indices;
  };

  explicit RecordingContext(const Camera& camera) : camera_(camera) {}
  const Camera& GetCamera() const override { return camera_; }
  Bounds ViewBounds() const override { return camera_.ViewBounds(); }
  Geometry Triangles(const DrawState& state, int vertex_count, int index_count) override {
    Batch& b = batches.emplace_back();
    b.material = state.material;
    b.texture = state.texture;
    b.vertices.resize(static_cast<std::size_t>(vertex_count));
    b.indices.resize(static_cast<std::size_t>(index_count));
    return {b.vertices, b.indices};
  }
  std::span<BatchVertex> Quads(const DrawState& state, int quad_count) override {
    Batch& b = batches.emplace_back();
    b.material = state.material;
    b.texture = state.texture;
    b.vertices.resize(static_cast<std::size_t>(quad_count) * 4);
    return b.vertices;
  }
  void DrawMesh(const DrawState&, Mesh&, const Matrix4x4&, const MeshPart&) override {}
  using DrawContext::DrawMesh;

  std::vector<Batch> batches;

 private:
  const Camera& camera_;
};

// Draws a canvas for the overlay camera into a recording context.
inline std::vector<RecordingContext::Batch> Record(Canvas* canvas) {
  Camera* cam = detail::OverlayCamera(true);
  RecordingContext ctx(*cam);
  canvas->Submit(ctx);
  return std::move(ctx.batches);
}

}  // namespace orv::ui::testing

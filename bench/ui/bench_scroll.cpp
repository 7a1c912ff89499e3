// A scroll view of 200 rows (background, icon, name and value labels) in a vertical layout:
// the layout pass, drawing while scrolling, and drawing while the value texts change.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_draw.h"
#include "engine/ui/graphic.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_view.h"

namespace orv::ui {
namespace {

// Keeps the submitted geometry in reused buffers, as the renderer's pass does.
class SinkContext final : public DrawContext {
 public:
  explicit SinkContext(const Camera& c) : camera_(c) {}
  const Camera& GetCamera() const override { return camera_; }
  Bounds ViewBounds() const override { return camera_.ViewBounds(); }
  // Appends the request to both arrays and returns spans over just the new tail: with 8 vertices
  // held, asking for 4 grows the array to 12 and hands back elements 8 to 11. The resize may move
  // the storage, so a span must be filled before the next call to Triangles or Quads.
  Geometry Triangles(const DrawState&, int vertex_count, int index_count) override {
    const std::size_t v = vertices_.size(), i = indices_.size();
    vertices_.resize(v + static_cast<std::size_t>(vertex_count));
    indices_.resize(i + static_cast<std::size_t>(index_count));
    return {std::span<BatchVertex>(vertices_.data() + v, static_cast<std::size_t>(vertex_count)),
            std::span<std::uint32_t>(indices_.data() + i, static_cast<std::size_t>(index_count))};
  }
  // Four vertices and six indices per quad. The index space is reserved too, so the buffers grow
  // as for triangles, but the caller gets only the vertices and the new indices stay zero.
  std::span<BatchVertex> Quads(const DrawState& s, int quads) override { return Triangles(s, quads * 4, quads * 6).vertices; }
  // Meshes are dropped, so VertexCount covers only geometry requested through Triangles and Quads.
  void DrawMesh(const DrawState&, Mesh&, const Matrix4x4&, const MeshPart&) override {}
  using DrawContext::DrawMesh;
  // clear() keeps the capacity, so once the buffers have reached their largest frame, later frames
  // append without allocating.
  void Reset() {
    vertices_.clear();
    indices_.clear();
  }
  std::size_t VertexCount() const { return vertices_.size(); }

 private:
  const Camera& camera_;
  std::vector<BatchVertex> vertices_;
  std::vector<std::uint32_t> indices_;
};

// Plain pointers into the scene that Build creates; a Scene owns none of these objects, and
// copying it copies no UI.
struct Scene {
  Canvas* canvas = nullptr;
  RectTransform* content = nullptr;
  ScrollView* scroll = nullptr;
  std::vector<Label*> values;
};

// Resets the engine before creating anything, so pointers from an earlier Scene must not be used
// after this call.
Scene Build() {
  Engine::Reset();
  Input::SetScreenSize(1080, 1920);
  fonts::EnsureSystemFonts();
  Scene s;
  GameObject* cgo = CreateUiObject("Canvas");
  s.canvas = cgo->AddComponent<Canvas>();
  cgo->AddComponent<CanvasScaler>();
  auto icon_tex = Texture2D::Create(64, 64);
  auto icon = Sprite::Create(icon_tex, 100);

  RectTransform* view = CreateUiObject("view", cgo->transform())->GetComponent<RectTransform>();
  view->Stretch();
  view->gameObject()->AddComponent<Image>()->setColor({0, 0, 0, 0.5f});
  view->gameObject()->AddComponent<RectMask>();
  s.scroll = view->gameObject()->AddComponent<ScrollView>();
  s.content = CreateUiObject("content", view->transform())->GetComponent<RectTransform>();
  // Anchored across the view's top edge with the pivot at the top, so the content keeps its top in
  // place as it grows downwards, and a positive y scrolls to later rows.
  s.content->setAnchors({0, 1}, {1, 1});
  s.content->setPivot({0.5f, 1});
  s.content->setSizeDelta({0, 0});
  s.scroll->setContent(s.content);
  s.scroll->horizontal = false;
  auto* group = s.content->gameObject()->AddComponent<VerticalLayoutGroup>();
  group->spacing = 12;
  group->padding = {8, 8, 8, 8};
  group->childForceExpandHeight = false;
  // Supplies the height left at zero above: 200 rows of 80, 199 gaps of 12 and 16 of padding make
  // 18404.
  s.content->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::Fit::PreferredSize;

  for (int i = 0; i < 200; ++i) {
    GameObject* row = CreateUiObject("row", s.content->transform());
    row->AddComponent<Image>()->setColor({0.2f, 0.2f, 0.3f, 1});
    row->AddComponent<LayoutElement>()->preferredHeight = 80;
    auto* ic = CreateUiObject("icon", row->transform())->GetComponent<RectTransform>();
    ic->setAnchors({0, 0.5f}, {0, 0.5f});
    ic->setSizeDelta({64, 64});
    ic->setAnchoredPosition({44, 0});
    ic->gameObject()->AddComponent<Image>()->setSprite(icon);
    auto* name_rt = CreateUiObject("name", row->transform())->GetComponent<RectTransform>();
    name_rt->setAnchors({0, 0}, {1, 1});
    // With a centred pivot, the -100 takes 50 off each side and the shift of 40 makes the insets
    // 90 and 10, so the text starts clear of the icon, which ends at 44 + 32 = 76.
    name_rt->setSizeDelta({-100, 0});
    name_rt->setAnchoredPosition({40, 0});
    auto* name = name_rt->gameObject()->AddComponent<Label>();
    name->setFontSize(28);
    name->setText("Laser Drill Mk " + std::to_string(i));
    name->setAlignment(HAlign::Left, VAlign::Middle);
    auto* value_rt = CreateUiObject("value", row->transform())->GetComponent<RectTransform>();
    value_rt->setAnchors({0, 0}, {1, 1});
    value_rt->setSizeDelta({-20, 0});
    auto* value = value_rt->gameObject()->AddComponent<Label>();
    value->setFontSize(28);
    value->setAlignment(HAlign::Right, VAlign::Middle);
    value->setText("<sprite=0>" + std::to_string(i * 1337));
    s.values.push_back(value);
  }
  // Runs the first layout here, before a caller's timed loop starts.
  s.canvas->UpdateNow();
  return s;
}

void BM_ScrollLayoutPass(benchmark::State& state) {
  Scene s = Build();
  for (auto _ : state) {
    // Nothing else in the loop changes the scene, so this is what gives UpdateNow a layout to redo
    // in each iteration.
    s.canvas->MarkLayoutDirty();
    s.canvas->UpdateNow();
    benchmark::DoNotOptimize(s.content->rect());
  }
  Engine::Reset();
}
BENCHMARK(BM_ScrollLayoutPass)->Unit(benchmark::kMicrosecond);

void BM_ScrollDraw(benchmark::State& state) {
  Scene s = Build();
  // The context keeps a reference to the camera, so it is made after Build, whose engine reset
  // comes first.
  SinkContext ctx(*detail::OverlayCamera(true));
  float y = 0;
  for (auto _ : state) {
    // Climbs in steps of 37 to 15022, the first value above 15000, then restarts at 0; that stays
    // short of the 18404 content height, so rows remain to be drawn.
    y = y > 15000 ? 0 : y + 37;
    s.content->setAnchoredPosition({0, y});
    ctx.Reset();
    s.canvas->Submit(ctx);
    benchmark::DoNotOptimize(ctx.VertexCount());
  }
  state.counters["graphics"] = s.canvas->lastDrawnGraphics();
  Engine::Reset();
}
BENCHMARK(BM_ScrollDraw)->Unit(benchmark::kMicrosecond);

void BM_ScrollDrawChangingValues(benchmark::State& state) {
  Scene s = Build();
  SinkContext ctx(*detail::OverlayCamera(true));
  int n = 0;
  for (auto _ : state) {
    ++n;
    // Each label's number rises by 7 per frame (row 0 shows 7, then 14), so no setText repeats the
    // previous string. The content stays unscrolled, with these 20 rows at its top.
    for (std::size_t i = 0; i < 20; ++i) s.values[i]->setText("<sprite=0>" + std::to_string(n * 7 + i));
    ctx.Reset();
    s.canvas->Submit(ctx);
    benchmark::DoNotOptimize(ctx.VertexCount());
  }
  Engine::Reset();
}
BENCHMARK(BM_ScrollDrawChangingValues)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orv::ui

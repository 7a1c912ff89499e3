// A graphic unchanged since its last submit hands over what it made then without being read: a
// change to anything it draws from must still show, exactly as a draw that reads every graphic.
#include <functional>

#include "engine/ui/ui_shaders.h"
#include "tests/engine/ui/ui_fixture.h"

namespace orv::ui {
namespace {

using testing::Record;
using testing::RecordingContext;
using testing::UiTest;

using Batches = std::vector<RecordingContext::Batch>;

// Every byte the renderer would get: materials, textures, vertices and indices in order.
bool SameBatches(const Batches& a, const Batches& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].material != b[i].material || a[i].texture != b[i].texture || a[i].indices != b[i].indices ||
        a[i].vertices.size() != b[i].vertices.size())
      return false;
    for (std::size_t k = 0; k < a[i].vertices.size(); ++k) {
      const BatchVertex &x = a[i].vertices[k], &y = b[i].vertices[k];
      if (x.x != y.x || x.y != y.y || x.z != y.z || x.u != y.u || x.v != y.v || !(x.color == y.color)) return false;
    }
  }
  return true;
}

// A HUD-like tree: a faded panel with a solid image, a sprite, a label and a masked view whose
// two images are cut by its edge, and a code-filled mesh whose texture is a public field.
class KeptSubmissionTest : public UiTest {
 public:
  void SetUp() override {
    UiTest::SetUp();
    canvas = MakeCanvas();
    panel = MakeImage("panel", canvas, {300, 300}, {}, Color(0.2f, 0.3f, 0.4f, 1));
    group = panel->gameObject()->AddComponent<CanvasGroup>();
    group->setAlpha(0.8f);
    a = MakeImage("a", panel, {20, 20}, {-100, 100}, Color(1, 0, 0, 1));
    sprite_a = Sprite::Create(Texture2D::Create(16, 16), 100);
    sprite_b = Sprite::Create(Texture2D::Create(16, 16), 100);
    icon = MakeImage("icon", panel, {32, 32}, {100, 100});
    icon->setSprite(sprite_a);
    label = MakeRect("label", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 40}, {0, -120})
                ->gameObject()
                ->AddComponent<Label>();
    label->setText("1,024");
    view = MakeImage("view", panel, {100, 100});
    mask = view->gameObject()->AddComponent<RectMask>();
    b = MakeImage("b", view, {60, 40}, {40, 0}, Color(0, 1, 0, 1));
    c = MakeImage("c", view, {40, 40}, {-20, 0}, Color(0, 0, 1, 1));
    mesh = MakeRect("mesh", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {50, 50}, {0, 250})
               ->gameObject()
               ->AddComponent<UiMeshGraphic>();
    mesh->populate = [](UiMeshBuilder& builder, const Rect& r) {
      builder.AddQuad(r.min(), r.max(), Color32(255, 255, 255, 255));
    };
    canvas->UpdateNow();
  }

  // The canvas's own draw, and a draw that reads every graphic in full.
  Batches Kept() {
    detail::SetKeptWalks(true);
    return Record(canvas);
  }
  Batches Fresh() {
    detail::SetKeptWalks(false);
    Batches out = Record(canvas);
    detail::SetKeptWalks(true);
    return out;
  }

  Canvas* canvas = nullptr;
  Image *panel = nullptr, *a = nullptr, *icon = nullptr, *view = nullptr, *b = nullptr, *c = nullptr;
  CanvasGroup* group = nullptr;
  RectMask* mask = nullptr;
  Label* label = nullptr;
  UiMeshGraphic* mesh = nullptr;
  SpritePtr sprite_a, sprite_b;
};

TEST_F(KeptSubmissionTest, ASteadyFrameReadsOnlyWhatChangesOutsideAGraphic) {
  // The first draw makes the label's font page and with it a batching material: what it made
  // was made under other materials and is not handed over.
  Kept();
  EXPECT_EQ(detail::LastDrawKnown(), 0);
  Kept();
  const Batches first = Kept();
  const Batches second = Kept();
  // Every graphic but the code-filled mesh is handed over.
  EXPECT_EQ(detail::LastDrawKnown(), canvas->lastDrawnGraphics() - 1);
  EXPECT_TRUE(SameBatches(first, second));
  EXPECT_TRUE(SameBatches(second, Fresh()));
}

TEST_F(KeptSubmissionTest, EveryChangeToWhatAGraphicDrawsFromShows) {
  struct Case {
    const char* what;
    std::function<void(KeptSubmissionTest&)> change;
  } cases[] = {
      {"a graphic moved", [](KeptSubmissionTest& t) { t.a->rectTransform()->setAnchoredPosition({-90, 80}); }},
      {"a graphic's transform moved directly",
       [](KeptSubmissionTest& t) { t.a->transform()->setLocalPosition({-50, 60, 0}); }},
      {"a graphic rotated", [](KeptSubmissionTest& t) { t.icon->transform()->setLocalRotationZ(30); }},
      {"a parent moved", [](KeptSubmissionTest& t) { t.panel->rectTransform()->setAnchoredPosition({12, -7}); }},
      {"a parent scaled", [](KeptSubmissionTest& t) { t.panel->transform()->setLocalScale({0.5f, 0.5f, 1}); }},
      {"a graphic reparented",
       [](KeptSubmissionTest& t) { t.a->transform()->SetParent(t.view->transform(), false); }},
      {"a colour", [](KeptSubmissionTest& t) { t.b->setColor(Color(1, 1, 0, 1)); }},
      {"a tint", [](KeptSubmissionTest& t) { t.a->setTint(Color(0.5f, 0.5f, 0.5f, 1)); }},
      {"a group's alpha", [](KeptSubmissionTest& t) { t.group->setAlpha(0.3f); }},
      {"a group switched off", [](KeptSubmissionTest& t) { t.group->setEnabled(false); }},
      {"a label's text", [](KeptSubmissionTest& t) { t.label->setText("2,048"); }},
      {"a sprite", [](KeptSubmissionTest& t) { t.icon->setSprite(t.sprite_b); }},
      {"a fill", [](KeptSubmissionTest& t) {
         t.icon->setType(ImageType::Filled);
         t.canvas->UpdateNow();
         t.icon->setFillAmount(0.4f);
       }},
      {"a material", [](KeptSubmissionTest& t) { t.a->setMaterial(Material::Create()); }},
      {"a size", [](KeptSubmissionTest& t) { t.a->rectTransform()->setSizeDelta({30, 10}); }},
      {"a size, the mesh rebuilt before the draw",
       [](KeptSubmissionTest& t) {
         t.a->rectTransform()->setSizeDelta({30, 10});
         t.canvas->UpdateNow();
         t.a->Mesh();  // as a hit test or a layout query may
       }},
      {"a parent's size under stretched children",
       [](KeptSubmissionTest& t) {
         t.c->rectTransform()->setAnchors({0, 0}, {1, 1});
         t.c->rectTransform()->setSizeDelta({0, 0});
         t.canvas->UpdateNow();
         t.Kept();
         t.view->rectTransform()->setSizeDelta({80, 120});
       }},
      {"a pivot", [](KeptSubmissionTest& t) { t.b->rectTransform()->setPivot({0, 1}); }},
      {"a mask moved", [](KeptSubmissionTest& t) { t.view->transform()->setLocalPosition({15, -10, 0}); }},
      {"a mask's padding", [](KeptSubmissionTest& t) { t.mask->padding = {5, 6, 7, 8}; }},
      {"a mask switched off", [](KeptSubmissionTest& t) { t.mask->setEnabled(false); }},
      {"a graphic switched off", [](KeptSubmissionTest& t) { t.b->setEnabled(false); }},
      {"a subtree switched off", [](KeptSubmissionTest& t) { t.view->gameObject()->SetActive(false); }},
      {"a graphic switched on again",
       [](KeptSubmissionTest& t) {
         t.a->setEnabled(false);
         t.Kept();
         t.a->setEnabled(true);
         t.a->rectTransform()->setAnchoredPosition({-60, 60});
       }},
      {"siblings reordered", [](KeptSubmissionTest& t) { t.a->transform()->SetAsLastSibling(); }},
      {"a public texture", [](KeptSubmissionTest& t) { t.mesh->texture = Texture2D::Create(8, 8); }},
      {"batching switched off", [](KeptSubmissionTest& t) { detail::SetUiBatching(false); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TearDown();
    SetUp();
    Kept();
    Kept();
    const Batches before = Kept();
    ASSERT_GT(detail::LastDrawKnown(), 0);
    k.change(*this);
    canvas->UpdateNow();
    // Drawn first from the kept submissions, then by reading every graphic.
    const Batches after = Kept();
    const Batches fresh = Fresh();
    EXPECT_FALSE(SameBatches(before, fresh)) << "the change does not show at all";
    EXPECT_TRUE(SameBatches(after, fresh));
    // The next steady frame hands over what that frame made.
    EXPECT_TRUE(SameBatches(Kept(), fresh));
    detail::SetUiBatching(true);
  }
}

}  // namespace
}  // namespace orv::ui

// Incremental interface work: layout passes limited to the subtrees that changed.
#include "tests/engine/ui/ui_fixture.h"

namespace orv::ui {
namespace {

using testing::UiTest;

struct Panel {
  HorizontalLayoutGroup* group;
  Label* readout;
  std::vector<RectTransform*> children;
};

// A panel with a horizontal group of two icons and a readout whose width follows its text.
Panel MakePanel(Component* parent, float y) {
  Panel p;
  RectTransform* rt = UiTest::MakeRect("panel", parent, {0, 1}, {1, 1}, {-20, 40}, {0, y}, {0.5f, 1});
  p.group = rt->gameObject()->AddComponent<HorizontalLayoutGroup>();
  p.group->childForceExpandWidth = false;
  p.group->spacing = 4;
  for (int i = 0; i < 2; ++i) {
    auto* icon = CreateUiObject("icon", rt->transform());
    icon->AddComponent<Image>();
    icon->AddComponent<LayoutElement>()->preferredWidth = 30;
    p.children.push_back(icon->GetComponent<RectTransform>());
  }
  auto* lgo = CreateUiObject("readout", rt->transform());
  p.readout = lgo->AddComponent<Label>();
  p.readout->setFontSize(20);
  p.readout->setText("1");
  p.children.push_back(lgo->GetComponent<RectTransform>());
  auto* tail = CreateUiObject("tail", rt->transform());
  tail->AddComponent<Image>();
  tail->AddComponent<LayoutElement>()->preferredWidth = 30;
  p.children.push_back(tail->GetComponent<RectTransform>());
  return p;
}

std::vector<Vec2> Placements(const Panel& p) {
  std::vector<Vec2> out;
  for (RectTransform* c : p.children) {
    out.push_back(c->anchoredPosition());
    out.push_back(c->rect().size());
  }
  return out;
}

class IncrementalLayoutTest : public UiTest {};

TEST_F(IncrementalLayoutTest, ATextChangeLaysOutOnlyItsGroupAndMatchesAFullPass) {
  fonts::EnsureSystemFonts();
  Canvas* canvas = MakeCanvas();
  Panel a = MakePanel(canvas, -10), b = MakePanel(canvas, -60);
  canvas->UpdateNow();
  const int a0 = a.group->passes(), b0 = b.group->passes();

  a.readout->setText("1,234,567");
  canvas->UpdateNow();
  EXPECT_EQ(a.group->passes(), a0 + 1);
  EXPECT_EQ(b.group->passes(), b0);
  // The tail moved right by the readout's new width, exactly as a full pass places it.
  const std::vector<Vec2> incremental = Placements(a);
  canvas->MarkLayoutDirty();
  canvas->UpdateNow();
  EXPECT_EQ(Placements(a), incremental);
  EXPECT_EQ(b.group->passes(), b0 + 1);

  // Nothing changed: no group runs.
  canvas->UpdateNow();
  EXPECT_EQ(a.group->passes(), a0 + 2);
  EXPECT_EQ(b.group->passes(), b0 + 1);
}

TEST_F(IncrementalLayoutTest, ElementsOutsideGroupsComeAndGoWithoutALayoutPass) {
  fonts::EnsureSystemFonts();
  Canvas* canvas = MakeCanvas();
  Panel a = MakePanel(canvas, -10);
  canvas->UpdateNow();
  const int a0 = a.group->passes();
  // A pop-up text: created, re-parented onto the canvas, re-texted, hidden, destroyed.
  GameObject* popup = CreateUiObject("popup");
  popup->AddComponent<Label>()->setText("+5");
  popup->transform()->SetParent(canvas->transform(), false);
  popup->GetComponent<Label>()->setText("+6");
  popup->GetComponent<RectTransform>()->setSizeDelta({80, 30});
  canvas->UpdateNow();
  popup->SetActive(false);
  canvas->UpdateNow();
  DestroyImmediate(popup);
  canvas->UpdateNow();
  EXPECT_EQ(a.group->passes(), a0);
}

TEST_F(IncrementalLayoutTest, ResizingAPlainParentLaysOutTheGroupsInside) {
  fonts::EnsureSystemFonts();
  Canvas* canvas = MakeCanvas();
  RectTransform* frame = MakeRect("frame", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 200});
  Panel a = MakePanel(frame, 0);
  a.group->childAlignment = Alignment::UpperRight;
  canvas->UpdateNow();
  const Vec2 before = a.children.back()->anchoredPosition();
  frame->setSizeDelta({400, 200});
  canvas->UpdateNow();
  // Right-aligned children follow the wider panel.
  EXPECT_NEAR(a.children.back()->anchoredPosition().x - before.x, 100.0f, 1e-3f);
}

TEST_F(IncrementalLayoutTest, NestedGroupsLayOutFromTheOutermost) {
  fonts::EnsureSystemFonts();
  Canvas* canvas = MakeCanvas();
  RectTransform* column = MakeRect("column", canvas, {0, 0}, {1, 1}, {0, 0});
  auto* outer = column->gameObject()->AddComponent<VerticalLayoutGroup>();
  outer->childForceExpandHeight = false;
  outer->childControlHeight = true;
  Panel a = MakePanel(column, 0);
  Panel b = MakePanel(column, 0);
  canvas->UpdateNow();
  const int o0 = outer->passes(), a0 = a.group->passes();
  a.readout->setText("two\nlines");
  canvas->UpdateNow();
  EXPECT_EQ(outer->passes(), o0 + 1);
  EXPECT_EQ(a.group->passes(), a0 + 1);
  // The second panel moved down by the taller first one.
  auto* art = a.group->GetComponent<RectTransform>();
  auto* brt = b.group->GetComponent<RectTransform>();
  EXPECT_NEAR(brt->anchoredPosition().y, art->anchoredPosition().y - art->rect().height, 1e-3f);
}

}  // namespace
}  // namespace orv::ui

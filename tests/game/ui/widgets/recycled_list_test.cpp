// The recycled-row list: row tops, gaps and content height as arithmetic, and the pooled rows of
// a list on a scroll view moving and re-binding as it scrolls.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "game/ui/widgets/virtual_scroll_list.h"
#include "tests/engine/ui/ui_fixture.h"

namespace orv::widgets {
namespace {

TEST(RowLayout, TopsPitchAndContentWithTheDefaults) {
  RowLayout l;
  EXPECT_FLOAT_EQ(l.Pitch(), 162);
  EXPECT_FLOAT_EQ(l.RowTopOffset(0), 8);
  EXPECT_FLOAT_EQ(l.RowTopOffset(1), 170);
  EXPECT_FLOAT_EQ(l.RowTopOffset(2), 332);
  EXPECT_FLOAT_EQ(l.ContentHeight(3), 490);
  EXPECT_FLOAT_EQ(l.ContentHeight(0), 0);
  EXPECT_EQ(l.Capacity(1000), 12);
  EXPECT_EQ(l.Capacity(0), l.Capacity(800));  // a viewport not laid out yet counts as 800
}

TEST(RowLayout, FirstIndexFollowsTheScrollAndStopsAtTheEnd) {
  RowLayout l;
  struct Case {
    float y;
    int count, pool, first;
  };
  const Case cases[] = {
      {0, 100, 12, 0}, {1628, 100, 12, 8}, {1e6f, 100, 12, 88}, {-50, 100, 12, 0}, {1628, 5, 5, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(l.FirstIndex(c.y, c.count, c.pool), c.first) << c.y;
}

// A list opened at a scroll (the own row centred) starts with a whole row under its top edge: the
// edge lands in the space above the nearest row, within the list's end.
TEST(RowLayout, AWholeTopRowScrollNeverCutsTheTopRow) {
  RowLayout l;  // rows at 8 + 162 i, 150 high, 12 apart: the edge goes 6 above a row
  struct Case {
    float y;
    int count;
    float max, whole;
  };
  const Case cases[] = {
      {1000, 100, 1e5f, 2 + 162 * 6},  // 1000 cuts row 6 (980..1130): 6 units above its top
      {1100, 100, 1e5f, 2 + 162 * 7},  // nearer the next row's top
      {30, 100, 1e5f, 0},              // near the content's top
      {1000, 100, 900, 2 + 162 * 5},   // the end of the list bounds it, still above a row's top
      {500, 1, 1e5f, 0},                 // one row: only the top
  };
  for (const Case& c : cases) {
    const float s = l.WholeTopRowScroll(c.y, c.count, c.max);
    EXPECT_FLOAT_EQ(s, c.whole) << c.y;
    EXPECT_LE(s, std::max(c.max, 0.0f)) << c.y;
  }
}

TEST(RowLayout, GapsKeepOnlyRealOnesAndMoveTheRowsFromTheirIndex) {
  RowLayout l;
  const std::vector<RowGap> gaps{{5, 40}, {0, 30}, {3, -1}};
  l.SetGaps(&gaps);
  ASSERT_EQ(l.gaps().size(), 1u);
  EXPECT_FLOAT_EQ(l.RowTopOffset(4), 8 + 162 * 4);
  EXPECT_FLOAT_EQ(l.RowTopOffset(5), 8 + 162 * 5 + 40);
  EXPECT_FLOAT_EQ(l.ContentHeight(10), RowLayout{}.ContentHeight(10) + 40);
  EXPECT_FLOAT_EQ(l.GapMarkerTopOffset(5, 40, 40), 812);
  l.SetGaps(nullptr);
  EXPECT_TRUE(l.gaps().empty());
  // Unsorted gaps are sorted.
  const std::vector<RowGap> two{{7, 10}, {2, 20}};
  l.SetGaps(&two);
  EXPECT_FLOAT_EQ(l.RowTopOffset(3), 8 + 162 * 3 + 20);
  EXPECT_FLOAT_EQ(l.RowTopOffset(7), 8 + 162 * 7 + 30);
}

class ListTest : public ui::testing::UiTest {
 protected:
  VirtualScrollList* MakeList(float viewport_height) {
    Canvas* canvas = MakeCanvas();
    RectTransform* view = MakeRect("List", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {300, viewport_height});
    RectTransform* content = MakeRect("Content", view, {0, 1}, {1, 1}, {0, 0}, {}, {0.5f, 1});
    auto* sv = view->gameObject()->AddComponent<ScrollView>();
    sv->setContent(content);
    sv->horizontal = false;
    auto* list = view->gameObject()->AddComponent<VirtualScrollList>();
    list->rowTemplate = [this] {
      ++built;
      return ui::CreateUiObject("Row");
    };
    return list;
  }
  void Bind(VirtualScrollList* list) {
    list->Init([this](RectTransform* row, int i) {
      bound[row] = i;
      ++binds;
    });
  }
  std::map<RectTransform*, int> bound;
  int built = 0, binds = 0;
};

TEST_F(ListTest, ThreeRowsOnATallViewport) {
  auto* list = MakeList(1000);
  Bind(list);
  list->SetCount(3);
  EXPECT_EQ(built, 3);
  ASSERT_EQ(list->poolSize(), 3);
  for (int j = 0; j < 3; ++j) {
    RectTransform* row = list->poolRow(j);
    EXPECT_EQ(bound[row], j);
    EXPECT_FLOAT_EQ(row->anchoredPosition().y, -list->RowTopOffset(j));
    EXPECT_FLOAT_EQ(row->sizeDelta().x, 250);
    EXPECT_FLOAT_EQ(row->sizeDelta().y, 150);
  }
  EXPECT_FLOAT_EQ(list->poolRow(2)->anchoredPosition().y, -332);
  EXPECT_FLOAT_EQ(list->GetComponent<ScrollView>()->content()->sizeDelta().y, 490);
}

TEST_F(ListTest, ZeroRowsDeactivatesThePoolAndBindsNothing) {
  auto* list = MakeList(1000);
  Bind(list);
  list->SetCount(5);
  binds = 0;
  list->SetCount(0);
  EXPECT_EQ(binds, 0);
  EXPECT_FLOAT_EQ(list->GetComponent<ScrollView>()->content()->sizeDelta().y, 0);
  for (int j = 0; j < list->poolSize(); ++j) EXPECT_FALSE(list->poolRow(j)->gameObject()->activeSelf());
  // The pool keeps its rows and hands them out again.
  list->SetCount(4);
  EXPECT_EQ(built, 5);
  EXPECT_EQ(binds, 4);
}

TEST_F(ListTest, ScrollingRebindsOnlyWhenTheFirstRowChanges) {
  auto* list = MakeList(1000);
  Bind(list);
  list->SetCount(100);
  EXPECT_EQ(list->poolSize(), 12);
  RectTransform* content = list->GetComponent<ScrollView>()->content();
  const int layouts = list->relayouts();
  content->setAnchoredPosition({0, 100});
  list->GetComponent<ScrollView>()->onValueChanged.Emit({0, 0.5f});
  EXPECT_EQ(list->relayouts(), layouts);  // inside one pitch: nothing
  content->setAnchoredPosition({0, 1628});
  list->GetComponent<ScrollView>()->onValueChanged.Emit({0, 0.5f});
  EXPECT_EQ(list->firstBound(), 8);
  for (int j = 0; j < 12; ++j) EXPECT_EQ(bound[list->poolRow(j)], 8 + j);
  content->setAnchoredPosition({0, 1e6f});
  list->GetComponent<ScrollView>()->onValueChanged.Emit({0, 0});
  EXPECT_EQ(list->firstBound(), 88);
  EXPECT_EQ(built, 12);  // scrolling never makes rows
  // A refresh binds the shown rows again in place.
  binds = 0;
  const float y0 = list->poolRow(0)->anchoredPosition().y;
  list->Refresh();
  EXPECT_EQ(binds, 12);
  EXPECT_FLOAT_EQ(list->poolRow(0)->anchoredPosition().y, y0);
}

TEST_F(ListTest, SecondInitListensOnceAndAStretchedRowFillsTheWidth) {
  auto* list = MakeList(1000);
  list->layout.RowWidth = 0;
  Bind(list);
  Bind(list);
  list->SetCount(100);
  const int layouts = list->relayouts();
  list->GetComponent<ScrollView>()->content()->setAnchoredPosition({0, 1628});
  list->GetComponent<ScrollView>()->onValueChanged.Emit({0, 0.5f});
  EXPECT_EQ(list->relayouts(), layouts + 1);
  EXPECT_EQ(list->poolRow(0)->anchorMin().x, 0);
  EXPECT_EQ(list->poolRow(0)->anchorMax().x, 1);
  EXPECT_FLOAT_EQ(list->poolRow(0)->sizeDelta().x, 0);
}

TEST_F(ListTest, ALayoutGroupOnTheContentDoesNotMoveTheRows) {
  auto* list = MakeList(1000);
  RectTransform* content = list->GetComponent<ScrollView>()->content();
  content->gameObject()->AddComponent<ui::VerticalLayoutGroup>();
  content->gameObject()->AddComponent<ui::ContentSizeFitter>()->verticalFit = ui::ContentSizeFitter::Fit::PreferredSize;
  Bind(list);
  list->SetCount(3);
  Canvas::ForceUpdateCanvases();
  EXPECT_FLOAT_EQ(list->poolRow(1)->anchoredPosition().y, -170);
  EXPECT_FLOAT_EQ(list->poolRow(1)->sizeDelta().y, 150);
  EXPECT_FLOAT_EQ(content->sizeDelta().y, 490);
}

TEST_F(ListTest, AViewportNotLaidOutCountsAsEightHundred) {
  auto* list = MakeList(0);
  Bind(list);
  list->SetCount(100);
  EXPECT_EQ(list->poolSize(), RowLayout{}.Capacity(800));
}

TEST_F(ListTest, WithoutAScrollViewLayoutsDoNothing) {
  GameObject* go = ui::CreateUiObject("Bare");
  auto* list = go->AddComponent<VirtualScrollList>();
  list->rowTemplate = [] { return ui::CreateUiObject("Row"); };
  Bind(list);
  list->SetCount(10);
  EXPECT_EQ(list->poolSize(), 0);
  EXPECT_EQ(binds, 0);
}

}  // namespace
}  // namespace orv::widgets

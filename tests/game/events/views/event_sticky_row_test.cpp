#include "game/events/framework/views/event_sticky_row.h"

#include <gtest/gtest.h>

#include <string>

namespace orv::events {
namespace {

constexpr float kRow = 60, kView = 600;

TEST(EventStickyRowTest, ScrollPositionsPlaceTheOwnRow) {
  // The own row's top below the viewport's top -> where it shows.
  struct Case {
    int rank;
    float row_top;
    StickyEdge edge;
  } cases[] = {
      {5, 0, StickyEdge::None},              // flush with the top edge: in place
      {5, 240, StickyEdge::None},            // mid-view
      {5, kView - kRow, StickyEdge::None},   // flush with the bottom edge
      {5, -0.5f, StickyEdge::Top},           // partly scrolled out above
      {5, -400, StickyEdge::Top},            // far above
      {5, kView - kRow + 0.5f, StickyEdge::Bottom},  // partly below
      {5, 2000, StickyEdge::Bottom},         // far below
      {0, 240, StickyEdge::Bottom},          // unranked: below the list wherever the view is
      {-3, -400, StickyEdge::Bottom},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("rank " + std::to_string(c.rank) + " top " + std::to_string(c.row_top));
    EXPECT_EQ(EventStickyRow::EdgeFor(c.rank, c.row_top, kRow, kView), c.edge);
    EventStickyRow s;
    s.Bind(c.rank);
    EXPECT_EQ(s.Update(c.row_top, kRow, kView, 0.016f), c.edge);
    EXPECT_EQ(s.realRowHidden(), c.edge != StickyEdge::None);
  }
}

TEST(EventStickyRowTest, PinningScalesUpAndScrollingBackRestores) {
  EventStickyRow s;
  EXPECT_EQ(s.Update(-100, kRow, kView, 0.016f), StickyEdge::None) << "unbound: never pins";
  s.Bind(12);
  EXPECT_EQ(s.Update(-100, kRow, kView, 0.05f), StickyEdge::Top);
  EXPECT_FLOAT_EQ(s.scale(), 1) << "the tween starts on entering";
  s.Update(-120, kRow, kView, EventStickyRow::kScaleSeconds / 2);
  EXPECT_FLOAT_EQ(s.scale(), 1 + 0.02f * 0.75f) << "out-quad at half time";
  // Switching edges keeps the tween going rather than restarting it.
  EXPECT_EQ(s.Update(kView + 10, kRow, kView, EventStickyRow::kScaleSeconds), StickyEdge::Bottom);
  EXPECT_FLOAT_EQ(s.scale(), EventStickyRow::kPinnedScale);
  s.Update(kView + 10, kRow, kView, 5);
  EXPECT_FLOAT_EQ(s.scale(), EventStickyRow::kPinnedScale) << "holds at the end";
  EXPECT_EQ(s.Update(100, kRow, kView, 0.016f), StickyEdge::None);
  EXPECT_FLOAT_EQ(s.scale(), 1) << "back at once";
  EXPECT_FALSE(s.realRowHidden());
  // Pinned again: starts from 1 again; rebinding and unbinding return it to idle.
  s.Update(-100, kRow, kView, 0.016f);
  EXPECT_FLOAT_EQ(s.scale(), 1);
  s.Bind(3);
  EXPECT_FALSE(s.pinned());
  EXPECT_EQ(s.rank(), 3);
  s.Unbind();
  EXPECT_EQ(s.rank(), 0);
  EXPECT_EQ(s.Update(-100, kRow, kView, 0.016f), StickyEdge::None);
}

TEST(EventStickyRowTest, CentredScrollIsClampedToTheContent) {
  struct Case {
    float row_offset, content, scroll;
  } cases[] = {
      {900, 3000, 900 - (kView - kRow) / 2},  // centred
      {60, 3000, 0},                          // near the top: clamped to 0
      {2900, 3000, 3000 - kView},             // near the end
      {300, 400, 0},                          // a list shorter than the viewport stays put
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row_offset));
    EXPECT_FLOAT_EQ(EventStickyRow::CentredScroll(c.row_offset, kRow, kView, c.content), c.scroll);
  }
}

}  // namespace
}  // namespace orv::events

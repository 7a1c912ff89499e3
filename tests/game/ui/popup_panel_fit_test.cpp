// How a popup's panel gives way to a smaller room: the height first, down to its floor, then the
// whole panel by scale; never larger than authored.
#include <gtest/gtest.h>

#include "game/ui/popup_panel_fit.h"

namespace orv::gameui {
namespace {

// Feeds authored sizes and rooms to FitPanel and checks the panel size and scale that come back.
// The margin counts on both sides: a room 960 high leaves 960 - 2 * 24 = 912, while one 400 high
// leaves 352, so the height stops at the floor of 560 and the scale becomes 352 / 560. An empty
// room gives the authored size at scale 1.
TEST(PopupPanelFitTest, HeightGivesWayThenScale) {
  struct Case {
    const char* shape;
    Vec2 room;
    float height, scale;
  } cases[] = {
      {"tall portrait: authored size", {720, 1560}, 1180, 1},
      {"9:16 with its margins just fits", {720, 1228}, 1180, 1},
      {"3:4 canvas", {720, 960}, 912, 1},
      {"landscape canvas", {1280, 720}, 672, 1},
      {"below the floor: scaled", {1280, 400}, 560, 352.f / 560},
      {"narrower than the rows", {600, 1560}, 1180, 552.f / 660},
      {"not laid out yet", {0, 0}, 1180, 1},
  };
  for (const Case& c : cases) {
    const PanelFit fit = FitPanel({660, 1180}, c.room, 24, 560);
    EXPECT_FLOAT_EQ(fit.size.x, 660) << c.shape;
    EXPECT_FLOAT_EQ(fit.size.y, c.height) << c.shape;
    EXPECT_NEAR(fit.scale, c.scale, 1e-5) << c.shape;
  }
  // The floor of 560 must not stretch a panel authored at 400, even in a room too low for it.
  EXPECT_FLOAT_EQ(FitPanel({660, 400}, {720, 300}, 24, 560).size.y, 400) << "the floor is never above the authored height";
}

TEST(PopupPanelFitTest, AWidthThatMayGiveWayNarrowsBeforeItScales) {
  struct Case {
    const char* shape;
    float room_width, width, scale;
  } cases[] = {
      {"wide enough: authored width", 720, 680, 1},
      {"a little narrow: narrower panel", 652, 620, 1},
      {"below the width floor: scaled", 600, 600, 568.f / 600},
  };
  for (const Case& c : cases) {
    // The fifth argument is the width floor. A room 652 wide leaves 652 - 32 = 620, still above
    // 600, so the panel narrows and keeps scale 1.
    const PanelFit fit = FitPanel({680, 1120}, {c.room_width, 1560}, 16, 800, 600);
    EXPECT_FLOAT_EQ(fit.size.x, c.width) << c.shape;
    EXPECT_FLOAT_EQ(fit.size.y, 1120) << c.shape;
    EXPECT_NEAR(fit.scale, c.scale, 1e-5) << c.shape;
  }
}

}  // namespace
}  // namespace orv::gameui

// The long-press drag selection, one frame at a time: a hold starts a run and a tap does not, a
// finger that wanders or a list that scrolls drops the press, the run follows the nearest card,
// the edges scroll faster the closer the finger, and the release is no tap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/items/grid_quick_select.h"

namespace orv::test {
namespace {

using items::GridQuickSelect;
using State = GridQuickSelect::State;

struct Recorder {
  GridQuickSelect q;
  std::vector<std::string> calls;
  Recorder() {
    q.CanStartOn = [](int i) { return i != 3; };  // entry 3 is the equipped one
    q.OnStarted = [this](int a) { calls.push_back("start " + std::to_string(a)); };
    q.OnRangeChanged = [this](int a, int c) { calls.push_back("range " + std::to_string(a) + "-" + std::to_string(c)); };
    q.OnEnded = [this] { calls.push_back("end"); };
  }
  GridQuickSelect::Input At(float now, bool held, Vec2 screen = {100, 100}, int exact = 0, int nearest = 0) {
    GridQuickSelect::Input in;
    in.frame = frame++;
    in.now = now;
    in.dt = 1.0f / 60;
    in.held = held;
    in.screen = screen;
    in.exact = exact;
    in.nearest = nearest;
    in.content_y = content_y;
    in.max_content_y = 800;
    in.view_height = 600;
    in.from_top = 300;
    in.from_bottom = 300;
    return in;
  }
  GridQuickSelect::Output Press(int index, float now = 0) {
    auto in = At(now, true, {100, 100}, index, index);
    in.began = true;
    return q.Step(in);
  }
  std::int64_t frame = 0;
  float content_y = 0;
};

TEST(GridQuickSelectTest, OnlyAStillHoldOnASelectableCardStartsARun) {
  const struct {
    const char* what;
    int index;
    float release_at;  // < 0: held
    Vec2 moved_to;
    float scrolled_to;
    bool starts;
  } cases[] = {
      {"held still", 0, -1, {100, 100}, 0, true},
      {"a quick tap", 0, 0.3f, {100, 100}, 0, false},
      {"on a gap", -1, -1, {100, 100}, 0, false},
      {"on the equipped item", 3, -1, {100, 100}, 0, false},
      {"the finger wandered", 0, -1, {100, 140}, 0, false},
      {"within the slop", 0, -1, {110, 110}, 0, true},
      {"the list scrolled under it", 0, -1, {100, 100}, 40, false},
  };
  for (const auto& c : cases) {
    Recorder r;
    r.Press(c.index);
    for (float t = 0.1f; t <= 0.45f; t += 0.1f) {
      const bool held = c.release_at < 0 || t < c.release_at;
      r.content_y = c.scrolled_to * t / 0.4f;
      r.q.Step(r.At(t, held, t > 0.15f ? c.moved_to : Vec2{100, 100}, c.index, c.index));
    }
    EXPECT_EQ(r.q.state() == State::Selecting, c.starts) << c.what;
    if (c.starts) EXPECT_EQ(r.calls, (std::vector<std::string>{"start 0", "range 0-0"})) << c.what;
    else EXPECT_TRUE(r.calls.empty()) << c.what;
  }
}

TEST(GridQuickSelectTest, ARunFollowsTheNearestCardAndItsReleaseIsNoTap) {
  Recorder r;
  r.Press(2);
  r.q.Step(r.At(0.2f, true, {100, 100}, 2, 2));
  const auto began = r.q.Step(r.At(0.41f, true, {100, 100}, 2, 2));
  EXPECT_TRUE(began.selection_began) << "the scroll view stops for the run";
  ASSERT_TRUE(began.content_y.has_value());
  EXPECT_FLOAT_EQ(*began.content_y, 0) << "the offset goes back to where the press was";
  r.q.Step(r.At(0.5f, true, {100, 300}, -1, 6));  // over a gap: the nearest card
  r.q.Step(r.At(0.6f, true, {100, 300}, 6, 6));   // same card: no new range
  r.q.Step(r.At(0.7f, true, {100, 20}, 0, 0));    // back past the anchor
  EXPECT_TRUE(r.q.SuppressElementClicks(r.frame)) << "taps are ignored while selecting";
  const auto end = r.q.Step(r.At(0.8f, false));
  EXPECT_TRUE(end.selection_ended);
  EXPECT_EQ(r.calls, (std::vector<std::string>{"start 2", "range 2-2", "range 2-6", "range 2-0", "end"}));
  EXPECT_TRUE(r.q.SuppressElementClicks(r.frame - 1)) << "the release frame's tap is swallowed";
  EXPECT_FALSE(r.q.SuppressElementClicks(r.frame)) << "the next frame's tap goes through";

  // A grid that empties ends the run; a cancel ends it too.
  r.calls.clear();
  r.Press(1, 1);
  r.q.Step(r.At(1.5f, true, {100, 100}, 1, 1));
  auto gone = r.At(1.6f, true);
  gone.ready = false;
  EXPECT_TRUE(r.q.Step(gone).selection_ended);
  r.Press(1, 2);
  r.q.Step(r.At(2.5f, true, {100, 100}, 1, 1));
  r.q.Cancel(r.frame);
  EXPECT_EQ(r.q.state(), State::Idle);
  EXPECT_EQ(r.calls, (std::vector<std::string>{"start 1", "range 1-1", "end", "start 1", "range 1-1", "end"}));
}

TEST(GridQuickSelectTest, EdgesScrollFasterTheCloserTheFinger) {
  GridQuickSelect q;
  const float band = 120;
  const struct {
    float depth, speed;
  } speeds[] = {{-30, 1300}, {0, 1300}, {60, 250 + 0.25f * 1050}, {120, 250}, {500, 250}};
  for (const auto& s : speeds) EXPECT_FLOAT_EQ(q.EdgeSpeed(s.depth, band), s.speed) << s.depth;

  Recorder r;
  r.content_y = 400;
  r.Press(0);
  r.q.Step(r.At(0.41f, true));
  auto near_bottom = r.At(0.5f, true, {100, 100}, 0, 0);
  near_bottom.from_bottom = 0;
  near_bottom.dt = 0.2f;  // a long frame counts as 0.05 s
  const auto down = r.q.Step(near_bottom);
  ASSERT_TRUE(down.content_y.has_value());
  EXPECT_FLOAT_EQ(*down.content_y, 400 + 1300 * 0.05f);
  auto above = r.At(0.6f, true, {100, 100}, 0, 0);
  above.from_top = -50;
  above.content_y = 10;
  const auto up = r.q.Step(above);
  EXPECT_FLOAT_EQ(*up.content_y, 0) << "never above the top";
  auto short_list = r.At(0.7f, true, {100, 100}, 0, 0);
  short_list.from_bottom = 5;
  short_list.max_content_y = 0;
  EXPECT_FLOAT_EQ(*r.q.Step(short_list).content_y, 0) << "a list shorter than its view stays put";
  // The band is at most a quarter of a short viewport.
  auto small_view = r.At(0.8f, true, {100, 100}, 0, 0);
  small_view.view_height = 200;
  small_view.from_bottom = 60;
  EXPECT_FALSE(r.q.Step(small_view).content_y.has_value());
}

}  // namespace
}  // namespace orv::test

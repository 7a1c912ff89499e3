// Timelines of the pending queue: who opens when, given priorities, delays, keys, the gap after a
// close and covers of the main screen. Each opened popup stays up for a while and then closes.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "game/ui/popup_queue.h"

namespace orv::gameui {
namespace {

// Plays scripted requests against a PopupQueue on a simulated clock and compares which popup
// opened, and when, with the expected list. Play turns each Request into an action that appends an
// Opened and sets a closing time; that closing time is fed back to the queue and also tells it
// whether a popup is up. The expected times rest on a gap of half a second: open at 0, closed at
// 1, next open at 1.5.
struct Request {
  std::string label;
  double at;  // when it is queued
  float delay;
  int priority;
  std::optional<std::string> key;
};

struct Opened {
  std::string label;
  double at;
};

struct Timeline {
  std::string name;
  std::vector<Request> requests;
  std::vector<Opened> expected;
  double open_for = 1.0;       // each popup closes this long after it opened
  double covered_until = -1;   // the main screen is covered before this time
  bool opens_nothing = false;  // the actions open no popup (their conditions failed)
};

constexpr double kStep = 1.0 / 16;  // exact in binary, so the gap compares cleanly

// Each frame notes a due close, then queues due requests, then pumps. This order lets a request
// open in the very frame it is queued. 240 steps of 1/16 s cover 15 seconds.
std::vector<Opened> Play(const Timeline& tl) {
  PopupQueue queue;
  std::vector<Opened> opened;
  std::vector<bool> queued(tl.requests.size(), false);
  std::optional<double> close_at;
  // Declared outside the loop because the queued actions capture it by reference and must record
  // the time they open, not the time they were queued.
  double now = 0;
  for (int frame = 0; frame <= 240; ++frame) {
    now = frame * kStep;
    if (close_at && now + 1e-9 >= *close_at) {
      close_at.reset();
      queue.NoteClosed(now);
    }
    for (std::size_t i = 0; i < tl.requests.size(); ++i) {
      const Request& r = tl.requests[i];
      if (queued[i] || r.at > now + 1e-9) continue;
      // Marked whether or not the queue accepts the request, so a dropped duplicate such as "rate
      // 2" is not offered again on the next frame.
      queued[i] = true;
      queue.Enqueue(
          [&opened, &close_at, &tl, &now, label = r.label] {
            opened.push_back({label, now});
            // With no closing time set, the pump still sees a free screen and can run the next
            // ready entry in the same frame.
            if (!tl.opens_nothing) close_at = now + tl.open_for;
          },
          now, r.delay, r.priority, r.key);
    }
    queue.Pump(now, now < tl.covered_until, [&] { return !close_at.has_value(); },
               [](const PopupQueue::Action& show) { show(); });
  }
  return opened;
}

TEST(PopupQueueTimeline, OpensByPriorityDelayGapAndCover) {
  const Timeline timelines[] = {
      {"lower priority number first, the other after the gap",
       {{"result", 0, 0, 1, "dyson_result"}, {"earnings", 0, 0, 0, "offline_earnings"}},
       {{"earnings", 0}, {"result", 1.5}}},
      {"equal priorities in arrival order",
       {{"first", 0, 0, 10, {}}, {"second", 0, 0, 10, {}}},
       {{"first", 0}, {"second", 1.5}}},
      {"an entry still waiting for its delay does not hold back a ready one",
       {{"late", 0, 3, 0, {}}, {"ready", 0, 0, 10, {}}},
       {{"ready", 0}, {"late", 3}}},
      {"its delay runs from when it was queued, the gap from the last close",
       {{"a", 0, 0, 0, {}}, {"b", 0.2, 1.0, 0, {}}},
       {{"a", 0}, {"b", 1.5}},
       1.0},
      {"a negative delay counts as none",
       {{"now", 0.5, -4, 0, {}}},
       {{"now", 0.5}}},
      {"a key already waiting drops the second request; after the open it is taken again",
       {{"rate 1", 0, 2, 10, "rate_us"}, {"rate 2", 0.5, 0, 10, "rate_us"}, {"rate 3", 2.5, 0, 10, "rate_us"}},
       {{"rate 1", 2}, {"rate 3", 3.5}}},
      {"no key is never a duplicate",
       {{"x", 0, 0, 5, {}}, {"y", 0, 0, 5, {}}},
       {{"x", 0}, {"y", 1.5}}},
      {"nothing opens under a cover; the gap restarts when it lifts",
       {{"offer", 0, 0, 10, "offer_session"}},
       {{"offer", 2.5}},
       1.0,
       2.0},
      {"actions that open nothing let the next ready entry run in the same frame",
       {{"a", 0, 0, 0, {}}, {"b", 0, 0, 1, {}}, {"c", 0, 0, 2, {}}},
       {{"a", 0}, {"b", 0}, {"c", 0}},
       1.0,
       -1,
       true},
  };
  for (const Timeline& tl : timelines) {
    SCOPED_TRACE(tl.name);
    const std::vector<Opened> got = Play(tl);
    // Fatal on a mismatch, since the loop below indexes both lists by the same position.
    ASSERT_EQ(got.size(), tl.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].label, tl.expected[i].label) << "open " << i;
      // Half a step of tolerance means that opening one frame early or late fails.
      EXPECT_NEAR(got[i].at, tl.expected[i].at, kStep / 2 + 1e-9) << got[i].label;
    }
  }
}

TEST(PopupQueue, KeepsSequenceNumbersAndIgnoresMissingActions) {
  PopupQueue q;
  // The refused empty action must not reserve its key: the next call uses "k" again and is
  // accepted.
  EXPECT_FALSE(q.Enqueue({}, 0, 0, 0, "k"));
  EXPECT_TRUE(q.Enqueue([] {}, 0, 0, 0, "k"));
  EXPECT_FALSE(q.Enqueue([] {}, 0, 0, 0, "k"));
  EXPECT_TRUE(q.Enqueue([] {}, 0, 0, 0, {}));
  EXPECT_EQ(q.size(), 2u);
  EXPECT_EQ(q.nextSeq(), 2) << "only accepted entries take a number";
  q.Clear();
  EXPECT_TRUE(q.empty());
  // Clearing drops the entries but leaves the counter at 2, so later entries cannot repeat an
  // earlier number.
  EXPECT_EQ(q.nextSeq(), 2) << "never reset";
}

}  // namespace
}  // namespace orv::gameui

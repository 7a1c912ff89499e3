// Buying ring cells: within the seat, past it through a claim, and the claim's answers.
#include <deque>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "game/events/dyson/dyson_expand.h"

namespace orv::events {
namespace {

TEST(DysonExpand, TheSideToClaim) {
  struct Case {
    const char* what;
    std::int64_t claim_l, claim_r, left_free, right_free;
    std::optional<DysonClaimSide> want;
  };
  const Case cases[] = {
      {"room only on the left, right at a column boundary", 0, 4, 6, 0, DysonClaimSide{false, false}},
      {"equal room, both at boundaries: right", 4, 4, 3, 3, DysonClaimSide{true, true}},
      {"a started right column is finished first", 0, 1, 8, 3, DysonClaimSide{true, true}},
      {"a started left column next", 1, 0, 3, 8, DysonClaimSide{false, true}},
      {"a started left column without room goes right", 1, 0, 0, 8, DysonClaimSide{true, false}},
      {"more room on the left", 0, 0, 8, 4, DysonClaimSide{false, true}},
      {"no room", 3, 3, 0, 0, std::nullopt},
      {"room read as negative is none", 0, 0, -4, -1, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ChooseClaimSide(c.claim_l, c.claim_r, c.left_free, c.right_free, 4), c.want) << c.what;
}

// The event system as the expander sees it: a seat of 24 cells, points for a few buys, claims
// answered from a script.
struct FakeSystem {
  bool in_event = true, affordable = true, report_out = false;
  std::int64_t cells = 24, claim_l = 0, claim_r = 0, left_free = 8, right_free = 8;
  std::int32_t seen = 1;
  std::vector<bool> sent;  // the sides asked for, right = true
  std::deque<DysonExpandPorts::ClaimAnswer> pending;
  std::vector<std::int32_t> planets_checked;
  int granted = 0, changes = 0;

  DysonExpandPorts Ports() {
    return {.in_event = [this] { return in_event; },
            .can_afford = [this] { return affordable; },
            .cells = [this] { return cells; },
            .capacity = [this] { return claim_l + claim_r + 24; },
            .buy_expand = [this] { return affordable ? (++cells, true) : false; },
            .report_in_flight = [this] { return report_out; },
            .gap_free = [this](bool right) { return right ? right_free : left_free; },
            .claim_l = [this] { return claim_l; },
            .claim_r = [this] { return claim_r; },
            .height = [] { return 4; },
            .send_claim = [this](bool right, DysonExpandPorts::ClaimAnswer a) {
              sent.push_back(right);
              pending.push_back(std::move(a));
            },
            .planet_seen = [this] { return seen; },
            .check_planet = [this](std::int32_t p) { planets_checked.push_back(p); },
            .granted = [this](const DysonClaimOutcome&) { ++granted; },
            .state_changed = [this] { ++changes; }};
  }
  // The server's answer to the oldest claim; a grant raises the claim on that side first, as the
  // report's own handling does.
  void Answer(std::optional<DysonClaimOutcome> o) {
    auto a = std::move(pending.front());
    pending.pop_front();
    if (o && o->granted) (o->side == "right" ? claim_r : claim_l) += 1;
    a(o);
  }
};

struct Outcomes {
  std::vector<DysonExpandOutcome> got;
  DysonExpander::Done Sink() {
    return [this](DysonExpandOutcome o) { got.push_back(o); };
  }
};

TEST(DysonExpand, ImmediateOutcomes) {
  struct Case {
    const char* what;
    bool in_event, affordable, report_out;
    std::int64_t cells, left_free, right_free;
    DysonExpandOutcome want;
    std::int64_t cells_after;
  };
  const Case cases[] = {
      {"outside the scene", false, true, false, 10, 8, 8, DysonExpandOutcome::NotInEvent, 10},
      {"too few points", true, false, false, 10, 8, 8, DysonExpandOutcome::NotEnoughPoints, 10},
      {"room in the seat", true, true, false, 10, 8, 8, DysonExpandOutcome::Done, 11},
      {"room in the seat while a report is out", true, true, true, 10, 8, 8, DysonExpandOutcome::Done, 11},
      {"a full seat while a report is out", true, true, true, 24, 8, 8, DysonExpandOutcome::Busy, 24},
      {"a full seat and full gaps", true, true, false, 24, 0, 0, DysonExpandOutcome::NoRoom, 24},
  };
  for (const Case& c : cases) {
    FakeSystem s;
    s.in_event = c.in_event;
    s.affordable = c.affordable;
    s.report_out = c.report_out;
    s.cells = c.cells;
    s.left_free = c.left_free;
    s.right_free = c.right_free;
    DysonExpander e(s.Ports());
    Outcomes out;
    e.TryExpand(out.Sink());
    EXPECT_EQ(out.got, std::vector<DysonExpandOutcome>{c.want}) << c.what;
    EXPECT_EQ(s.cells, c.cells_after) << c.what;
    EXPECT_TRUE(s.sent.empty()) << c.what;
  }
}

TEST(DysonExpand, ClaimsThroughTheServer) {
  const DysonClaimOutcome granted_right{"right", true, false, false, 1};
  const DysonClaimOutcome full{"right", false, true, false, 1};
  const DysonClaimOutcome full_left{"left", false, true, false, 1};

  {  // Granted: the cell is bought; a second buy meanwhile is Busy; a later star is checked.
    FakeSystem s;
    DysonExpander e(s.Ports());
    Outcomes out;
    e.TryExpand(out.Sink());
    ASSERT_EQ(s.sent, std::vector<bool>{true});
    EXPECT_TRUE(e.ClaimInFlight());
    e.TryExpand(out.Sink());
    EXPECT_EQ(out.got, std::vector<DysonExpandOutcome>{DysonExpandOutcome::Busy});
    DysonClaimOutcome later = granted_right;
    later.planet = 3;
    s.Answer(later);
    EXPECT_EQ(out.got.back(), DysonExpandOutcome::Done);
    EXPECT_EQ(s.cells, 25);
    EXPECT_EQ(s.granted, 1);
    EXPECT_EQ(s.planets_checked, std::vector<std::int32_t>{3});
    EXPECT_FALSE(e.ClaimInFlight());
  }
  {  // Full with room on the other side: one more claim there; full too gives NoRoom.
    FakeSystem s;
    DysonExpander e(s.Ports());
    Outcomes out;
    e.TryExpand(out.Sink());
    s.Answer(full);
    ASSERT_EQ(s.sent, (std::vector<bool>{true, false}));
    EXPECT_TRUE(out.got.empty());
    s.Answer(full_left);
    EXPECT_EQ(out.got, std::vector<DysonExpandOutcome>{DysonExpandOutcome::NoRoom});
    EXPECT_EQ(s.sent.size(), 2u);
    EXPECT_EQ(s.cells, 24);
  }
  {  // Full with no room elsewhere: no second claim.
    FakeSystem s;
    s.left_free = 0;
    DysonExpander e(s.Ports());
    Outcomes out;
    e.TryExpand(out.Sink());
    s.Answer(full);
    EXPECT_EQ(out.got, std::vector<DysonExpandOutcome>{DysonExpandOutcome::NoRoom});
    EXPECT_EQ(s.sent.size(), 1u);
  }
  {  // A failed report, and a grant whose cell can no longer be paid for: Failed, the claim kept.
    FakeSystem s;
    DysonExpander e(s.Ports());
    Outcomes out;
    e.TryExpand(out.Sink());
    s.Answer(std::nullopt);
    e.TryExpand(out.Sink());
    s.affordable = false;
    s.Answer(granted_right);
    EXPECT_EQ(out.got, (std::vector<DysonExpandOutcome>{DysonExpandOutcome::Failed, DysonExpandOutcome::Failed}));
    EXPECT_EQ(s.claim_r, 1);
    s.affordable = true;
    e.TryExpand(out.Sink());  // the kept claim makes room: a plain buy
    EXPECT_EQ(out.got.back(), DysonExpandOutcome::Done);
    EXPECT_EQ(s.sent.size(), 2u);
  }
  {  // An answer after the expander is gone still ends the buy, once.
    FakeSystem s;
    Outcomes out;
    {
      DysonExpander e(s.Ports());
      e.TryExpand(out.Sink());
    }
    s.Answer(granted_right);
    EXPECT_EQ(out.got, std::vector<DysonExpandOutcome>{DysonExpandOutcome::Failed});
    EXPECT_EQ(s.cells, 24);
  }
}

}  // namespace
}  // namespace orv::events

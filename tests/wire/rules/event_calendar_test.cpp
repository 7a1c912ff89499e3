/*
 * Checks the weekly calendar arithmetic, the parsing of rotation lists, the pick for a week and
 * the line-up that combines these with registered modes. The calendar tests are plain calls on
 * numbers and texts. The line-up tests share static state: each registers its modes, may configure
 * the weekend, weekday and review lists, and then asks for picks, turns or presence. Their fixture
 * resets that state around each test.
 */
#include "wire/rules/event_calendar.h"

#include <gtest/gtest.h>

namespace orv::online {
namespace {

using Cal = EventCalendar;
// Monday 2026-11-16 00:00 UTC, the start of week 0.
constexpr std::int64_t A = Cal::AnchorMondayUtc;

TEST(EventCalendar, WeeksAndSlotStarts) {
  // Weeks are floored, so the second before the anchor is in week -1. Truncating toward zero would
  // make week 0 two weeks long and shift the rotation before the anchor.
  EXPECT_EQ(Cal::WeekIndex(A - 1), -1);
  EXPECT_EQ(Cal::WeekIndex(A), 0);
  EXPECT_EQ(Cal::WeekIndex(A + 604799), 0);
  EXPECT_EQ(Cal::WeekIndex(A + 604800), 1);
  EXPECT_EQ(Cal::WeekIndex(A - 604800), -1);
  EXPECT_EQ(Cal::WeekIndex(A - 604801), -2);

  // The weekday slot opens on Tuesday, one day into the week, and the weekend slot on Friday, four
  // days in; the last argument is the UTC hour.
  EXPECT_EQ(Cal::SlotStart(EventSlot::Weekday, 0, 0), A + 86400);
  EXPECT_EQ(Cal::SlotStart(EventSlot::Weekend, 0, 15), 1795186800);  // Friday 2026-11-20 15:00 UTC
  EXPECT_EQ(Cal::SlotStart(EventSlot::Weekday, -1, 0), A - 518400);
  // Far past 2038: 64-bit all the way.
  EXPECT_EQ(Cal::SlotStart(EventSlot::Weekday, 1000, 0), A + 1000 * 604800LL + 86400);
  EXPECT_EQ(Cal::WeekIndex(Cal::SlotStart(EventSlot::Weekend, 1000, 23)), 1000);

  const std::int64_t s = Cal::SlotStart(EventSlot::Weekend, 3, 15);
  // LastSlotStart counts a start at the given second itself, NextSlotStart looks strictly after
  // it. The two therefore stay exactly one week apart, on the start as well as one second before
  // it.
  EXPECT_EQ(Cal::LastSlotStart(EventSlot::Weekend, s, 15), s);
  EXPECT_EQ(Cal::NextSlotStart(EventSlot::Weekend, s, 15), s + 604800);
  EXPECT_EQ(Cal::LastSlotStart(EventSlot::Weekend, s - 1, 15), s - 604800);
  EXPECT_EQ(Cal::NextSlotStart(EventSlot::Weekend, s - 1, 15), s);
}

TEST(EventCalendar, SlotTablesAndHomeSlots) {
  EventSlot slot;
  EXPECT_TRUE(Cal::TrySlotStartingOn(2, slot));
  EXPECT_EQ(slot, EventSlot::Weekday);
  EXPECT_TRUE(Cal::TrySlotStartingOn(5, slot));
  EXPECT_EQ(slot, EventSlot::Weekend);
  // Wednesday opens no slot, and the output keeps the value of the call before. Callers have to
  // look at the result before using the slot.
  EXPECT_FALSE(Cal::TrySlotStartingOn(3, slot));
  EXPECT_EQ(slot, EventSlot::Weekend);
  EXPECT_STREQ(Cal::SlotName(EventSlot::Weekday), "weekday");
  EXPECT_EQ(Cal::HomeSlot(EventId::Asteroid), EventSlot::Weekend);
  EXPECT_EQ(Cal::HomeSlot(EventId::Exoplanet), EventSlot::Weekday);
  EXPECT_EQ(Cal::HomeSlot(EventId::None), EventSlot::Weekend);
}

TEST(EventCalendar, ParsesRotationLists) {
  // Tokens are trimmed and put in lower case, blanks are dropped and exoplanet becomes exo.
  // Repeats stay, which gives a mode more turns in the rotation, and so do unknown tokens, which
  // are dealt with only when a week is picked.
  EXPECT_EQ(Cal::Parse(" Dyson , ,EXOPLANET,"), (std::vector<std::string>{"dyson", "exo"}));
  EXPECT_EQ(Cal::Parse("dyson,dyson,gates"), (std::vector<std::string>{"dyson", "dyson", "gates"}));
  EXPECT_TRUE(Cal::Parse("").empty());
  // A list of nothing but blanks counts as empty and yields the slot's default.
  EXPECT_EQ(Cal::Tokens(EventSlot::Weekend, " , "), (std::vector<std::string>{"solar"}));
  // Two entries of the same mode count once and the first one wins, so asteroid1 stays, asteroid3
  // goes and the unknown token is dropped.
  EXPECT_EQ(Cal::ReviewEntries("asteroid1,asteroid3,dyson,bogus").size(), 2u);
  EXPECT_EQ(Cal::ReviewEntries("asteroid1,asteroid3,dyson")[0].Name, "asteroid1");
}

TEST(EventCalendar, PicksPerWeek) {
  struct Row {
    EventSlot slot;
    const char* raw;
    std::int64_t week;
    bool dyson_available;
    const char* expected;
  };
  // The week number modulo the list length picks the entry, floored for negative weeks: with two
  // entries week -1 takes the second and week -2 the first. An unknown or unavailable entry falls
  // back to the default list for the same week, and if that pick is unavailable too the answer is
  // none.
  const Row rows[] = {
      {EventSlot::Weekday, "dyson,exo", 0, true, "dyson"},
      {EventSlot::Weekday, "dyson,exo", 1, true, "exo"},
      {EventSlot::Weekday, "dyson,exo", -1, true, "exo"},
      {EventSlot::Weekday, "dyson,exo", -2, true, "dyson"},
      {EventSlot::Weekend, "", 7, true, "solar"},
      {EventSlot::Weekend, "none", 4, true, "none"},
      {EventSlot::Weekend, "solar,none", 2, true, "solar"},
      {EventSlot::Weekend, "solar,none", 3, true, "none"},
      {EventSlot::Weekday, "gates", 0, true, "dyson"},  // unknown token: the default of that week
      {EventSlot::Weekday, "gates", 1, true, "exo"},
      {EventSlot::Weekday, "dyson", 0, false, "none"},  // fallback is dyson again, also unavailable
      {EventSlot::Weekday, "dyson", 1, false, "exo"},
  };
  for (const Row& r : rows) {
    auto test = [&](EventId id) { return id != EventId::Dyson || r.dyson_available; };
    EXPECT_EQ(Cal::PickForWeek(r.slot, std::string_view(r.raw), r.week, test).Name, r.expected)
        << r.raw << " week " << r.week;
  }
}

// EventLineup holds its members and lists in static state, so a leftover registration would change
// the picks of the next test. ShowEverything is cleared separately because one test sets it to a
// lambda that refers to a local variable, which is gone once the test body returns.
class EventLineupTest : public ::testing::Test {
 protected:
  void SetUp() override { EventLineup::Reset(); }
  void TearDown() override {
    EventLineup::Reset();
    EventLineup::ShowEverything = nullptr;
  }
  // A mode that is available, holds no player and runs no slot. The counter is kept by pointer and
  // must outlive the registration.
  static EventLineup::Member Simple(int* refreshed = nullptr) {
    EventLineup::Member m;
    m.Available = [] { return true; };
    m.HoldsPlayer = [] { return false; };
    m.RunningSlot = [] { return std::nullopt; };
    m.Refresh = [refreshed] {
      if (refreshed) ++*refreshed;
    };
    return m;
  }
};

TEST_F(EventLineupTest, UnregisteredModesFallBackAndRegistrationRefreshesAll) {
  int dyson_refreshes = 0;
  EventLineup::Register(EventId::Dyson, Simple(&dyson_refreshes));
  EventLineup::Configure("", "exo", "");
  // Only dyson is registered, so the configured exo can't be picked. The fallback is dyson in week
  // 0 but exo again in week 1, which leaves none.
  EXPECT_EQ(EventLineup::PickInWeek(EventSlot::Weekday, 0).Name, "dyson");
  EXPECT_EQ(EventLineup::PickInWeek(EventSlot::Weekday, 1).Name, "none");
  // Earlier calls may have refreshed the mode already, so only the step caused by the second
  // registration is checked.
  const int before = dyson_refreshes;
  EventLineup::Register(EventId::Exoplanet, Simple());
  EXPECT_EQ(dyson_refreshes, before + 1);
  EXPECT_EQ(EventLineup::PickInWeek(EventSlot::Weekday, 0).Name, "exo");
  EXPECT_EQ(EventLineup::PickInWeek(EventSlot::Weekday, 1).Name, "exo");
}

TEST_F(EventLineupTest, RunningAndNextTurns) {
  EventLineup::Register(EventId::Dyson, Simple());
  EventLineup::Register(EventId::Exoplanet, Simple());
  const std::int64_t start = Cal::SlotStart(EventSlot::Weekday, 0, 10);  // dyson's week
  // A full week, so a turn reaches into the following calendar week and ends just as the next
  // weekday slot opens. That slot belongs to exo, hence no running dyson turn at start + d.
  const std::int64_t d = 168 * 3600;
  EventLineup::Turn turn;
  EXPECT_TRUE(EventLineup::TryRunningTurn(EventId::Dyson, start, 10, d, turn));
  EXPECT_EQ(turn.StartsAt, start);
  EXPECT_EQ(turn.Name, "dyson");
  EXPECT_FALSE(EventLineup::TryRunningTurn(EventId::Dyson, start + d, 10, d, turn));
  // Monday of the next week: the window that began last Tuesday still runs.
  EXPECT_TRUE(EventLineup::TryRunningTurn(EventId::Dyson, Cal::WeekStart(1) + 60, 10, d, turn));
  EXPECT_EQ(turn.StartsAt, start);

  EXPECT_TRUE(EventLineup::TryNextTurn(EventId::Dyson, start, 10, turn));  // skips the start itself
  // Dyson and exo alternate, so dyson's next turn is two weeks on and exo's one.
  EXPECT_EQ(turn.StartsAt, Cal::SlotStart(EventSlot::Weekday, 2, 10));
  EXPECT_TRUE(EventLineup::TryNextTurn(EventId::Exoplanet, start, 10, turn));
  EXPECT_EQ(turn.StartsAt, Cal::SlotStart(EventSlot::Weekday, 1, 10));
  EXPECT_FALSE(EventLineup::TryNextTurn(EventId::Terraform, start, 10, turn));
}

TEST_F(EventLineupTest, HasHonoursTheHeldPlayerAndReviewList) {
  bool solar_holds = false, terra_holds = false;
  auto solar = Simple();
  solar.HoldsPlayer = [&] { return solar_holds; };
  solar.RunningSlot = [] { return std::optional<EventSlot>(EventSlot::Weekend); };
  auto terra = Simple();
  terra.HoldsPlayer = [&] { return terra_holds; };
  terra.RunningSlot = [] { return std::optional<EventSlot>(EventSlot::Weekend); };
  EventLineup::Register(EventId::Solar, solar);
  EventLineup::Register(EventId::Terraform, terra);
  const std::int64_t now = Cal::SlotStart(EventSlot::Weekend, 0, 0) + 10;
  EXPECT_TRUE(EventLineup::Has(EventId::Solar, now));
  // A mode that holds the player takes its running slot from the mode the rotation picked:
  // Terraform shows and Solar does not, though nothing was configured.
  terra_holds = true;
  EXPECT_TRUE(EventLineup::Has(EventId::Terraform, now));
  EXPECT_FALSE(EventLineup::Has(EventId::Solar, now));
  EXPECT_FALSE(EventLineup::Has(EventId::Dyson, now));  // not registered

  bool show_everything = true;
  EventLineup::ShowEverything = [&] { return show_everything; };
  // While ShowEverything answers true, a filled review list alone decides: Terraform is there even
  // at time 0, and Solar is not.
  EventLineup::Configure("", "", "terraform");
  EXPECT_TRUE(EventLineup::Has(EventId::Terraform, 0));
  EXPECT_FALSE(EventLineup::Has(EventId::Solar, now));
  EXPECT_EQ(EventLineup::NameFor(EventId::Terraform, 12345).value_or(""), "terraform");
  // The flag stays true here; emptying the review list is enough to bring the normal rules back.
  EventLineup::Configure("", "", "");
  terra_holds = false;
  EXPECT_TRUE(EventLineup::Has(EventId::Solar, Cal::WeekStart(0)));  // picked this week, any hour
  EXPECT_FALSE(EventLineup::Has(EventId::Terraform, Cal::WeekStart(0)));
}

}  // namespace
}  // namespace orv::online

/*
 * Pins the event rules with worked examples: day keys, schedule windows, score order and growth
 * bounds, guest names, reward bands, the JSON answers and the config reader. Most tests run a
 * table of cases through one or two functions and print the case when it fails. Window tests build
 * an EventSchedule, ask WindowAt about an instant in Unix seconds and compare the times it
 * returns, while Judge is given milliseconds. Wire tests fill a BoardAnswer, write it, then read
 * it back or compare the two writers. The tests share only constants, so none depends on another
 * having run.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "wire/events/event_score.h"
#include "wire/events/event_wire.h"
#include "wire/events/events_config.h"
#include "wire/events/leaderboard_identity.h"
#include "wire/events/rank_bands.h"
#include "wire/events/utc_day.h"

namespace orv::events {
namespace {

constexpr std::int64_t kH = 3600;
// Unix seconds at UTC midnight: 1772409600 is exactly 20514 days of 86400 seconds, so adding whole
// days lands on midnight again.
constexpr std::int64_t kMon = 1772409600;  // 2026-03-02, a Monday
constexpr std::int64_t kTue = kMon + 86400;
constexpr std::int64_t kWed = kTue + 86400;
constexpr std::int64_t kSun = kMon + 6 * 86400;

TEST(UtcDay, KeysWeekdaysAndStrictParsing) {
  EXPECT_EQ(KeyOf(kTue + 5), "2026-03-03");
  EXPECT_EQ(IsoWeekday(kTue), 2);
  EXPECT_EQ(IsoWeekday(kSun + 86399), 7);
  // Days are floored below zero too: second -1 is the last second of 1969, which a division
  // truncating toward zero would put on 1970-01-01.
  EXPECT_EQ(KeyOf(-1), "1969-12-31");
  EXPECT_EQ(ParseDay("2026-03-03"), kTue);
  EXPECT_EQ(ParseDay("2100-01-01"), std::optional<std::int64_t>(4102444800));  // past 2038
  // A one-digit month, 29 February outside a leap year, month 13, a prefixed key, an empty text
  // and a trailing character. The last one fails a parser that stops after ten characters without
  // checking for the end.
  for (const char* bad : {"2026-3-03", "2026-02-29", "2026-13-01", "aon-2026-03-03", "", "2026-03-03x"})
    EXPECT_FALSE(ParseDay(bad)) << bad;
}

// Turns a duration of 72 hours, which default parameters carry, into the 24 hours the cases below
// expect. A case that really wants 72 hours would be shortened as well, so it has to construct its
// EventSchedule directly.
EventSchedule Tournament(ScheduleParams p = {}) {
  if (p.duration_hours == 72) p.duration_hours = 24;
  return EventSchedule(WindowModel::Weekdays, EventId::None, p);
}

// The tournament's window examples.
TEST(TournamentWindow, WorkedExamples) {
  // The text in what is printed on a failure; starts and ends are Unix seconds.
  struct Case {
    const char* what;
    ScheduleParams params;
    std::int64_t now;
    bool always_on;
    bool active;
    const char* key;
    std::int64_t starts, ends;
  };
  // Tuesday only, from 20:00. With the helper's 24 hours the window crosses midnight and closes on
  // Wednesday at 20:00, which is why Wednesday morning still carries Tuesday's key.
  ScheduleParams evening;
  evening.weekdays = {2};
  evening.start_hour_utc = 20;
  // A window includes its start second and excludes its end second. At Wednesday 00:00 Tuesday's
  // window is therefore over, and the answer describes the coming one: Friday 2026-03-06, two to
  // three days after Wednesday. In always-on mode the gap itself becomes an active window, from
  // the previous end to the next start, and its key is aon- plus the date of that next start.
  const Case cases[] = {
      {"the start second runs", {}, kTue, false, true, "2026-03-03", kTue, kTue + 24 * kH},
      {"the end second is over: the next start names it", {}, kWed, false, false, "2026-03-06", kWed + 2 * 86400,
       kWed + 3 * 86400},
      {"19:59 before a 20:00 start", evening, kTue + 20 * kH - 60, false, false, "2026-03-03", kTue + 20 * kH,
       kTue + 44 * kH},
      {"Wednesday 10:00 runs with Tuesday's key", evening, kWed + 10 * kH, false, true, "2026-03-03", kTue + 20 * kH,
       kWed + 20 * kH},
      {"Monday in always-on mode: the gap until Tuesday", {}, kMon + 12 * kH, true, true, "aon-2026-03-03", kMon, kTue},
  };
  for (const Case& c : cases) {
    // The second argument holds the always-on flag, the key of a window already joined and the
    // line-up. A weekday schedule is tested here without the last two.
    const EventWindow w = Tournament(c.params).WindowAt(c.now, {c.always_on, "", nullptr});
    EXPECT_EQ(w.IsActive, c.active) << c.what;
    EXPECT_EQ(w.Key, c.key) << c.what;
    EXPECT_EQ(w.StartsAt, c.starts) << c.what;
    EXPECT_EQ(w.EndsAt, c.ends) << c.what;
    EXPECT_FALSE(w.HasSlot) << c.what;
  }
}

TEST(TournamentWindow, ParametersAreClampedAndWeekdaysCleaned) {
  struct Case {
    std::vector<int> days;
    int hour, hours;
    std::vector<int> want_days;
    int want_hour;
    std::int64_t want_seconds;
  };
  // Days outside 1 to 7 are dropped, repeats are merged and the rest is sorted; if none is left,
  // the list becomes 2, 5, 7. The hour is held to 0 to 23 and the duration to 1 to 168 hours, so
  // -5 hours gives 3600 seconds and 500 hours gives 604800.
  const Case cases[] = {
      {{0, 9, -1}, 0, 24, {2, 5, 7}, 0, 86400},  {{7, 2, 2, 5}, -3, 0, {2, 5, 7}, 0, 3600},
      {{}, 30, -5, {2, 5, 7}, 23, 3600},          {{1}, 12, 500, {1}, 12, 168 * kH},
  };
  for (const Case& c : cases) {
    ScheduleParams p;
    p.weekdays = c.days;
    p.start_hour_utc = c.hour;
    p.duration_hours = c.hours;
    const EventSchedule s(WindowModel::Weekdays, EventId::None, p);
    EXPECT_EQ(s.ActiveWeekdays(), c.want_days);
    EXPECT_EQ(s.StartHour(), c.want_hour);
    EXPECT_EQ(s.DurationSeconds(), c.want_seconds);
  }
}

TEST(TournamentWindow, AWindowLongerThanTheGapEndsAtTheNextStart) {
  ScheduleParams p;
  p.weekdays = {2, 5};
  p.duration_hours = 168;
  const EventSchedule s(WindowModel::Weekdays, EventId::None, p);
  // By its duration alone Tuesday's window would last seven days and overlap Friday's. It is cut
  // to three days, so an instant belongs to one window and one key.
  const EventWindow w = s.WindowAt(kWed);
  EXPECT_EQ(w.Key, "2026-03-03");
  EXPECT_EQ(w.EndsAt, kTue + 3 * 86400);  // Friday's start takes over
  // The cut has to apply when only the key is known: adding 168 hours to the key's date would give
  // an end four days later than the window's own.
  EXPECT_EQ(s.EndsAtForKey("2026-03-03"), w.EndsAt);
}

// The event modes' window models: line-up slot (held, rolling, always-on) and the weekly gates window.
TEST(ModeWindows, WorkedExamples) {
  // The first list fills the weekend slot and the second the weekday slot; the token asteroid3
  // gives the weekend to the Asteroid mode.
  const auto lineup = online::LineupPlan::FromRaw("asteroid3", "dyson");
  const EventSchedule asteroid(WindowModel::LineupSlot, EventId::Asteroid, {});
  const std::int64_t fri = kMon + 4 * 86400;  // 2026-03-06
  EventWindow w = asteroid.WindowAt(fri + 10 * kH, {false, "", &lineup});
  EXPECT_TRUE(w.IsActive);
  EXPECT_EQ(w.Key, "2026-03-06");
  EXPECT_EQ(w.EndsAt, fri + 72 * kH);
  // Joining stops 1800 seconds, half an hour, before a scheduled window ends. The always-on gap
  // further down has no such lead: there both times are equal.
  EXPECT_EQ(w.JoinClosesAt, fri + 72 * kH - 1800);
  EXPECT_EQ(asteroid.SlotParam(w), std::string("weekend"));
  // Held: the line-up moved the slot to another mode, the joined window still runs to its end.
  const auto solar_only = online::LineupPlan::FromRaw("solar", "dyson");
  w = asteroid.WindowAt(fri + 10 * kH, {false, "2026-03-06", &solar_only});
  EXPECT_TRUE(w.IsActive);
  EXPECT_EQ(w.Key, "2026-03-06");
  // A held key keeps the window alive only up to its own end; the end second is already outside.
  EXPECT_FALSE(asteroid.WindowAt(fri + 72 * kH, {false, "2026-03-06", &solar_only}).IsActive);
  // Always-on: one second after the end the gap is a window until the next start.
  w = asteroid.WindowAt(fri + 72 * kH + 1, {true, "", &lineup});
  EXPECT_TRUE(w.IsActive);
  EXPECT_EQ(w.Key, "aon-2026-03-13");
  EXPECT_EQ(w.JoinClosesAt, w.EndsAt);
  // The prefix decides what the date means. An aon- key names the start that closes the gap, so
  // its end is the date itself, while a dbg- key ends a full 72 hours after its date. A text that
  // holds no date gives 0.
  EXPECT_EQ(asteroid.EndsAtForKey("aon-2026-03-13"), fri + 7 * 86400);
  EXPECT_EQ(asteroid.EndsAtForKey("dbg-2026-03-13"), fri + 7 * 86400 + 72 * kH);
  EXPECT_EQ(asteroid.EndsAtForKey("soon"), 0);
  // A key's end comes from the clamped hour and duration, as the window's own end does.
  ScheduleParams odd;
  odd.start_hour_utc = 30;
  odd.duration_hours = 500;
  const EventSchedule clamped(WindowModel::LineupSlot, EventId::Asteroid, odd);
  // Hour 30 counts as 23 and 500 hours as 168, so the window from Friday 6 March 23:00 ends on
  // Friday 13 March at 23:00.
  EXPECT_EQ(clamped.EndsAtForKey("2026-03-06"), fri + 23 * kH + 168 * kH);
  EXPECT_EQ(clamped.EndsAtForKey("2026-03-06"), clamped.WindowAt(fri + 23 * kH, {false, "2026-03-06", &lineup}).EndsAt);

  // A rolling schedule repeats periods of whole days counted from the anchor, and 25 hours round
  // up to 2 days. Three days and five seconds after the anchor is thus inside the second period,
  // which began on day 2 and ends on day 4.
  ScheduleParams rolling;
  rolling.rolling = true;
  rolling.duration_hours = 25;
  const EventSchedule dyson(WindowModel::LineupSlot, EventId::Dyson, rolling);
  const std::int64_t anchor = 1792972800;  // 2026-10-26
  w = dyson.WindowAt(anchor + 3 * 86400 + 5);
  EXPECT_EQ(w.Key, "2026-10-28");  // a 2-day period
  EXPECT_EQ(w.EndsAt, anchor + 4 * 86400);
  EXPECT_EQ(dyson.EndsAtForKey(w.Key), w.EndsAt);

  // With default parameters the weekly window opens on Tuesday 00:00 and lasts 72 hours. Friday
  // 00:00 is its end and no longer active.
  const EventSchedule gates(WindowModel::Weekly, EventId::None, {});
  w = gates.WindowAt(kTue + 10 * kH);
  EXPECT_TRUE(w.IsActive);
  EXPECT_EQ(w.EndsAt, kTue + 3 * 86400);
  EXPECT_EQ(w.JoinClosesAt, kTue + 3 * 86400 - 1800);
  EXPECT_EQ(w.NextStartsAt, kTue + 7 * 86400);
  EXPECT_FALSE(w.HasSlot);
  EXPECT_FALSE(gates.WindowAt(kTue + 3 * 86400).IsActive);
}

TEST(Scores, CompareIsATotalOrder) {
  struct Case {
    EventScore a, b;
    int want;
  };
  // The second number of a pair decides first and the first number only breaks a tie, so {9.9, 3}
  // is below {1.0, 4}. A default score ranks below {1, 0}, and the negative {-1, 9} ranks equal to
  // a default one despite its large second number.
  const Case cases[] = {
      {{}, {}, 0},           {{}, {1, 0}, -1},      {{1, 0}, {}, 1},        {{9.9, 3}, {1.0, 4}, -1},
      {{5, 3}, {1, 4}, -1},  {{2, 4}, {1.5, 4}, 1}, {{2, 4}, {2, 4}, 0},    {{-1, 9}, {}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(EventScore::Compare(c.a, c.b), c.want) << c.a.sm << "e" << c.a.se;
}

TEST(Scores, FormsAndTheGrowthCeiling) {
  ScoreRules big;
  EXPECT_TRUE(big.WellFormed(1.0, 400));
  // The first number must be finite, at least 1 and below 10. This gives a positive value a single
  // form, which comparing the second number first relies on.
  for (double sm : {std::nan(""), std::numeric_limits<double>::infinity(), 0.5, 10.0, -2.0})
    EXPECT_FALSE(big.WellFormed(sm, 3)) << sm;
  EXPECT_FALSE(big.WellFormed(1.0, 2'000'000));
  // A level is a whole count, so here the form check also asks whether the pair multiplies out to
  // a whole number.
  ScoreRules level;
  level.model = ScoreModel::Level;
  EXPECT_TRUE(level.WellFormed(1.23, 2));   // 123
  EXPECT_FALSE(level.WellFormed(1.234, 1)); // 12.34
  // Counted from the join (at 0), never from the last best: 12 orders at the start and 60 an
  // hour, whatever the best so far and whenever it came.
  big.growth.bound_first = true;
  struct Case {
    EventScore next, best;
    std::int64_t now_ms;
    ScoreVerdict want;
  };
  // The bound in orders of ten is 12 + 60 * hours: 42 after half an hour, 43 after 31 minutes, 312
  // after five hours. It is met at exactly 1 times that power, so {1, 12} passes at the join and
  // {1.1, 12} does not. 1e312 is past the largest double, so the comparison must work on the
  // pairs.
  const Case cases[] = {
      {{1, 12}, {}, 0, ScoreVerdict::Ok},
      {{1.1, 12}, {}, 0, ScoreVerdict::TooHigh},
      {{1, 42}, {}, 1'800'000, ScoreVerdict::Ok},
      // A best just under the bound lends no slack of its own: a minute later the bound is one order up.
      {{1, 43}, {9.9, 41}, 1'860'000, ScoreVerdict::Ok},
      {{1, 44}, {9.9, 41}, 1'860'000, ScoreVerdict::TooHigh},
      {{1, 300}, {1, 10}, 5 * 3'600'000, ScoreVerdict::Ok},
      {{1.1, 312}, {1, 300}, 5 * 3'600'000, ScoreVerdict::TooHigh},
      {{9, 9}, {1, 10}, 1000, ScoreVerdict::NotHigher},
  };
  for (const Case& c : cases)
    EXPECT_EQ(big.Judge(c.next, c.best, 0, c.now_ms), c.want) << c.next.sm << "e" << c.next.se << " at " << c.now_ms;
  // Further lines hold a run that slows down: the bound is the lowest line.
  big.growth.lines = {{20, 6}, {25, 1}};
  // The added lines join the base line instead of replacing it. At the join the candidates are 12,
  // 20 and 25, after one hour 72, 26 and 26, after five hours 312, 50 and 30; the smallest of each
  // three is the bound tested here.
  for (const Case& c : {Case{{1, 12}, {}, 0, ScoreVerdict::Ok}, Case{{1.1, 12}, {}, 0, ScoreVerdict::TooHigh},
                        Case{{1, 26}, {}, 3'600'000, ScoreVerdict::Ok}, Case{{1.1, 26}, {}, 3'600'000, ScoreVerdict::TooHigh},
                        Case{{1, 30}, {1, 29}, 5 * 3'600'000, ScoreVerdict::Ok},
                        Case{{1.1, 30}, {1, 29}, 5 * 3'600'000, ScoreVerdict::TooHigh}})
    EXPECT_EQ(big.Judge(c.next, c.best, 0, c.now_ms), c.want) << c.next.sm << "e" << c.next.se << " at " << c.now_ms;
  big.growth.lines.clear();
  // The account's standing lifts the whole bound, not only a first score's.
  big.growth.from_progress = true;
  // The last argument is the account's standing. Its 90 orders and the 12 allowed at the start
  // make about 102 after one second, between the accepted 100 and the refused 103.
  EXPECT_EQ(big.Judge({1, 100}, {1, 95}, 0, 1000, {1, 90}), ScoreVerdict::Ok);
  EXPECT_EQ(big.Judge({1, 103}, {1, 95}, 0, 1000, {1, 90}), ScoreVerdict::TooHigh);
  big.growth.bound_first = false;
  EXPECT_EQ(big.Judge({1, 900000}, {}, 0, 1000), ScoreVerdict::Ok);  // bounded by the form only
}

// The name is "Guest" and a six-digit number computed from the id alone, so an id keeps its name
// without storing it. For "a", character code 97, the number is 100097; an empty id gives an empty
// name.
TEST(Identity, GuestNames) {
  EXPECT_EQ(GuestName("a"), "Guest100097");
  EXPECT_EQ(GuestName(""), "");
  EXPECT_EQ(GuestName("uid-42"), GuestName("uid-42"));
  EXPECT_EQ(GuestName("uid-42").size(), 11u);
}

// Three bands for one fixed rank, then four that reach down to a percentage of the bucket. The
// order from best to worst matters, because a percentage band begins right after the band above
// it.
std::vector<RankBand> DefaultBands() {
  return {{"first", 1, 0, {}}, {"second", 2, 0, {}}, {"third", 3, 0, {}}, {"top10", 0, 10, {}},
          {"top20", 0, 20, {}}, {"top50", 0, 50, {}}, {"bottom50", 0, 100, {}}};
}

TEST(RankBands, RangesForBucketSizes) {
  const auto bands = DefaultBands();
  struct Case {
    int members;
    const char* want;
  };
  // Percentages round down. With 37 members 10, 20, 50 and 100 percent end at ranks 3, 7, 18 and
  // 37: the first adds nothing after rank 3 and drops out, the others become 4-7, 8-18 and 19-37.
  // A count of zero or less gives no ranges.
  const Case cases[] = {{100, "1 2 3 4-10 11-20 21-50 51-100"}, {12, "1 2 3 4-6 7-12"}, {20, "1 2 3 4 5-10 11-20"},
                        {37, "1 2 3 4-7 8-18 19-37"},           {2, "1 2"},             {0, ""}, {-4, ""}};
  for (const Case& c : cases) {
    std::string got;
    for (const RankRange& r : RankBands::Ranges(bands, c.members)) got += (got.empty() ? "" : " ") + r.Label();
    EXPECT_EQ(got, c.want) << c.members;
  }
  RankRange r;
  // Finds the range just better than the one holding the rank: rank 30 lies in 21-50, so the
  // answer is 11-20. Rank 1 has nothing above it.
  ASSERT_TRUE(RankBands::TryFindNextAbove(bands, 100, 30, r));
  EXPECT_EQ(r.Label(), "11-20");
  ASSERT_TRUE(RankBands::TryFindNextAbove(bands, 100, 4, r));
  EXPECT_EQ(r.Label(), "3");
  EXPECT_FALSE(RankBands::TryFindNextAbove(bands, 100, 1, r));
}

TEST(Wire, RecordsRoundTripInEachDialect) {
  for (EventModeId id : {EventModeId::Tournament, EventModeId::Asteroid, EventModeId::Dyson, EventModeId::Gates}) {
    const ModeDescriptor& d = ModeDescriptors::Of(id);
    BoardAnswer a;
    a.success = true;
    a.window = EventWindow{"2026-03-03", true, kTue, kWed, kWed, kWed + 86400, EventSlot::Weekday, false};
    a.player = PlayerRecord{"u1", "<b>Star</b>", true, 2, true, EventScore::FromValue(120), 4, 3, ""};
    a.rows.push_back({"u2", "Guest100097", "DE", EventScore::FromValue(300), 5, 10, 9, 1});
    a.rows_included = true;
    a.pending_result = ResultRecord{"2026-02-27", 2, 3, 1, 40, EventScore::FromValue(7), 2, {{"Gem", 50}}, false, 1, 2};
    a.throttled = true;
    const Json j = EventWire::WriteBoard(d, a);
    EXPECT_TRUE(j.contains(d.dialect == WireDialect::Tournament ? "leaderboard" : "bucket")) << d.name;
    std::string err;
    const auto back = EventWire::ReadBoard(d, j, &err);
    ASSERT_TRUE(back) << d.name << ": " << err;
    EXPECT_EQ(back->window->Key, "2026-03-03");
    EXPECT_EQ(back->player->player_name, "<b>Star</b>");  // plain text both ways
    // Scores are checked with Compare, since what must survive the trip is the value and not the
    // form a dialect gives it.
    EXPECT_EQ(EventScore::Compare(back->rows.at(0).best, EventScore::FromValue(300)), 0) << d.name;
    EXPECT_EQ(back->pending_result->rewards, (std::vector<Reward>{{"Gem", 50}}));
    EXPECT_TRUE(back->throttled);
  }
  const ModeDescriptor& t = ModeDescriptors::Of(EventModeId::Tournament);
  // Optional texts left empty go out as JSON null and not as empty strings.
  const Json join = EventWire::WriteOpen(t, {"N", "", "", true, "k", "", true, ""}, true);
  EXPECT_FALSE(join["includeLeaderboard"].get<bool>());
  EXPECT_TRUE(join["grantedKey"].is_null());
  EXPECT_TRUE(join["countryCode"].is_null());
  std::string err;
  // A number sent as text is refused, not converted, and the error names the member at fault.
  EXPECT_FALSE(EventWire::ReadSubmit(t, Json{{"sm", "1"}, {"se", 3}}, &err));
  EXPECT_EQ(err, "sm");
}

// The server answers with WriteBoardText: the text of WriteBoard's value in every dialect, for
// names that need escaping or are not UTF-8 and for scores the library writes in its own forms.
TEST(Wire, AnAnswersTextIsItsValuesDump) {
  const ModeDescriptor& t = ModeDescriptors::Of(EventModeId::Tournament);
  BoardAnswer submit;  // an accepted report as the engine answers it (kept from before the text)
  submit.success = submit.improved = true;
  submit.window = EventWindow{"2026-12-29", true, 1798502400, 1798588800, 1798588800, 1798761600};
  submit.player = PlayerRecord{"bd12dcbc", "Guest912085", false, 1, true, {1.5, 30}, 0, 1, ""};
  submit.content_version = "b8e130dd8047600d";
  submit.config = Json::parse(R"({"bucketSize":100,"leagues":[{}],"rankRewards":{}})");
  // A literal, so a change that alters both writers in the same way still shows up. Member order
  // and number spelling are part of what it fixes.
  EXPECT_EQ(EventWire::WriteBoardText(t, submit),
            R"({"success":true,"message":"","disabled":false,"tournament":{"key":"2026-12-29","isActive":true,)"
            R"("startsAt":1798502400,"endsAt":1798588800,"nextStartsAt":1798761600},"player":{"userId":"bd12dcbc",)"
            R"("playerName":"Guest912085","hasChosenName":false,"leagueIndex":1,"joined":true,"best":{"sm":1.5,)"
            R"("se":30},"rank":1},"leaderboard":[],"leaderboardIncluded":false,"promotion":{"promoteCount":0,)"
            R"("demoteCount":0},"contentVersion":"b8e130dd8047600d","config":{"bucketSize":100,"leagues":[{}],)"
            R"("rankRewards":{}},"joined":false,"improved":true,"notJoined":false,"notActive":false,"throttled":false,)"
            R"("pendingRewardBlocked":false})");

  BoardAnswer full = submit;
  full.rows.push_back({"u2", "Quote \"q\" back\\slash", "DE", {9.999999999999998, 12}, 5, 10, 9, 1});
  full.rows.push_back({"u3", "tab\tnew\nline\x01\x7f", "", {1e300, -3}, 0, -1, 0, 0});
  full.rows.push_back({"u4", "Zo\xc3\xab \xe2\x98\x85", "FR", {2.0, 7}, 1, 2, 3, 2});
  // A strict dump throws on bytes that are not UTF-8, while the replace handler used below writes
  // a replacement character. NaN has no JSON number and the library writes null for it.
  full.rows.push_back({"u5", "bad \xc3 \xff\xfe end", "", {std::numeric_limits<double>::quiet_NaN(), 0}, 0, 0, 0, 0});
  // The library keeps the sign of a negative zero, so the text writer has to as well.
  full.rows.push_back({"u6", "", "", {-0.0, 0}, 0, 0, 0, 0});
  full.rows_included = true;
  full.pending_result = ResultRecord{"2026-02-27", 2, 3, 1, 40, {7.25, 1}, 2, {{"Gem", 50}, {"Chest\"", -1}}, false, 1, 2};
  full.last_result = ResultRecord{"2026-02-20", 1, 1, 9, 9, {0.1, 0}, 0, {}, true, 3, 4};
  full.unsettled = full.throttled = full.rejected = full.join_closed = true;
  full.retry_after_ms = 1234;
  full.server_time = 1798550000;
  full.member_count = 37;
  full.error = "THROTTLED";
  full.message = "Too soon \u00e9";
  full.config = Json::parse(R"({"ring":{"cells":[1,2.5,"\u00e9"],"x":null},"neg":-7})");
  BoardAnswer empty;
  // The dump settings mean compact output, non-ASCII characters left as they are and bad bytes
  // replaced. The default answer covers the members that are absent when nothing was filled in.
  for (const ModeDescriptor& d : ModeDescriptors::All())
    for (const BoardAnswer* a : {&submit, &full, &empty})
      EXPECT_EQ(EventWire::WriteBoardText(d, *a),
                EventWire::WriteBoard(d, *a).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))
          << d.name;
}

// A level read back from a damaged row (past any whole count, below zero) is written as a count
// within the 64-bit range, in both forms of the answer.
TEST(Wire, ALevelPastAnyCountIsWrittenWithinIt) {
  const ModeDescriptor& d = ModeDescriptors::Of(EventModeId::Gates);
  ASSERT_EQ(d.score_model, ScoreModel::Level);
  struct Case {
    EventScore best;
    std::int64_t level;
  };
  // 9.7e189 is far past the 64-bit range, and casting such a double to an integer is undefined in
  // C++, so the limit has to be applied before the cast.
  const Case cases[] = {{{9.7, 189}, std::numeric_limits<std::int64_t>::max()},
                        {{5.0, 2}, 500},
                        {{-3.0, 4}, 0}};
  for (const Case& c : cases) {
    BoardAnswer a;
    a.success = true;
    a.player = PlayerRecord{"u1", "Pilot", true, 1, true, c.best, 0, 1, ""};
    const Json j = Json::parse(EventWire::WriteBoardText(d, a));
    EXPECT_EQ(j.at("player").at("level").get<std::int64_t>(), c.level) << c.best.sm << "e" << c.best.se;
    EXPECT_EQ(EventWire::WriteBoard(d, a).at("player").at("level").get<std::int64_t>(), c.level);
  }
}

TEST(EventsConfig, TheShippedScheduleReadsAndBadMembersAreRefused) {
  std::string error;
  // Reads the real file from the source tree, so editing its leagues, bands, rewards or growth
  // lines can fail the checks below.
  const auto c = LoadEventsConfig(std::string(ORV_SOURCE_DIR) + "/assets/server/events.json", &error);
  ASSERT_TRUE(c) << error;
  EXPECT_EQ(c->Of(EventModeId::Tournament).leagues, 5);
  EXPECT_EQ(RankBands::RewardsFor(c->Of(EventModeId::Tournament).league_rewards.at(1), 1).at(0).type, "Gem");
  EXPECT_EQ(c->Of(EventModeId::Asteroid).bands.size(), 7u);
  // Each text is valid JSON with a wrong member, or a wrong root in the case of the bare list. One
  // such member refuses the whole config; it is not skipped in favour of a default.
  for (const char* bad : {R"({"tournament":{"bucketSize":0}})", R"({"asteroid":{"rankRewards":{"1":[]}}})",
                          R"({"tournament":{"rankRewards":{"x":[]}}})", R"({"alwaysOn":"yes"})", "[]",
                          R"({"dyson":{"growth":{"lines":{"start":1}}}})", R"({"dyson":{"growth":{"lines":[3]}}})",
                          R"({"dyson":{"growth":{"lines":[{"start":-1,"perHour":1}]}}})",
                          R"({"dyson":{"growth":{"lines":[{},{},{},{},{},{},{},{},{}]}}})"})
    EXPECT_FALSE(ParseEventsConfig(bad, &error)) << bad;
  // The Dyson run's lines as shipped, and a list given replaces them.
  EXPECT_EQ(c->Of(EventModeId::Dyson).growth.lines.size(), 5u);
  const auto one = ParseEventsConfig(R"({"dyson":{"growth":{"lines":[{"start":4,"perHour":1}]}}})", &error);
  ASSERT_TRUE(one) << error;
  EXPECT_EQ(one->Of(EventModeId::Dyson).growth.lines, (std::vector<GrowthLine>{{4, 1}}));
}

}  // namespace
}  // namespace orv::events

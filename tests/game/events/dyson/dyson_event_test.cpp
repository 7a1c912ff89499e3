// The Dyson event's system over a scripted server and a fake clock: the window's figures, the
// reward bands, the ring members of answers, and the life cycle from the join to the claim.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/platform/prefs.h"
#include "game/events/dyson/dyson_event_system.h"
#include "game/events/dyson/dyson_window.h"
#include "game/events/framework/scripted_event_server.h"
#include "tests/support/memory_event_state.h"

namespace orv::events {
namespace {

constexpr std::int64_t kTuesday = 1800316800;  // 2027-01-19 00:00 UTC, a weekday slot start
// The window is 72 hours, so this is Friday 00:00 UTC. It is the first second outside the window:
// the lifecycle tests set the clock just before or after it to reach the last minutes, the final
// report and the settlement.
constexpr std::int64_t kEnd = kTuesday + 72 * 3600;

// Both slots are given to Dyson, so a weekday start such as kTuesday falls in a Dyson window.
// Every lifecycle test builds its system on this configuration.
EventsConfig Config() {
  std::string error;
  auto c = ParseEventsConfig(R"({"lineup": {"weekend": "dyson", "weekday": "dyson"}})", &error);
  EXPECT_TRUE(c) << error;
  return *c;
}

TEST(DysonWindow, ScheduleAndClockTexts) {
  const EventsConfig c = Config();
  const EventSchedule s = c.ScheduleOf(EventModeId::Dyson);
  const online::LineupPlan lineup = c.Lineup();
  // The lineup is passed by pointer, so it is kept in a local that outlives the call. Ten seconds
  // into the slot the window must still be keyed by the day it started.
  const EventWindow w = s.WindowAt(kTuesday + 10, {.lineup = &lineup});
  EXPECT_TRUE(w.IsActive);
  EXPECT_EQ(w.Key, "2027-01-19");
  EXPECT_EQ(w.EndsAt, kTuesday + 3 * 86400) << "Friday 00:00";
  EXPECT_EQ(w.JoinClosesAt, kTuesday + 3 * 86400 - 1800) << "Thursday 23:30";
  // The closing moment is exclusive: one second before 23:30 a player may still join, at 23:30:00
  // no longer.
  EXPECT_TRUE(w.JoinOpen(w.JoinClosesAt - 1));
  EXPECT_FALSE(w.JoinOpen(w.JoinClosesAt));
  // 2026-11-03 00:00 UTC = 1793664000.
  EXPECT_EQ(s.EndsAtForKey("2026-11-03"), 1793664000 + 3 * 86400);
  // With the aon- prefix the date in the key is itself the end, so the three days added for a
  // plain key are not added here. A key that holds no date gives 0 instead of an error.
  EXPECT_EQ(s.EndsAtForKey("aon-2026-11-03"), 1793664000);
  EXPECT_EQ(s.EndsAtForKey("not-a-day"), 0);

  // In rolling mode the windows follow each other every 3 days from the anchor and need no lineup.
  // Five seconds after the first period ends, the second window is already running, and asking at
  // its exact end gives the third.
  ScheduleParams rolling;
  rolling.rolling = true;
  const EventSchedule r(WindowModel::LineupSlot, EventId::Dyson, rolling);
  const std::int64_t anchor = 1792972800;  // 2026-10-26
  EXPECT_EQ(r.RollingPeriodSeconds(), 3 * 86400);
  const EventWindow second = r.WindowAt(anchor + 3 * 86400 + 5);
  EXPECT_TRUE(second.IsActive);
  EXPECT_EQ(second.StartsAt, anchor + 3 * 86400);
  EXPECT_EQ(r.WindowAt(second.EndsAt).StartsAt, second.EndsAt) << "no inactive gap";

  struct Case { double seconds; const char* clock; std::int64_t minutes; };
  // The clock rounds a started second up, so 59.2 s reads 1:00 and 0.5 s reads 0:01, and a
  // negative time is held at zero. The minutes round up as well, 61 s giving 2, yet half a second
  // gives 0 minutes while the clock still shows 0:01.
  for (const Case& k : {Case{59.2, "1:00", 1}, Case{3600, "1:00:00", 60}, Case{-4, "0:00", 0}, Case{61, "1:01", 2},
                        Case{0.5, "0:01", 0}}) {
    EXPECT_EQ(DysonWindow::FormatClock(k.seconds), k.clock) << k.seconds;
    EXPECT_EQ(DysonWindow::CountdownMinutes(k.seconds), k.minutes) << k.seconds;
  }
}

TEST(DysonRewards, BandsGiveRankRanges) {
  // A band names either one exact rank (the second value) or a share of the members in percent
  // (the third). The shares are cumulative and listed in rising order, so each band starts after
  // the last rank the bands before it took.
  const std::vector<RankBand> bands = {{"first", 1, 0, {}},   {"second", 2, 0, {}}, {"third", 3, 0, {}},
                                       {"top10", 0, 10, {}},  {"top20", 0, 20, {}}, {"top50", 0, 50, {}},
                                       {"bottom50", 0, 100, {}}};
  struct Case { std::int32_t members; std::vector<std::string> labels; };
  // With 37 members, 10% is 3.7 and cuts to rank 3, which the single ranks already took, so that
  // band is empty and gets no label. 20% is 7.4, giving 4-7; 50% is 18.5, giving 8-18; the last
  // band takes 19-37. With 2 members the third rank does not exist and is dropped too.
  for (const Case& k : {Case{37, {"1", "2", "3", "4-7", "8-18", "19-37"}},
                        Case{100, {"1", "2", "3", "4-10", "11-20", "21-50", "51-100"}}, Case{2, {"1", "2"}},
                        Case{0, {}}}) {
    std::vector<std::string> got;
    for (const RankRange& r : DysonRewards::Ranges(bands, k.members)) got.push_back(r.Label());
    EXPECT_EQ(got, k.labels) << k.members << " members";
  }
}

TEST(DysonRewards, GrantsByTypeAndSkipsTheRest) {
  std::int64_t gems = 0;
  std::vector<std::pair<ChestType, std::string>> chests;
  double points = 0;
  DysonRewardGrants g;
  g.gems = [&](std::int64_t n, const std::string& source) {
    gems += n;
    EXPECT_EQ(source, "dyson_event");
  };
  g.chests = [&](ChestType t, std::int32_t n, const std::string& source) {
    for (int i = 0; i < n; ++i) chests.emplace_back(t, source);
  };
  g.points = [&](double n) { points += n; };
  DysonRewards rewards(g);
  // Only the entries with a known type and a positive amount reach a sink: 100 gems, 2 small
  // chests and 7 points. The zero, the negative, the empty type and the unknown type are passed
  // over without stopping the entries after them.
  rewards.Grant({{"Gem", 100}, {"ChestSmall", 2}, {"Gem", 0}, {"Gem", -5}, {"", 9}, {"Unknown", 3}, {"DysonPoints", 7}});
  EXPECT_EQ(gems, 100);
  ASSERT_EQ(chests.size(), 2u);
  EXPECT_EQ(chests[0], std::make_pair(ChestType::Small, std::string("dyson_event")));
  EXPECT_EQ(points, 7);
  // Entries of the same type add up, 5 + 6 = 11. The chest lookup below passes over an entry whose
  // amount is 0, so ChestLarge is not the answer although it comes first.
  EXPECT_EQ(DysonRewards::AmountOf({{"Gem", 5}, {"ChestSmall", 1}, {"Gem", 6}}, "Gem"), 11);
  EXPECT_EQ(DysonRewards::ChestTypeIn({{"Gem", 5}, {"ChestLarge", 0}, {"ChestTournament", 1}}), "ChestTournament");
}

TEST(DysonClient, ReadsRingMembersAndRefusesWhatNoServerSends) {
  const Json good = ParseJson(R"({"planet": 3, "player": {"seat": 4, "drained": 1000, "rate": 3, "at": 50,
    "claimL": 2, "claimR": 0, "cells": 30}, "bucketIncluded": true,
    "bucket": [{"userId": "u1", "seat": 1, "drained": 10, "rate": 1, "at": 40, "claimL": 0, "claimR": 4}],
    "config": {"planets": {"heights": [5, 6]}}})").value();
  const auto x = DysonClient::Read(good, nullptr);
  ASSERT_TRUE(x);
  EXPECT_EQ(x->planet, 3);
  ASSERT_TRUE(x->player_seat);
  EXPECT_EQ(x->player_seat->seat, 4);
  EXPECT_EQ(x->player_cells, 30);
  // The seat is anchored at 1000 at time 50 and drains 3 a second. Asked for time 60 with the end
  // at 55, it counts 5 seconds: 1000 + 3 x 5 = 1015, where 10 seconds would give 1030.
  EXPECT_EQ(x->player_seat->DrainedAt(60, 55), 1015) << "capped at the end";
  EXPECT_EQ(x->seats.at("u1").claim_r, 4);
  ASSERT_TRUE(x->planets);
  EXPECT_EQ(x->planets->heights, (std::vector<std::int32_t>{5, 6})) << "a received list replaces the default";

  // One bad member refuses the whole answer, so a caller never gets a half-read ring. The cases
  // cover a seat out of range, negative amounts, a wrong type, a row that is no object and a star
  // height of 0.
  for (const char* bad : {R"({"player": {"seat": 5000}})", R"({"player": {"drained": -1}})",
                          R"({"player": {"rate": "fast"}})", R"({"bucket": [{"userId": "u", "claimL": -3}]})",
                          R"({"bucket": [7]})", R"({"planet": "two"})", R"({"config": {"planets": {"heights": [0]}}})"}) {
    EXPECT_FALSE(DysonClient::Read(ParseJson(bad).value(), nullptr)) << bad;
  }
}

// The life cycle over the scripted server, the economy and the host as fakes.
class DysonLifecycle : public ::testing::Test {
 protected:
  // Preferences are global to the process, so each test starts with an empty store; otherwise the
  // unlock preference written by one test would open the event in the next. The functions handed
  // to the system read the fixture's fields when called, so a test steers the system by assigning
  // to a field.
  DysonLifecycle() : config(Config()), server(EventModeId::Dyson) {
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    // Two clocks that the tests move separately: now is calendar time and decides where in the
    // window the player is, real is elapsed time and decides the spacing of reports, refreshes and
    // retries. Advancing only one of them leaves the other's rules untouched.
    EventClock clock{[this] { return now; }, [this] { return real; }};
    EventIdentity id{[] { return std::string("me"); }, [] { return std::string("Me"); },
                     [] { return std::string("DE"); }};
    DysonEventSystem::Sources s;
    s.functions = &server.functions();
    s.clock = clock;
    s.identity = id;
    s.grants.gems = [this](std::int64_t n, const std::string&) { gems += n; };
    s.planets_completed = [this] { return planets_done; };
    DysonEconomyPort e;
    e.score = [this] { return EventScore::FromValue(points); };
    e.tick = [this](float dt) { ticked += dt; };
    e.drained = [this] { return drained; };
    // The fake economy drains one unit a second per cell, so a test that changes cells changes the
    // reported rate with it.
    e.rate = [this] { return static_cast<double>(cells); };
    e.cells = [this] { return cells; };
    e.server_seat = [this](const DysonSeatRecord& seat, double) { seats_heard.push_back(seat); };
    e.away = [this](bool a) { away = a; };
    DysonHost h;
    h.in_scene = [this] { return in_scene; };
    h.enter_scene = [this] { in_scene = true; };
    h.exit_scene = [this] { in_scene = false, ++exits; };
    dyson = std::make_unique<DysonEventSystem>(config, state, s, e, h);
    dyson->PlanetCompleted.Connect([this](const DysonPlanetCompletion& c) { completions.push_back(c); });
    // Three members with scores 30, 20 and 10 for ranks 1 to 3, since the score is 10 x (4 -
    // rank). The player holds rank 1.
    server.SetBucket(dyson->system().Window(), {.members = 3, .own_rank = 1,
                                                .score = [](std::int32_t r) { return EventScore::FromValue(10.0 * (4 - r)); }});
    // Adds the ring members to the scripted answers: the player's seat and cells, the star, and a
    // seat for each bucket row. Every row but the player's gets the same other_seat, so a change
    // to that one field counts once for each of the two others. The star is told as 1 every time,
    // so a later star can only come from the drains.
    server.decorate = [this](const std::string&, Json& answer) {
      if (answer.contains("player")) {
        DysonWire::PutSeat(answer["player"], own_seat);
        answer["player"]["cells"] = server_cells;
      }
      answer["planet"] = 1;
      if (auto b = answer.find("bucket"); b != answer.end())
        for (Json& row : *b) DysonWire::PutSeat(row, row["userId"] == "me" ? own_seat : other_seat);
    };
  }
  ~DysonLifecycle() override { SetPrefs(std::make_unique<MemoryPreferenceStore>()); }

  // The last report's body.
  Json LastSubmit() const {
    // Calls and Bodies run in parallel, so the index found in one picks the body in the other. The
    // search goes backward because board requests may follow the last report. Without a report the
    // result is a null Json.
    for (std::size_t i = server.Calls().size(); i-- > 0;)
      if (server.Calls()[i] == "submitdysonscore") return ParseJson(server.Bodies()[i]).value();
    return Json();
  }
  int Submits() const { return static_cast<int>(std::count(server.Calls().begin(), server.Calls().end(), "submitdysonscore")); }
  // The server's THROTTLED answer asking for a wait of `retry_after_ms`, with the HTTP `status`.
  static HttpResponse Throttled(std::int64_t retry_after_ms, int status) {
    // The answer is written by the same wire code as a real board answer, so the client reads the
    // wait from the body. The tests use it both with status 429 and with 200: the throttling must
    // be recognised in either.
    BoardAnswer a;
    a.error = "THROTTLED";
    a.throttled = true;
    a.retry_after_ms = retry_after_ms;
    HttpResponse r;
    r.answered = true;
    r.status = status;
    r.body = EventWire::WriteBoard(ModeDescriptors::Of(EventModeId::Dyson), a).dump();
    return r;
  }
  // The scripted server answers inside the call, so ok is set by the time Join returns. A failed
  // ASSERT here leaves only this helper, and the calling test goes on.
  void JoinAndEnter() {
    bool ok = false;
    dyson->Join([&](const BoardReply& r) { ok = r.answer.success; });
    ASSERT_TRUE(ok);
    ASSERT_TRUE(dyson->TryEnter());
  }

  EventsConfig config;
  ScriptedEventServer server;
  MemoryState state;
  // Declared after config, server and state, so it is destroyed before them: it was built with
  // them and holds a pointer into the server.
  std::unique_ptr<DysonEventSystem> dyson;
  std::int64_t now = kTuesday + 3600;
  double real = 1000;
  std::int32_t planets_done = 10, cells = 6, server_cells = 0;
  double points = 100.7, drained = 0;
  float ticked = 0;
  bool in_scene = false, away = false;
  int exits = 0;
  std::int64_t gems = 0;
  DysonSeatRecord own_seat{3, 0, 0, kTuesday + 3600, 0, 0}, other_seat{1, 0, 2, kTuesday + 3600, 0, 0};
  std::vector<DysonSeatRecord> seats_heard;
  std::vector<DysonPlanetCompletion> completions;
};

TEST_F(DysonLifecycle, UnlockFromPlanetsOverrideAndPreference) {
  planets_done = 0;
  EXPECT_FALSE(dyson->IsUnlocked());
  // An override of 0 planets unlocks a player who has completed none. Taking it away with nullopt
  // brings the configured requirement back, and the event locks again.
  dyson->ApplyRemoteOverrides(0);
  EXPECT_TRUE(dyson->IsUnlocked());
  dyson->ApplyRemoteOverrides(std::nullopt);
  EXPECT_FALSE(dyson->IsUnlocked());
  EXPECT_FALSE(dyson->IsButtonVisible());
  Prefs().SetInt(DysonEventSystem::kIgnoreUnlockPref, 1);
  EXPECT_TRUE(dyson->IsUnlocked());
  EXPECT_TRUE(dyson->IsButtonVisible());
}

TEST_F(DysonLifecycle, JoinEnterReportOnSpacingWithTheDrain) {
  JoinAndEnter();
  EXPECT_TRUE(in_scene);
  EXPECT_FALSE(away);
  ASSERT_FALSE(seats_heard.empty()) << "the join's row anchors the seat";
  EXPECT_EQ(dyson->Seat().seat, 3);
  const Json join = ParseJson(server.Bodies().back()).value();
  EXPECT_EQ(join["slot"], "weekday");
  EXPECT_EQ(join["includeBoard"], false);

  drained = 1234.5;
  dyson->Tick(0.5f);
  EXPECT_EQ(ticked, 0.5f);
  ASSERT_EQ(Submits(), 1) << "the first report goes at once";
  Json body = LastSubmit();
  EXPECT_EQ(body["points"], 100.0) << "whole points, never rounded up";
  EXPECT_EQ(body["drained"], 1234.5);
  EXPECT_EQ(body["rate"], 6.0);
  EXPECT_EQ(body["cells"], 6);
  EXPECT_EQ(body["claim"], "");
  EXPECT_EQ(body["slot"], "weekday");

  // The points rose. 5 s on, the board refresh after the entry zoom asks for the board (a report
  // instead needs 10 s since the last); 40 s on nothing; at the minute the report goes.
  points = 150;
  real += 5;
  dyson->Tick(0.1f);
  EXPECT_EQ(Submits(), 1);
  EXPECT_EQ(server.Calls().back(), "opendysonevent");
  real += 35;
  dyson->Tick(0.1f);
  EXPECT_EQ(Submits(), 1);
  real += 21;
  dyson->Tick(0.1f);
  EXPECT_EQ(Submits(), 2);
  EXPECT_EQ(LastSubmit()["points"], 150.0);
  // Points no higher than the server's best: a cell count the server does not hold yet is news,
  // one it holds is not.
  server.EditBoard().player->best = EventScore::FromValue(150);
  // Set before the tick so that the answer to the third report tells the client 6 cells at rate 6.
  // That report still goes, because the client judges by the last answer it heard, which said 0; a
  // minute later nothing differs any more.
  server_cells = 6;
  own_seat.rate = 6;
  real += 61;
  dyson->Tick(0.1f);
  EXPECT_EQ(Submits(), 3) << "the server's row said 0 cells";
  real += 61;
  dyson->Tick(0.1f);
  EXPECT_EQ(Submits(), 3) << "nothing new";
  // In the last five minutes reports come every 20 s.
  now = kEnd - 250;
  // The points must pass the 150 the server holds, since a report without news is not sent however
  // short the spacing is.
  points = 200;
  real += 25;
  dyson->Tick(0.1f);
  EXPECT_EQ(Submits(), 4);
}

TEST_F(DysonLifecycle, ThrottledFinalReportIsKeptAndSent) {
  JoinAndEnter();
  dyson->Tick(0.1f);
  ASSERT_EQ(Submits(), 1);
  bool throttle = true;
  // Refuses the first report it sees and then clears its own flag, so the repeat gets the server's
  // normal answer. Returning nullopt means the script leaves the request alone.
  server.script = [&](const std::string& f) -> std::optional<HttpResponse> {
    if (f != "submitdysonscore" || !throttle) return std::nullopt;
    throttle = false;
    return Throttled(4000, 429);
  };
  // The window ends inside: the final report is throttled, kept, and sent after the wait.
  points = 500;
  now = kEnd + 2;
  // Past the 10 s a report needs since the last one, so the final report is tried in this very
  // tick.
  real += 11;
  dyson->Tick(0.1f);
  EXPECT_EQ(Submits(), 2);
  EXPECT_FALSE(in_scene) << "taken out";
  EXPECT_TRUE(state.HasPendingSubmit());
  EXPECT_EQ(state.PendingScore(), EventScore::FromValue(500));
  // The wait asked for was 4000 ms, so 5 s is past it. The player is out of the scene by now, and
  // the kept report has to go through TickOutside.
  real += 5;
  now += 5;
  dyson->TickOutside();
  EXPECT_EQ(Submits(), 3);
  EXPECT_EQ(LastSubmit()["points"], 500.0);
  EXPECT_FALSE(state.HasPendingSubmit());
}

TEST_F(DysonLifecycle, DrainedStarRaisesOneCompletionAndNamesArePlain) {
  JoinAndEnter();
  real += 2;  // past the entry zoom: the board is read
  dyson->Tick(0.1f);
  ASSERT_TRUE(dyson->system().BoardLoaded());
  EXPECT_TRUE(completions.empty()) << "the first answer's star is adopted";
  EXPECT_EQ(dyson->Planet(), 1);
  for (const DysonMember& m : dyson->Others()) EXPECT_EQ(m.name.find('<'), std::string::npos) << m.name;

  // The others' anchors pass two stars' energy (star 3 begins at 4 x 8.5 M).
  other_seat.drained = 20'000'000;
  // Two others at 20 M each make 40 M, past the 34 M where star 3 begins. The star jumps from 1 to
  // 3 in one step, yet a single completion is raised, naming the last star finished, 2, and the
  // next, 3.
  real += 61;
  dyson->Tick(0.1f);
  ASSERT_EQ(completions.size(), 1u);
  EXPECT_EQ(completions[0].CompletedPlanet, 2);
  EXPECT_EQ(completions[0].NextPlanet, 3);
  EXPECT_GE(completions[0].Rank, 1);
  dyson->Tick(0.1f);
  EXPECT_EQ(completions.size(), 1u) << "once";
}

TEST_F(DysonLifecycle, ResultFetchedAndClaimedOnce) {
  JoinAndEnter();
  dyson->Tick(0.1f);
  now = kEnd + 1;
  dyson->Tick(0.1f);
  EXPECT_FALSE(in_scene);
  EXPECT_EQ(exits, 1);
  ResultRecord r;
  r.key = "2027-01-19";
  r.final_rank = 1;
  r.member_count = 3;
  r.rewards = {{"Gem", 800}};
  server.EditBoard().pending_result = r;
  // The board only announces that a result is owed; this is the one the claim is answered with.
  // Both carry the same key.
  server.result = r;
  // Past the settlement: the owed check finds it.
  now = kEnd + 120;
  // Only elapsed time moves, 31 s a step, until a check for an owed result has come due. The 40
  // steps bound the loop if none is ever found.
  for (int i = 0; i < 40 && !dyson->system().PendingResult(); ++i) {
    real += 31;
    dyson->TickOutside();
  }
  ASSERT_TRUE(dyson->system().PendingResult()) << "a final report in the grace must not hide the window's end";
  EXPECT_TRUE(dyson->system().ResultDue());

  bool granted = false;
  dyson->system().Claim([&](const ClaimReply&, bool g) { granted = g; });
  EXPECT_TRUE(granted);
  EXPECT_EQ(gems, 800);
  // The same result again (an answer that says it was claimed already) grants nothing.
  dyson->system().Claim([&](const ClaimReply&, bool g) { granted = g; });
  EXPECT_FALSE(granted);
  // Claimed through another sign-in: nothing, whatever the key.
  server.result.key = "2027-01-22";
  // The new key makes sure the refusal does not come from the client remembering the first claim.
  // The answer reports success, so only its flags for already claimed and nothing to claim can
  // keep the 800 gems from being paid again.
  server.script = [&](const std::string& f) -> std::optional<HttpResponse> {
    if (f != "claimdysonreward") return std::nullopt;
    ClaimAnswer a;
    a.success = a.already_claimed = a.nothing_to_claim = true;
    a.result = server.result;
    HttpResponse h;
    h.answered = true;
    h.status = 200;
    h.body = EventWire::WriteClaim(ModeDescriptors::Of(EventModeId::Dyson), a).dump();
    return h;
  };
  dyson->system().Claim([&](const ClaimReply&, bool g) { granted = g; });
  EXPECT_FALSE(granted);
  EXPECT_EQ(gems, 800);
}

// An owed result names the star its bucket reached: the server's figure when an answer carried it
// (a result's stage is the cells reported), else the star this client knew for the window it
// played; an unreadable figure is not taken.
TEST_F(DysonLifecycle, AnOwedResultNamesTheStarItsBucketReached) {
  JoinAndEnter();
  const std::string played = dyson->system().state().LastJoinedKey();
  ASSERT_FALSE(played.empty());
  EXPECT_EQ(dyson->ResultPlanet(played), dyson->Planet()) << "nothing heard yet: the star known now";
  EXPECT_EQ(dyson->ResultPlanet("2026-01-01"), 1) << "a window this client did not play";
  ResultRecord r;
  r.key = played;
  r.final_rank = 1;
  r.stage = 41;  // the cells
  server.EditBoard().pending_result = r;
  Json planet = 6;
  // A copy taken before the member is replaced. Calling server.decorate from inside the new
  // function would call itself without end.
  const auto plain = server.decorate;
  // The star is captured by reference, so assigning to it below changes the next answer without
  // installing another function.
  server.decorate = [&, plain](const std::string& f, Json& answer) {
    plain(f, answer);
    if (auto p = answer.find("pendingResult"); p != answer.end() && p->is_object()) (*p)["planet"] = planet;
  };
  dyson->system().OpenBoard(nullptr, false);
  EXPECT_EQ(dyson->ResultPlanet(played), 6);
  planet = "six";
  dyson->system().OpenBoard(nullptr, false);
  EXPECT_EQ(dyson->ResultPlanet(played), 6) << "an unreadable figure keeps the one heard";
}

TEST_F(DysonLifecycle, ColumnClaimAsksTheServerAndGrowsOnlyClaims) {
  JoinAndEnter();
  server.decorate = [this, inner = server.decorate](const std::string& f, Json& answer) {
    inner(f, answer);
    if (f == "submitdysonscore" && LastSubmit()["claim"] == "right") {
      // The inner function has already written the seat with the old claim, so the seat is put
      // into the answer a second time after the change.
      own_seat.claim_r = 4;
      DysonWire::PutSeat(answer["player"], own_seat);
      answer["claim"] = DysonWire::ClaimJson({"right", true, false, false, 1});
    }
  };
  std::optional<DysonClaimOutcome> got;
  ASSERT_TRUE(dyson->ClaimColumn("right", [&](const DysonClaimOutcome& o) { got = o; }));
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->granted);
  EXPECT_EQ(LastSubmit()["claim"], "right");
  EXPECT_EQ(dyson->Seat().claim_r, 4);
  EXPECT_FALSE(dyson->ClaimColumn("up"));
  // A later answer with fewer claims does not take cells back.
  own_seat.claim_r = 0;
  // The answer now says 0 claimed columns on the right, and the seat keeps the larger 4.
  dyson->system().OpenBoard(nullptr, true);
  EXPECT_EQ(dyson->Seat().claim_r, 4);
}

// A board request read before a report was stored but answered after the report's answer (answers
// on parallel connections come in any order): the seat stays the report's, its drain anchor, rate,
// claims and cells, and the cells it already told are no news.
TEST_F(DysonLifecycle, AnOpenAnswerOvertakenByAReportsAnswerLeavesTheReportsSeat) {
  server.EditBoard().player->best = EventScore::FromValue(100);
  server_cells = 6;
  own_seat = {3, 100, 6, kTuesday + 3600, 1, 0};
  JoinAndEnter();
  dyson->Tick(0.1f);
  server.hold = [](const std::string& f) { return f == "opendysonevent"; };
  dyson->system().OpenBoard(nullptr, true);
  ASSERT_EQ(server.Held(), 1u) << "the board was asked for";
  // Only requests made from here on are answered at once; the board request stays held until
  // DeliverHeld.
  server.hold = nullptr;
  now += 100;
  cells = 8;
  server_cells = 8;
  const DysonSeatRecord newer{3, 700, 8, now, 2, 1};
  own_seat = newer;
  ASSERT_TRUE(dyson->ClaimColumn("left"));
  ASSERT_EQ(dyson->Seat(), newer);
  const int reports = Submits();
  const std::size_t heard = seats_heard.size();
  server.DeliverHeld();
  EXPECT_EQ(dyson->Seat(), newer) << "the older answer came last";
  EXPECT_EQ(seats_heard.size(), heard) << "the economy is not handed the older anchor";
  EXPECT_TRUE(dyson->system().BoardLoaded()) << "its board is still taken";
  // The minute's spacing has passed, so only the lack of news keeps a report back. Had the older
  // answer's 6 cells been taken, the 8 held here would look new and a report would go.
  real += 61;
  dyson->Tick(0.1f);
  EXPECT_EQ(Submits(), reports) << "the server holds the cells and rate already";
}

// A claim too soon after the seat's last granted column is answered THROTTLED: the tap is not
// lost or told as a failed connection; the claim stays in flight and goes again after the wait.
TEST_F(DysonLifecycle, AClaimTheServerHoldsIsSentAgainAfterItsWait) {
  JoinAndEnter();
  bool hold = true;
  server.script = [&](const std::string& f) -> std::optional<HttpResponse> {
    // Holds only the claim, and only once. The request's body is already logged when the script
    // runs, so LastSubmit reads the report being answered.
    if (f != "submitdysonscore" || LastSubmit()["claim"] != "right" || !hold) return std::nullopt;
    hold = false;
    return Throttled(600, 200);
  };
  server.decorate = [this, inner = server.decorate](const std::string& f, Json& answer) {
    inner(f, answer);
    if (f == "submitdysonscore" && LastSubmit()["claim"] == "right") {
      own_seat.claim_r = 4;
      DysonWire::PutSeat(answer["player"], own_seat);
      answer["claim"] = DysonWire::ClaimJson({"right", true, false, false, 1});
    }
  };
  std::optional<DysonClaimOutcome> got;
  ASSERT_TRUE(dyson->ClaimColumn("right", [&](const DysonClaimOutcome& o) { got = o; }));
  // The count includes the attempt that was held. The tick below comes with no time passed and
  // must add none; after 1 s, more than the 600 ms asked for, the claim goes again by itself.
  const int sent = Submits();
  EXPECT_FALSE(got) << "held, not answered";
  EXPECT_TRUE(dyson->IsExpandInFlight());
  EXPECT_FALSE(dyson->ClaimColumn("left")) << "one claim at a time";
  dyson->Tick(0.1f);
  EXPECT_EQ(Submits(), sent) << "nothing before the wait";
  real += 1;
  dyson->Tick(0.1f);
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->granted);
  EXPECT_EQ(LastSubmit()["claim"], "right");
  EXPECT_EQ(dyson->Seat().claim_r, 4);
  EXPECT_FALSE(dyson->IsExpandInFlight());
}

}  // namespace
}  // namespace orv::events

namespace orv::events {
namespace {

// Answers carry the server's configuration only when its version changed: at start-up the ring
// and the stars come from the copy the state cached, member by member, and the bundled schedule's
// stand for what is unreadable. A save replaced reads the new copy.
TEST_F(DysonLifecycle, RingAndStarsFromTheCachedConfiguration) {
  const DysonRingParams bundled_ring = config.dyson_ring;
  const DysonPlanetsParams bundled_planets = config.dyson_planets;
  DysonRingParams wide;
  wide.home_columns = 8;
  wide.gap_columns = 3;
  DysonPlanetsParams small;
  small.first_energy = 1000;
  small.heights = {5, 6};
  struct Case {
    const char* what;
    const char* cached;
    DysonRingParams ring;
    DysonPlanetsParams planets;
  };
  for (const Case& k : {
           Case{"both", R"({"ring": {"homeColumns": 8, "gapColumns": 3}, "planets": {"firstEnergy": 1000, "heights": [5, 6]}})",
                wide, small},
           Case{"nothing cached", "", bundled_ring, bundled_planets},
           Case{"unreadable text", R"({"ring": )", bundled_ring, bundled_planets},
           Case{"not an object", "[1, 2]", bundled_ring, bundled_planets},
           Case{"a bad ring beside good stars", R"({"ring": {"homeColumns": "wide"}, "planets": {"firstEnergy": 1000, "heights": [5, 6]}})",
                bundled_ring, small},
       }) {
    SCOPED_TRACE(k.what);
    state.r.ConfigJson = k.cached;
    // Built without sources, economy or host, so the ring and the stars can come only from the
    // configuration and the cached copy in the state.
    DysonEventSystem fresh(config, state, {}, {}, {});
    EXPECT_EQ(fresh.Ring(), k.ring);
    EXPECT_EQ(fresh.Planets(), k.planets);
  }
  // The text has no ring at all, which counts like an unreadable one: the bundled ring stands
  // while the stars are taken. The running system was built before this text was stored, and
  // ResetSession is what makes it read the copy again.
  state.r.ConfigJson = R"({"planets": {"firstEnergy": 1000, "heights": [5, 6]}})";
  dyson->ResetSession();
  EXPECT_EQ(dyson->Planets(), small);
  EXPECT_EQ(dyson->Ring(), bundled_ring);
}

}  // namespace
}  // namespace orv::events

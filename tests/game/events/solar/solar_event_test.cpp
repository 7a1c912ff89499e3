// The solar event's system over a scripted server and a fake clock: the unlock and the one entry
// guard, the life cycle from the join through stops to the window's end, the result claimed once,
// and what the server's answers may not do.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/prefs.h"
#include "game/events/framework/scripted_event_server.h"
#include "game/events/solar/solar_event_system.h"
#include "game/state/save_scheduler.h"

namespace orv::events {
namespace {

constexpr std::int64_t kTuesday = 1800316800;  // 2027-01-19 00:00 UTC, a weekday slot start
constexpr std::int64_t kEnd = kTuesday + 72 * 3600;

// Both slots of the lineup name the solar mode, so the window found does not depend on which of
// the two the clock falls in. A failed parse is reported with the parser's own message.
EventsConfig Config() {
  std::string error;
  auto c = ParseEventsConfig(R"({"lineup": {"weekend": "solar", "weekday": "solar"}})", &error);
  EXPECT_TRUE(c) << error;
  return *c;
}

// The callbacks given to the system read and write the fields below, so a test steers the world by
// assigning now, real, planets_done or a flag, and reads the effects back from gems, exits,
// tracked and reasons.
class SolarLifecycle : public ::testing::Test {
 protected:
  SolarLifecycle() : events(Config()), server(EventModeId::Solar) {
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    SaveScheduler::EnsureRunner = [] {};
    SaveScheduler::Attach([] { return 0.0; });
    state = std::make_unique<SolarEventState>();
    SolarEventSystem::Sources s;
    s.functions = &server.functions();
    // Two times that tests move separately: now is the epoch second that places the clock in a
    // window, real the running seconds that space reports and retries.
    s.clock = {[this] { return now; }, [this] { return real; }};
    s.identity = {[] { return std::string("me"); }, [] { return std::string("Me"); }, [] { return std::string("DE"); }};
    s.grants.gems = [this](std::int64_t n, const std::string&) { gems += n; };
    s.planets_completed = [this] { return planets_done; };
    s.ignore_unlock = [] { return false; };
    s.in_event_economy = [this] { return inside; };
    s.track = [this](const std::string& e, const std::string&, const std::vector<AnalyticsValue>&) {
      tracked.push_back(e);
    };
    SolarHost h;
    h.in_event = [this] { return inside; };
    h.other_mode_running = [this] { return other_mode; };
    h.completing = [this] { return completing; };
    // The assignment inside the conditional is both the effect and the answer: it marks the player
    // as inside and yields true, while a refusal leaves inside alone.
    h.enter_run = [this] { return refuse_run ? false : (inside = true); };
    // Each attempt is recorded, but an open popup keeps the player inside, so the system sees
    // through in_event that it has to try again.
    h.exit_run = [this](bool time_up) {
      exits.push_back(time_up);
      if (!popup_open) inside = false;
    };
    h.show_collector = [this] { ++collector_popups; };
    h.set_cost_stop = [this](std::int32_t stop) { cost_stop = stop; };
    solar = std::make_unique<SolarEventSystem>(events, config, *state, s, h);
    server.SetBucket(solar->system().Window(),
                     {.members = 3, .own_rank = 2, .score = [](std::int32_t r) { return EventScore::FromValue(1000.0 * (4 - r)); }});
    left = EventLifecycle::Left.Connect([this](const EventSystem&, std::string, std::string reason) { reasons.push_back(reason); });
  }
  // Left outlives the fixture and its listener captures this, so the listener goes first. The
  // system was built over *state and must be gone before it. The store and the runner are shared
  // by the process, so the next test must not find this one's.
  ~SolarLifecycle() override {
    EventLifecycle::Left -= left;
    solar.reset();
    state.reset();
    SaveScheduler::Discard();
    SaveScheduler::Detach();
    SaveScheduler::EnsureRunner = nullptr;
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
  }

  int Calls(const char* f) const { return static_cast<int>(std::count(server.Calls().begin(), server.Calls().end(), f)); }
  // Calls and bodies share an index. The condition i-- > 0 compares before it decrements, so the
  // unsigned index runs from size - 1 down to 0 and an empty list gives no pass. Without a score
  // report the answer is an empty Json.
  Json LastSubmit() const {
    for (std::size_t i = server.Calls().size(); i-- > 0;)
      if (server.Calls()[i] == "submitsolarscore") return ParseJson(server.Bodies()[i]).value();
    return Json();
  }
  // The scripted server answers before Join returns, which is why a local captured by reference is
  // enough. The assertion ends only this helper, not the test that called it.
  void Join() {
    bool ok = false;
    solar->Join([&](const BoardReply& r) { ok = r.answer.success; });
    ASSERT_TRUE(ok);
  }
  // The total grows before the system hears of the credits, so a report sent from the call already
  // counts them.
  void Earn(double scr) {
    state->Economy()->Earned += scr;
    solar->OnCellDestroyed(scr);
  }

  EventsConfig events;
  SolarEventConfig config;
  ScriptedEventServer server;
  std::unique_ptr<SolarEventState> state;
  std::unique_ptr<SolarEventSystem> solar;
  Connection left;
  std::int64_t now = kTuesday + 3600;
  double real = 1000;
  std::int32_t planets_done = 10, cost_stop = 0;
  bool inside = false, other_mode = false, completing = false, popup_open = false, refuse_run = false;
  int collector_popups = 0;
  std::int64_t gems = 0;
  std::vector<bool> exits;
  std::vector<std::string> tracked, reasons;
};

TEST_F(SolarLifecycle, UnlockAndTheOneEntryGuard) {
  planets_done = 9;
  EXPECT_FALSE(solar->IsUnlocked());
  EXPECT_FALSE(solar->IsButtonVisible());
  solar->ApplyRemoteOverrides(9);
  EXPECT_TRUE(solar->IsUnlocked()) << "the remote threshold wins over the configuration's";
  EXPECT_TRUE(solar->JoinOpen());
  EXPECT_FALSE(solar->TryEnter()) << "not joined";
  Join();
  EXPECT_EQ(state->RunKey(), solar->system().Window().Key) << "the join starts the window's run";
  struct Case { const char* what; bool other, completing, inside; };
  for (const Case& k : {Case{"another mode holds the run", true, false, false},
                        Case{"a planet completion runs", false, true, false}, Case{"already inside", false, false, true}}) {
    other_mode = k.other;
    completing = k.completing;
    inside = k.inside;
    const int entries = state->Run().Entries;
    EXPECT_FALSE(solar->TryEnter()) << k.what;
    EXPECT_EQ(state->Run().Entries, entries) << k.what << ": nothing changes";
  }
  other_mode = completing = inside = false;
  // The guard passes now, but the host's enter_run answers false. An entry may be announced only
  // once the run is really up, so the listener's list stays empty until the next try.
  refuse_run = true;
  std::vector<std::string> entered;
  const Connection heard = EventLifecycle::Entered.Connect([&](const EventSystem&, std::string key) { entered.push_back(key); });
  EXPECT_FALSE(solar->TryEnter()) << "the run refused to build the stop";
  EXPECT_TRUE(entered.empty()) << "no entry announced";
  refuse_run = false;
  EXPECT_TRUE(solar->TryEnter());
  EXPECT_EQ(entered.size(), 1u);
  EventLifecycle::Entered -= heard;
  EXPECT_TRUE(inside);
  EXPECT_TRUE(solar->economy().collector.Started());
  EXPECT_EQ(collector_popups, 0) << "not on the first entry of a run";
  solar->Leave();
  EXPECT_FALSE(inside);
  EXPECT_EQ(exits, std::vector<bool>{false});
  EXPECT_TRUE(solar->TryEnter());
  EXPECT_EQ(collector_popups, 1) << "every later entry";
}

TEST_F(SolarLifecycle, StopsPayTheirMilestoneOnceAndReportTheEarnedCredits) {
  Join();
  ASSERT_TRUE(solar->TryEnter());
  Earn(500);
  ASSERT_EQ(Calls("submitsolarscore"), 1) << "the first score goes at once";
  EXPECT_EQ(LastSubmit()["stop"], 1);
  Earn(10);
  EXPECT_EQ(Calls("submitsolarscore"), 1) << "spaced";

  const SolarStopResult first = solar->CompleteStop();
  EXPECT_EQ(first.completed_stop, 1);
  EXPECT_EQ(first.stop_name, "Pluto");
  EXPECT_EQ(first.next_stop_name, "Neptune");
  EXPECT_EQ(first.rank_before, 0) << "the run's first stop starts at 0";
  EXPECT_EQ(first.solar_gems_awarded, 10);
  EXPECT_EQ(solar->economy().gems.Balance(), 10);
  EXPECT_EQ(solar->CurrentStop(), 2);
  EXPECT_EQ(cost_stop, 2);
  EXPECT_EQ(state->Run().StopStartScore, BigDouble(510));
  EXPECT_EQ(std::count(tracked.begin(), tracked.end(), "stop_completed"), 1);

  // An older record restored (the stop number back, the milestones kept): nothing paid again.
  state->Run().Stop = 1;
  // Stop 1 is already marked as paid, so completing it again moves the run on but adds 0 gems and
  // the balance stays 10. That puts the run at stop 2 for the completion after this one.
  EXPECT_EQ(solar->CompleteStop().solar_gems_awarded, 0);
  EXPECT_EQ(solar->economy().gems.Balance(), 10);
  EXPECT_GT(solar->CompleteStop().rank_before, 0) << "a start score above 0 has a rank";

  // A supernova stage pays nothing, yet counts as paid.
  state->Run().Stop = 11;
  const SolarStopResult nova = solar->CompleteStop();
  EXPECT_EQ(nova.solar_gems_awarded, 0);
  EXPECT_TRUE(nova.milestone_rewards.empty());
  EXPECT_EQ(state->Run().MilestonesPaidThrough, 11);

  // The progress bar never passes 1 and reads 0 while the completion runs.
  const double total = config.StopTotalHp(solar->CurrentStop()).ToDouble();
  // The argument is the health left: a quarter left gives 1 - 0.25 = 0.75, and less than none left
  // is held at 1.
  EXPECT_DOUBLE_EQ(solar->StopProgress01(-5), 1);
  EXPECT_DOUBLE_EQ(solar->StopProgress01(total / 4), 0.75);
  completing = true;
  EXPECT_EQ(solar->StopProgress01(0), 0);
}

TEST_F(SolarLifecycle, TheServersBestDecidesAndNamesStayPlain) {
  Join();
  ASSERT_TRUE(solar->TryEnter());
  solar->system().OpenBoard(nullptr, true);
  for (const RowRecord& row : solar->system().Board()) EXPECT_EQ(row.player_name.find('<'), std::string::npos) << row.player_name;
  // The server holds a higher best than the run's credits: no report, the rank from its figure.
  server.EditBoard().player->best = EventScore::FromValue(5000);
  solar->system().OpenBoard(nullptr, true);
  const int before = Calls("submitsolarscore");
  Earn(100);
  // The long wait rules out the spacing as the reason for silence, so a missing report can only
  // come from the server's 5000 standing above the run's 100.
  real += 400;
  solar->Tick(0.1f);
  EXPECT_EQ(Calls("submitsolarscore"), before) << "not above the server's best";
  EXPECT_EQ(solar->system().BestKnown(), EventScore::FromValue(5000));
}

TEST_F(SolarLifecycle, TheWindowsEndTakesThePlayerOutOnceAndTheResultIsClaimedOnce) {
  Join();
  ASSERT_TRUE(solar->TryEnter());
  Earn(800);
  popup_open = true;  // the first exits wait for the popups
  now = kEnd + 2;
  // The ticks fall at real 1000, 1000.6 and 1001.2. The first tries to leave, the second comes too
  // soon, and the third is over a second after the first and tries again: two exits, but one
  // time_up announcement.
  for (int i = 0; i < 3; ++i) {
    solar->Tick(0.1f);
    real += 0.6;
  }
  EXPECT_EQ(std::count(reasons.begin(), reasons.end(), "time_up"), 1) << "sent once";
  EXPECT_EQ(exits.size(), 2u) << "tried at once and again a second later";
  popup_open = false;
  real += 1;
  solar->Tick(0.1f);
  EXPECT_FALSE(inside);
  EXPECT_EQ(std::count(reasons.begin(), reasons.end(), "time_up"), 1);
  EXPECT_TRUE(state->RewardPending());

  ResultRecord r;
  r.key = "2027-01-19";
  r.final_rank = 2;
  r.member_count = 3;
  r.rewards = {{"Gem", 650}};
  server.EditBoard().pending_result = r;
  server.result = r;
  now = kEnd + 120;
  // Each pass moves 31 seconds on, for at most 40 passes, so a result that does not come ends in
  // the assertion below rather than in an endless loop.
  for (int i = 0; i < 40 && !solar->system().PendingResult(); ++i) {
    real += 31;
    solar->TickOutside();
  }
  ASSERT_TRUE(solar->system().PendingResult());
  bool granted = false;
  solar->system().Claim([&](const ClaimReply&, bool g) { granted = g; });
  EXPECT_TRUE(granted);
  EXPECT_EQ(gems, 650);
  // granted is still true from the first claim, so the false read below has to come from this
  // call's answer.
  solar->system().Claim([&](const ClaimReply&, bool g) { granted = g; });
  EXPECT_FALSE(granted);
  // Claimed elsewhere: the server says so, and nothing is granted whatever the key.
  server.result.key = "2027-01-22";
  // An empty optional leaves the other calls to the server's usual answers. The claim's answer
  // carries success and a result together with already_claimed, so that flag must outweigh the
  // rewards it comes with.
  server.script = [&](const std::string& f) -> std::optional<HttpResponse> {
    if (f != "claimsolarreward") return std::nullopt;
    ClaimAnswer a;
    a.success = a.already_claimed = a.nothing_to_claim = true;
    a.result = server.result;
    HttpResponse h;
    h.answered = true;
    h.status = 200;
    h.body = EventWire::WriteClaim(ModeDescriptors::Of(EventModeId::Solar), a).dump();
    return h;
  };
  solar->system().Claim([&](const ClaimReply&, bool g) { granted = g; });
  EXPECT_FALSE(granted);
  EXPECT_EQ(gems, 650);
}

TEST_F(SolarLifecycle, AThrottledFinalReportIsKeptAndSentAfterTheWait) {
  Join();
  ASSERT_TRUE(solar->TryEnter());
  Earn(100);
  ASSERT_EQ(Calls("submitsolarscore"), 1);
  bool throttle = true;
  // Only the next score report is throttled: the flag drops before the answer goes out, so the
  // retry reaches the server's normal reply.
  server.script = [&](const std::string& f) -> std::optional<HttpResponse> {
    if (f != "submitsolarscore" || !throttle) return std::nullopt;
    throttle = false;
    BoardAnswer a;
    a.error = "THROTTLED";
    a.throttled = true;
    a.retry_after_ms = 4000;
    HttpResponse r;
    r.answered = true;
    r.status = 429;
    r.body = EventWire::WriteBoard(ModeDescriptors::Of(EventModeId::Solar), a).dump();
    return r;
  };
  // Set directly rather than through Earn, so no report goes out before the window's end and the
  // final one carries 900 instead of 100.
  state->Economy()->Earned = 900;
  now = kEnd + 2;
  real += 11;
  solar->Tick(0.1f);
  EXPECT_EQ(Calls("submitsolarscore"), 2);
  EXPECT_FALSE(inside) << "taken out";
  ASSERT_TRUE(state->HasPendingSubmit()) << "the throttled final score is kept";
  EXPECT_EQ(state->PendingScore(), EventScore::FromValue(900));
  // Five seconds pass the 4000 ms wait. The player is out by now, so the outside tick has to send
  // the kept score, still with the stop it was earned on.
  real += 5;
  now += 5;
  solar->TickOutside();
  EXPECT_EQ(Calls("submitsolarscore"), 3);
  EXPECT_EQ(LastSubmit()["stop"], 1);
  EXPECT_FALSE(state->HasPendingSubmit());
}

}  // namespace
}  // namespace orv::events

// The gates event's system over a scripted server and a fake clock: the weekly window, the saved
// record, tokens across a restart and a clock change, the store and the ship upgrades, the rank
// by the board's order, paid runs and their settlement, reports that climb one level at a time,
// the retired mode and the window's end inside.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/prefs.h"
#include "game/events/framework/scripted_event_server.h"
#include "game/events/gates/gates_config_io.h"
#include "game/events/gates/gates_event_system.h"
#include "game/seams/game_events.h"
#include "game/state/save_scheduler.h"

namespace orv::events {
namespace {

// The value divides evenly by 86400 (20837 days), so it is midnight UTC. Every other time in the
// tests is an offset from it, which lets whole hours and days be added without correction.
constexpr std::int64_t kTuesday = 1800316800;  // 2027-01-19 00:00 UTC
constexpr std::int64_t kHour = 3600, kDay = 86400;
// The window runs 72 hours, Tuesday 00:00 to Friday 00:00. The end is exclusive: at kEnd itself
// the window is already over.
constexpr std::int64_t kEnd = kTuesday + 72 * kHour;

EventsConfig Events() {
  std::string error;
  auto c = ParseEventsConfig("{}", &error);
  EXPECT_TRUE(c) << error;
  return *c;
}

// The fixture plays every part around the system: wall clock, real time, wallet, scene and run
// session are plain fields that the installed lambdas read and write through `this`. A test moves
// time or ends a run by changing those fields, and the system sees the change at its next call.
class GatesLifecycle : public ::testing::Test {
 protected:
  GatesLifecycle() : events(Events()), server(EventModeId::Gates) {
    // A memory store goes in before Make(), because GatesEventState reads its saved record from
    // Prefs() while it is constructed.
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    SaveScheduler::EnsureRunner = [] {};
    SaveScheduler::Attach([] { return 0.0; });
    config = ::orv::gates::DefaultGatesEventConfig();
    // The server holds the reported level as the player's best, one above the last at most; a
    // refusal for that carries the best it holds.
    server.script = [this](const std::string& function) -> std::optional<HttpResponse> {
      // Only level reports are scripted here. Returning nullopt leaves a call to the scripted
      // server's own answer, so joins and board reads need no code in this lambda.
      if (function != "submitgateslevel") return std::nullopt;
      // Both failure switches return before the level is added to `submitted`, so that list holds
      // the levels the server judged, refused ones included, but no attempt that failed or was
      // throttled.
      if (submit_fails) return HttpResponse{};
      if (throttle_next) {
        // The flag clears itself, so exactly one report is throttled and the next one is judged
        // normally.
        throttle_next = false;
        HttpResponse r;
        r.answered = true;
        r.status = 200;
        r.body = R"({"success": false, "error": "THROTTLED", "throttled": true, "retryAfterMs": 3000})";
        return r;
      }
      const std::int64_t level = ParseJson(server.Bodies().back()).value()["level"].get<std::int64_t>();
      submitted.push_back(static_cast<std::int32_t>(level));
      const double best = server.Board().player->best.Value();
      // With 2 held, a report of 4 is refused because 4 > 3, while 3 passes. The refusal carries
      // the player's row, from which the client learns where to resume.
      if (level > best + 1) {
        BoardAnswer refusal;
        refusal.error = "SCORE_TOO_HIGH";
        refusal.rejected = true;
        refusal.player = server.Board().player;
        HttpResponse r;
        r.answered = true;
        r.status = 409;
        r.body = EventWire::WriteBoard(ModeDescriptors::Of(EventModeId::Gates), refusal).dump();
        return r;
      }
      // The best is stored before nullopt hands over to the server's own answer, so that answer is
      // built from a board which already holds the new level.
      server.EditBoard().player->best = EventScore::FromValue(static_cast<double>(level));
      return std::nullopt;
    };
    // The system has to exist before the bucket is set, since the bucket is tied to
    // gates->Window(). The own row at rank 3 has no score; the others score 9, 8 and 6 (10 minus
    // rank), so three players are ahead of a player without a level.
    Make();
    server.SetBucket(gates->Window(), {.members = 4, .own_rank = 3, .score = [](std::int32_t r) {
                       return r == 3 ? EventScore::None() : EventScore::FromValue(10.0 - r);
                     }});
  }
  ~GatesLifecycle() override {
    // The system goes first because it was built on a reference to *state. The scheduler and the
    // preference store are global, so they are cleared as well; otherwise a save or record of this
    // test could reach the next one.
    gates.reset();
    state.reset();
    SaveScheduler::Discard();
    SaveScheduler::Detach();
    SaveScheduler::EnsureRunner = nullptr;
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
  }

  // A fresh start of the app over the same store.
  void Make() {
    // The old system is dropped before the state it refers to is replaced. Prefs() and the
    // fixture's fields stay untouched, which is what makes a second call act as a restart: only
    // what was saved comes back.
    gates.reset();
    state = std::make_unique<GatesEventState>();
    GatesEventSystem::Sources s;
    s.functions = &server.functions();
    // Two independent clocks: `now` is wall time in Unix seconds and decides windows and token
    // regeneration, `real` is running time in seconds and decides when a report may be sent again.
    // A test that waits for a retry has to move `real`.
    s.clock = {[this] { return now; }, [this] { return real; }};
    s.identity = {[] { return std::string("me"); }, [] { return std::string("Me"); }, [] { return std::string("DE"); }};
    s.grants.gems = [this](std::int64_t n, const std::string&) { gems += n; };
    s.grants.satellite_currency = [this](std::int32_t n, const std::string&) { satellite += n; };
    s.award_gems = [this](std::int64_t n, const std::string&) { bundle_gems += n; };
    s.planets_completed = [this] { return planets_done; };
    s.ignore_unlock = [] { return false; };
    s.track = [this](const std::string& e, const std::string&, const std::vector<AnalyticsValue>& v) {
      tracked.push_back(e);
      // For run_finished the second value is the outcome's name, such as "won" or "boss". std::get
      // throws if that value stops being a string, so a changed order of the event's values shows
      // up here.
      if (e == "run_finished") finished.push_back(std::get<std::string>(v[1]));
    };
    EventSceneHost h;
    h.in_scene = [this] { return inside; };
    h.can_enter = [this] { return !other_mode; };
    h.enter_scene = [this] { inside = true; };
    h.exit_scene = [this] {
      inside = false;
      // Exits are counted as well as flagged, because `inside` alone could not tell one exit from
      // two.
      ++exits;
    };
    GatesSessionPort p;
    p.prepare = [this](std::int32_t level, const ::orv::gates::GatesUpgradeLevels& u) {
      waiting = level;
      prepared_upgrades = u;
      ++prepares;
    };
    // A started run no longer waits, so `waiting` drops to 0. The callback is kept in end_run, and
    // the run lasts until the test sets `playing` to false and calls it.
    p.begin = [this](std::function<void(const GatesRunOutcome&)> ended) {
      playing = true;
      waiting = 0;
      end_run = std::move(ended);
    };
    p.running = [this] { return playing; };
    p.waiting_level = [this] { return waiting; };
    p.show_result = [this](const GatesRunOutcome& o) { shown.push_back(o); };
    p.popup_open = [this] { return popup; };
    // By the time Make() returns, a run left in flight by the previous instance has been settled,
    // so a test can read the settled record straight away.
    gates = std::make_unique<GatesEventSystem>(events, config, *state, s, h, p);
    gates->Init();
  }

  // `ok` is captured by reference and read right after the call, which works because the scripted
  // server answers before Join returns.
  void Join() {
    bool ok = false;
    gates->Join([&](const BoardReply& r) { ok = r.answer.success; });
    ASSERT_TRUE(ok);
  }
  // A failed ASSERT inside Join leaves only that helper, so TryEnter still runs afterwards and
  // reports its own failure.
  void JoinAndEnter() {
    Join();
    ASSERT_TRUE(gates->TryEnter());
  }
  // Plays the waiting level to `outcome`, as the session reports it.
  GatesRunOutcome Play(GatesOutcome outcome) {
    EXPECT_TRUE(gates->TryStartRun());
    GatesRunOutcome r;
    // The level is taken from the saved record after the start, since OnRunEnded pays only for the
    // run in flight. A level made up here would be ignored.
    r.Level = gates->state().Run().RunInFlightLevel;
    r.Outcome = outcome;
    r.ProgressPercent = outcome == GatesOutcome::Won ? 100 : 40;
    playing = false;
    // The callback is moved to a local before it is called, so a run started from inside it could
    // store a new end_run without destroying the function being executed.
    auto end = std::move(end_run);
    end(r);
    // Returning to the lobby prepares the next level, so after Play() `waiting` holds a level
    // again. Tests that call end_run directly skip this step.
    gates->ReturnToLobby();
    return shown.back();
  }
  int Calls(const char* f) const { return static_cast<int>(std::count(server.Calls().begin(), server.Calls().end(), f)); }

  EventsConfig events;
  ::orv::gates::GatesEventConfig config;
  ScriptedEventServer server;
  std::unique_ptr<GatesEventState> state;
  std::unique_ptr<GatesEventSystem> gates;
  std::int64_t now = kTuesday + 10 * kHour;
  double real = 1000;
  // Ten completed planets are just enough to unlock the mode; TheEntryGuards lowers the count to 9
  // to lock it. A `waiting` of 0 means no level is prepared.
  std::int32_t planets_done = 10, waiting = 0, prepares = 0, exits = 0;
  bool inside = false, other_mode = false, playing = false, popup = false, submit_fails = false, throttle_next = false;
  std::function<void(const GatesRunOutcome&)> end_run;
  ::orv::gates::GatesUpgradeLevels prepared_upgrades;
  std::vector<GatesRunOutcome> shown;
  std::vector<std::int32_t> submitted;
  std::int64_t gems = 0, satellite = 0, bundle_gems = 0;
  std::vector<std::string> tracked, finished;
};

TEST_F(GatesLifecycle, TheWeeklyWindow) {
  struct Case {
    const char* what;
    std::int64_t now;
    bool active;
    std::int64_t starts, ends, join_closes, next;
    const char* key;
  };
  // Inside a window StartsAt is the current Tuesday and NextStartsAt the one after. Outside, both
  // name the coming Tuesday, and the key already belongs to that window. Joins close 1800 seconds
  // before the end in each case.
  for (const Case& k : {
           Case{"Tuesday 10:00", kTuesday + 10 * kHour, true, kTuesday, kTuesday + 3 * kDay,
                kTuesday + 3 * kDay - 1800, kTuesday + 7 * kDay, "2027-01-19"},
           Case{"Friday 00:00 exactly: the end is exclusive", kEnd, false, kTuesday + 7 * kDay,
                kTuesday + 10 * kDay, kTuesday + 10 * kDay - 1800, kTuesday + 7 * kDay, "2027-01-26"},
           Case{"Monday noon", kTuesday - 12 * kHour, false, kTuesday, kEnd, kEnd - 1800, kTuesday, "2027-01-19"},
       }) {
    now = k.now;
    const EventWindow w = gates->Window();
    EXPECT_EQ(w.IsActive, k.active) << k.what;
    EXPECT_EQ(w.StartsAt, k.starts) << k.what;
    EXPECT_EQ(w.EndsAt, k.ends) << k.what;
    EXPECT_EQ(w.JoinClosesAt, k.join_closes) << k.what;
    EXPECT_EQ(w.NextStartsAt, k.next) << k.what;
    EXPECT_EQ(w.Key, k.key) << k.what;
    EXPECT_FALSE(w.HasSlot) << k.what;
  }
  // The pair brackets the limit to the second: open with 1801 seconds left, closed with 1800, so
  // the closing moment itself is excluded.
  now = kEnd - 1801;
  EXPECT_TRUE(gates->JoinOpen());
  now = kEnd - 1800;
  EXPECT_FALSE(gates->JoinOpen()) << "joins close 30 minutes before the end";
}

TEST_F(GatesLifecycle, TheSavedRecord) {
  // The text breaks off inside an array, so it cannot be parsed. The state then starts from an
  // empty record and copies the text to a second key ending in ".unreadable" before anything can
  // overwrite it.
  Prefs().SetString(GatesSavedKeys::kRecord, "{\"Run\": [torn");
  GatesEventState fresh;
  EXPECT_EQ(fresh.RunKey(), "");
  EXPECT_TRUE(fresh.LastReadUnreadable());
  EXPECT_EQ(Prefs().GetString(std::string(GatesSavedKeys::kRecord) + ".unreadable", ""), "{\"Run\": [torn")
      << "kept aside, not lost";

  // Each number is pulled into its range on its own instead of the whole record being rejected: -4
  // cleared becomes 0, 7000000 becomes kMaxLevel, an armor level of 90000 becomes 1000, and the
  // key "k" survives.
  Prefs().SetString(GatesSavedKeys::kRecord,
                    R"({"Run": {"RunKey": "k", "Cleared": -4, "GateGems": -9, "RunInFlightLevel": 7000000,
                        "Tokens": {"Tokens": -2}, "Upgrades": {"Damage": -1, "Armor": 90000}}})");
  GatesEventState bounded;
  EXPECT_EQ(bounded.Run().Cleared, 0);
  EXPECT_EQ(bounded.Run().GateGems, 0);
  EXPECT_EQ(bounded.Run().RunInFlightLevel, GatesEventState::kMaxLevel);
  EXPECT_EQ(bounded.Run().Tokens.Tokens, 0);
  EXPECT_EQ(bounded.Run().Upgrades.Damage, 0);
  EXPECT_EQ(bounded.Run().Upgrades.Armor, 1000);

  // A new window's run starts afresh; carried grants and the join stay.
  bounded.Run().GateGems = 40;
  bounded.Run().HasDeluxeBundle = true;
  bounded.CarryGrant("brasko.gatestokens1");
  bounded.ApplyServerState("k", true, 0, EventScore::FromValue(3));
  EXPECT_FALSE(bounded.EnsureRunFor("k", 5, now)) << "the run's own key changes nothing";
  EXPECT_EQ(bounded.Run().GateGems, 40);
  // A different key replaces the run: 5 tokens anchored at `now`, no gate gems, no bundle. The
  // carried grant and the server's best of 3 are kept outside the run, so they outlive it.
  EXPECT_TRUE(bounded.EnsureRunFor("k2", 5, now));
  EXPECT_EQ(bounded.Run().RunKey, "k2");
  EXPECT_EQ(bounded.Run().Tokens.Tokens, 5);
  EXPECT_EQ(bounded.Run().Tokens.Anchor, now);
  EXPECT_EQ(bounded.Run().GateGems, 0);
  EXPECT_FALSE(bounded.Run().HasDeluxeBundle);
  EXPECT_EQ(bounded.CarriedGrantCount(), 1);
  EXPECT_EQ(bounded.BestLevel(), 3);
}

TEST_F(GatesLifecycle, TokensRegenerateAcrossARestartAndAClockChange) {
  Join();
  struct Step {
    const char* what;
    std::int32_t tokens;
    std::int64_t anchor_ago;  // seconds before now
    std::int32_t count;
    std::int64_t to_next;
  };
  // A token takes 30 minutes. 40 minutes from 2 tokens give one more and leave 10 minutes of the
  // next interval used, so 1200 seconds remain. Two hours from 4 would give 8 but stop at 5. A
  // count above the maximum neither grows nor is cut back.
  for (const Step& k : {Step{"2 tokens, 40 minutes on", 2, 40 * 60, 3, 1200},
                        Step{"4 tokens, two hours on: filled, not past the maximum", 4, 2 * kHour, 5, 0},
                        Step{"full tokens do not grow", 5, 10 * kHour, 5, 0},
                        Step{"bought tokens past the maximum stay", 103, kHour, 103, 0}}) {
    state->SetTokens({k.tokens, now - k.anchor_ago, 0, 0});
    EXPECT_EQ(gates->Tokens(), k.count) << k.what;
    EXPECT_EQ(gates->economy().SecondsToNext(), k.to_next) << k.what;
  }
  state->SetTokens({5, now - kHour, 0, 0});
  // The stored anchor is an hour old, but full tokens gather no time. If the spend kept that
  // anchor, the token would come back at once as two finished intervals.
  ASSERT_TRUE(gates->economy().TrySpendToken());
  EXPECT_EQ(state->Run().Tokens.Anchor, now) << "a spend from full starts the interval at the spend";
  now += 10 * 60;
  ASSERT_TRUE(gates->economy().TrySpendToken());
  EXPECT_EQ(state->Run().Tokens.Anchor, now - 10 * 60) << "below the maximum the running interval goes on";

  // A restart: the same tokens and interval, regeneration goes on from the stored anchor.
  Make();
  // Two spends took 5 tokens to 3, with 10 minutes of the interval used. Another 20 minutes
  // complete the 30 and give the fourth.
  EXPECT_EQ(gates->Tokens(), 3);
  now += 20 * 60;
  EXPECT_EQ(gates->Tokens(), 4);
  // The clock went back: nothing is added and the interval starts again at the new time.
  now -= 5 * kHour;
  // Reading the count is what moves the anchor: nothing else runs between the clock change and the
  // next check, so the order of these two lines matters.
  EXPECT_EQ(gates->Tokens(), 4);
  EXPECT_EQ(state->Run().Tokens.Anchor, now);
  now += 29 * 60;
  EXPECT_EQ(gates->Tokens(), 4);
  // 29 minutes were one minute short; this one completes 1800 seconds since the anchor that was
  // reset at the clock change.
  now += 60;
  EXPECT_EQ(gates->Tokens(), 5);
}

TEST_F(GatesLifecycle, StoreProductsAndTheirCarry) {
  // Bought while no window runs: the gems at once, the rest at the next run.
  now = kEnd + kHour;
  ASSERT_TRUE(gates->economy().Grant(GatesEconomy::kDeluxeBundle));
  EXPECT_EQ(bundle_gems, 700);
  EXPECT_EQ(state->CarriedGrantCount(), 1);
  EXPECT_FALSE(gates->economy().Grant("brasko.gemsforever")) << "not one of the five";
  now = kTuesday + 7 * kDay + kHour;
  // The bucket set in the constructor belongs to the first window. The new window needs its own
  // before the join.
  server.SetBucket(gates->Window(), {.members = 4, .own_rank = 3});
  Join();
  EXPECT_EQ(state->CarriedGrantCount(), 0);
  EXPECT_EQ(bundle_gems, 700) << "a carried bundle's gems are not given twice";
  // The new run's 5 tokens plus the carried bundle's 100.
  EXPECT_EQ(gates->Tokens(), 105);
  EXPECT_DOUBLE_EQ(gates->economy().GateGemMultiplier(), 2);

  // Twice the cheap bundle in one window: its gems and tokens each time, the multiplier once.
  ASSERT_TRUE(gates->economy().Grant(GatesEconomy::kCheapBundle));
  // Each purchase adds 100 gems and 20 tokens: 700 + 200 = 900 and 105 + 40 = 145. The multiplier
  // rises by 1 for owning this bundle, not per purchase, so it goes from 2 to 3 and a run pays 10
  // x 3 = 30.
  ASSERT_TRUE(gates->economy().Grant(GatesEconomy::kCheapBundle));
  EXPECT_EQ(bundle_gems, 900);
  EXPECT_EQ(gates->Tokens(), 145);
  EXPECT_DOUBLE_EQ(gates->economy().GateGemMultiplier(), 3);
  EXPECT_EQ(gates->economy().RunPayout(), 30);
  ASSERT_TRUE(gates->economy().Grant(GatesEconomy::kPacks[2]));
  EXPECT_EQ(gates->Tokens(), 245);
}

TEST_F(GatesLifecycle, ShipUpgradesAreBoughtWithGateGems) {
  using ::orv::gates::GatesUpgradeTrack;
  EXPECT_FALSE(gates->economy().TryBuyUpgrade(GatesUpgradeTrack::Damage)) << "no run";
  JoinAndEnter();
  const std::int32_t cost = gates->economy().NextCost(GatesUpgradeTrack::Damage);
  ASSERT_GT(cost, 0);
  state->SetGateGems(cost - 1);
  EXPECT_FALSE(gates->economy().CanAfford(GatesUpgradeTrack::Damage));
  EXPECT_FALSE(gates->economy().TryBuyUpgrade(GatesUpgradeTrack::Damage));
  state->SetGateGems(cost);
  // Entering has already prepared a level, so the count is taken here and only the increase caused
  // by the purchase is compared.
  const std::int32_t before = prepares;
  std::string sink;
  // The hook has to be in place before the purchase. `sink` is declared ahead of the handle, so it
  // outlives the handle and the lambda's reference stays valid.
  const HookHandle spent = GameEvents::OnSpend.Install(
      [&](const std::string& currency, std::int64_t, const std::string& s, std::int64_t, const std::optional<std::string>&,
          std::int32_t, const std::optional<std::string>&) { sink = currency + ":" + s; });
  ASSERT_TRUE(gates->economy().TryBuyUpgrade(GatesUpgradeTrack::Damage));
  EXPECT_EQ(sink, "gate_gems:gates_upgrade_damage");
  EXPECT_EQ(gates->economy().GateGems(), 0);
  EXPECT_EQ(gates->economy().Owned().Damage, 1);
  EXPECT_EQ(prepares, before + 1) << "the waiting level is built again with the upgrade";
  EXPECT_EQ(prepared_upgrades.Damage, 1);
  state->SetUpgradeLevel(GatesUpgradeTrack::Armor, gates->economy().UpgradeCap());
  // With a million gate gems the price cannot be the reason for a refusal; only the cap is left. A
  // maxed track answers kUnaffordable as its cost.
  state->SetGateGems(1'000'000);
  EXPECT_TRUE(gates->economy().IsMaxed(GatesUpgradeTrack::Armor));
  EXPECT_EQ(gates->economy().NextCost(GatesUpgradeTrack::Armor), GatesEconomy::kUnaffordable);
  EXPECT_FALSE(gates->economy().TryBuyUpgrade(GatesUpgradeTrack::Armor));

  struct Effect {
    GatesUpgradeTrack track;
    std::int32_t level;
    const char* text;
  };
  const ::orv::gates::GatesConfig c;
  // Armor grows evenly (40 / 25 = 1.6 per level), while damage compounds: 3 to the power 1/25 is
  // about 1.045 and shows as 1.04, where an even step would show 1.08. A negative level reads as
  // 0.
  for (const Effect& e : {Effect{GatesUpgradeTrack::StartingDrones, 1, "+1"}, Effect{GatesUpgradeTrack::Damage, 1, "\u00d71.04"},
                          Effect{GatesUpgradeTrack::FireRate, 1, "\u00d71.03"}, Effect{GatesUpgradeTrack::Armor, 1, "1.6"},
                          Effect{GatesUpgradeTrack::StartingDrones, 25, "+25"}, Effect{GatesUpgradeTrack::Damage, 25, "\u00d73.00"},
                          Effect{GatesUpgradeTrack::FireRate, 25, "\u00d72.00"}, Effect{GatesUpgradeTrack::Armor, 25, "40"},
                          Effect{GatesUpgradeTrack::StartingDrones, -3, "+0"}, Effect{GatesUpgradeTrack::Damage, 0, "\u00d71.00"}})
    EXPECT_EQ(GatesEconomy::EffectText(c, e.track, e.level), e.text) << GatesEconomy::TrackId(e.track) << " " << e.level;
}

TEST_F(GatesLifecycle, TheRankByTheBoardsOrder) {
  const auto row = [](const char* uid, double level) {
    RowRecord r;
    r.user_id = uid;
    r.best = EventScore::FromValue(level);
    return r;
  };
  struct Case {
    const char* what;
    bool own_row;
    std::int32_t level, rank;
  };
  // For level 8, "a" (9) and "b" (a tie listed before the own row) are ahead and "c" is not,
  // giving rank 3. Without the own row there is no place to split the ties, so a, b and c all
  // count and the rank is 4.
  for (const Case& k : {Case{"ties before the own row are ahead, after it not", true, 8, 3},
                        Case{"a tie with no own row of that level is ahead", true, 9, 2},
                        Case{"above everybody", true, 10, 1},
                        Case{"no own row: every tie is ahead", false, 8, 4},
                        Case{"no level yet: after everybody who scored", true, 0, 4}}) {
    BoardAnswer& b = server.EditBoard();
    b.rows = {row("a", 9), row("b", 8), row("me", 8), row("c", 8)};
    // Index 2 is the "me" row.
    if (!k.own_row) b.rows.erase(b.rows.begin() + 2);
    // The board is opened again after each edit, because RankFor works on the answer the client
    // last received.
    gates->system().OpenBoard(nullptr, true);
    EXPECT_EQ(gates->RankFor(k.level), k.rank) << k.what;
  }
  // The last case left the own row in place, so the four rows give three others.
  EXPECT_EQ(gates->Others().size(), 3u);
}

TEST_F(GatesLifecycle, PaidRunsAndTheirSettlement) {
  JoinAndEnter();
  EXPECT_EQ(waiting, 1) << "the lobby waits on level 1";
  EXPECT_EQ(gates->Tokens(), 5);

  // A first clear: the completion rewards, the gate gems, the level reported with the board.
  const GatesRunOutcome won = Play(GatesOutcome::Won);
  // The record is already saved and reported here: Play() returns after the settlement and the
  // return to the lobby, so token, gems, best and next level can all be read at once.
  EXPECT_EQ(won.Level, 1);
  EXPECT_EQ(won.Rewards, (std::vector<Reward>{{"Gem", 10}, {"SatelliteCurrency", 20}}));
  EXPECT_EQ(won.GateGems, 10);
  EXPECT_EQ(won.RankBefore, 0) << "no level reported before";
  EXPECT_EQ(gems, 10);
  EXPECT_EQ(satellite, 20);
  EXPECT_EQ(gates->Tokens(), 4);
  EXPECT_EQ(gates->NextLevel(), 2);
  EXPECT_EQ(submitted, (std::vector<std::int32_t>{1}));
  EXPECT_EQ(state->BestLevel(), 1);
  EXPECT_EQ(waiting, 2);

  // A loss pays the loss share and gate gems; the cleared count stays.
  const GatesRunOutcome lost = Play(GatesOutcome::LostBoss);
  EXPECT_EQ(lost.Level, 2);
  EXPECT_EQ(lost.Rewards, (std::vector<Reward>{{"Gem", 3}, {"SatelliteCurrency", 7}}));
  EXPECT_EQ(lost.GateGems, 10);
  EXPECT_EQ(lost.RankBefore, 4) << "the board's own row has no level yet: every scorer is ahead";
  EXPECT_EQ(gates->NextLevel(), 2);
  EXPECT_EQ(state->Run().Losses, 1);
  EXPECT_EQ(gates->economy().GateGems(), 20);
  EXPECT_EQ(finished, (std::vector<std::string>{"won", "boss"}));

  // A report of a run that was not started is ignored.
  GatesRunOutcome forged;
  forged.Level = 40;
  forged.Outcome = GatesOutcome::Won;
  EXPECT_TRUE(gates->OnRunEnded(forged).Rewards.empty());
  EXPECT_EQ(gates->NextLevel(), 2);
  // 10 gems from the clear and 3 from the loss. The forged report added nothing because no run was
  // in flight when it came.
  EXPECT_EQ(gems, 13);

  // The session's percentages are bounded.
  ASSERT_TRUE(gates->TryStartRun());
  GatesRunOutcome wild;
  wild.Level = 2;
  wild.Outcome = GatesOutcome::LostTime;
  wild.ProgressPercent = 250;
  wild.BossHpLeftPercent = -7;
  playing = false;
  end_run(wild);
  EXPECT_EQ(shown.back().ProgressPercent, 100);
  EXPECT_EQ(shown.back().BossHpLeftPercent, 0);
  EXPECT_EQ(finished.back(), "time");
}

TEST_F(GatesLifecycle, ARunIsRefusedWithoutLeaveToPlayIt) {
  Join();
  EXPECT_EQ(gates->TryStartRun().refusal, GatesStartRefusal::NotInside);
  ASSERT_TRUE(gates->TryEnter());
  ASSERT_TRUE(gates->TryStartRun());
  EXPECT_EQ(gates->TryStartRun().refusal, GatesStartRefusal::Busy) << "one run at a time";
  playing = false;
  GatesRunOutcome r;
  r.Level = 1;
  r.Outcome = GatesOutcome::LostArmy;
  end_run(r);

  // Seconds before the end: refused with the time left, nothing spent.
  now = kEnd - gates->RunSeconds() + 1;
  const std::int32_t tokens = gates->Tokens();
  const GatesStart late = gates->TryStartRun();
  EXPECT_EQ(late.refusal, GatesStartRefusal::TooLate);
  EXPECT_EQ(late.seconds_left, gates->RunSeconds() - 1);
  EXPECT_NE(late.Text().find("0:34"), std::string::npos) << late.Text();
  EXPECT_EQ(GatesStart{GatesStartRefusal::NoToken}.Text(), "");
  EXPECT_EQ(gates->Tokens(), tokens);
  now = kEnd - gates->RunSeconds();
  EXPECT_TRUE(gates->TryStartRun()) << "a run that ends with the window starts";
  playing = false;
  r.Level = 1;
  end_run(r);

  // An anchor at `now` keeps a token from regenerating on the read. The clock still leaves time
  // for a full run, so the empty pool is the only obstacle.
  state->SetTokens({0, now, 0, 0});
  EXPECT_EQ(gates->TryStartRun().refusal, GatesStartRefusal::CannotPlay) << "no token";
}

TEST_F(GatesLifecycle, ARunTheAppWasClosedInIsSettledAsAbandoned) {
  JoinAndEnter();
  ASSERT_TRUE(gates->TryStartRun());
  // Scene and session vanish with the app, so both flags are cleared before the restart; only the
  // saved record still knows of the run.
  inside = playing = false;
  Make();
  EXPECT_EQ(state->Run().RunInFlightLevel, 0);
  EXPECT_EQ(state->Run().Losses, 1);
  EXPECT_EQ(state->Run().Cleared, 0);
  EXPECT_EQ(gates->Tokens(), 4) << "the token stays spent";
  EXPECT_EQ(finished, (std::vector<std::string>{"abandoned"}));
  EXPECT_EQ(gems, 0);
  EXPECT_EQ(gates->economy().GateGems(), 0);
}

TEST_F(GatesLifecycle, LevelsAreReportedOneAboveTheServersBestAtATime) {
  JoinAndEnter();
  // Three clears while the server cannot be reached: the unsent level waits at one above the
  // server's best, never more (the server would refuse it for good).
  submit_fails = true;
  for (int i = 0; i < 3; ++i) Play(GatesOutcome::Won);
  EXPECT_EQ(state->Run().Cleared, 3);
  // Three levels are cleared, but the server holds none, so the pending report stays at 1.
  // Reporting 3 would be more than one above its best.
  EXPECT_EQ(state->PendingScore(), EventScore::FromValue(1));
  submit_fails = false;
  submitted.clear();
  // Each round lets 200 seconds of real time pass so that no retry wait blocks the next report.
  // The limit of 12 ends the loop even if the climb stalls.
  for (int i = 0; i < 12 && state->BestLevel() < 3; ++i) {
    real += 200;
    gates->Tick();
  }
  EXPECT_EQ(submitted, (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(state->BestLevel(), 3);
  EXPECT_FALSE(state->HasPendingSubmit());
}

TEST_F(GatesLifecycle, ABestTheServerLostIsClimbedAgainFromItsOwn) {
  JoinAndEnter();
  for (int i = 0; i < 3; ++i) {
    Play(GatesOutcome::Won);
    real += 200;
    gates->Tick();
  }
  ASSERT_EQ(state->BestLevel(), 3);
  ASSERT_EQ(state->Run().Reported, 3);
  // A power loss took the last best before it reached the disk: the server holds 2.
  server.EditBoard().player->best = EventScore::FromValue(2.0);
  submitted.clear();
  // This clears level 4 while the client still believes the server holds 3, so 4 is sent first.
  // The refusal brings back the 2, and the climb restarts from there.
  Play(GatesOutcome::Won);
  for (int i = 0; i < 6; ++i) {
    real += 200;
    gates->Tick();
  }
  // 4 is refused (two above the 2 held), then 3 and 4 one at a time.
  EXPECT_EQ(submitted, (std::vector<std::int32_t>{4, 3, 4}));
  EXPECT_EQ(state->BestLevel(), 4);
  EXPECT_EQ(state->Run().Reported, 4);
  EXPECT_EQ(server.Board().player->best, EventScore::FromValue(4.0));
}

TEST_F(GatesLifecycle, ARetiredModeServesOnlyThePlayersItHolds) {
  config.Retired = true;
  // The system is built again so that it starts with the changed configuration.
  Make();
  EXPECT_FALSE(gates->Enabled()) << "never joined";
  EXPECT_FALSE(gates->IsButtonVisible());
  EXPECT_FALSE(gates->JoinOpen());
  BoardReply reply;
  gates->Join([&](const BoardReply& r) { reply = r; });
  EXPECT_FALSE(reply.answer.success);
  EXPECT_TRUE(reply.answer.join_closed);
  EXPECT_EQ(Calls("joingatesevent"), 0) << "refused without asking";

  // A player joined before the mode was retired keeps playing it to the end.
  state->ApplyServerState(gates->Window().Key, true, 0, EventScore::None());
  state->EnsureRunFor(gates->Window().Key, 5, now);
  EXPECT_TRUE(gates->Enabled());
  EXPECT_TRUE(gates->IsButtonVisible());
  EXPECT_FALSE(gates->JoinOpen());
  ASSERT_TRUE(gates->TryEnter());
  EXPECT_EQ(Play(GatesOutcome::Won).Level, 1);
}

TEST_F(GatesLifecycle, TheServersConfigurationTextOverTheShippedOne) {
  Join();
  ASSERT_TRUE(gates->ApplyConfigText(R"({"MaxTokens": 8, "RunGateGems": 25})"));
  EXPECT_EQ(gates->economy().Pool().MaxTokens(), 8);
  EXPECT_EQ(gates->economy().RunPayout(), 25);
  // This text does not name MaxTokens, so the maximum falls back from 8 to the shipped 5 instead
  // of keeping the previous text's value.
  ASSERT_TRUE(gates->ApplyConfigText(R"({"RunGateGems": 40})"));
  EXPECT_EQ(gates->economy().Pool().MaxTokens(), 5) << "each text is read over the shipped values";
  EXPECT_FALSE(gates->ApplyConfigText(R"({"RunGateGems": "many"})"));
  // The types are fine here, but a configuration in which a clear would pay nothing is refused as
  // a whole.
  EXPECT_FALSE(gates->ApplyConfigText(R"({"CompletionGemBase": 0, "CompletionGemGrowth": 0,
                                          "CompletionSatelliteBase": 0, "CompletionSatelliteGrowth": 0})"));
  EXPECT_EQ(gates->economy().RunPayout(), 40) << "a refused text leaves the one in force";
  ASSERT_TRUE(gates->ApplyConfigText(""));
  EXPECT_EQ(gates->economy().RunPayout(), 10) << "no text: the shipped values again";
}

TEST_F(GatesLifecycle, TheEntryGuards) {
  planets_done = 9;
  EXPECT_FALSE(gates->Enabled());
  gates->ApplyRemoteOverrides(9);
  EXPECT_TRUE(gates->IsUnlocked()) << "the remote threshold wins over the configuration's";
  EXPECT_FALSE(gates->TryEnter()) << "not joined";
  Join();
  EXPECT_TRUE(gates->IsInRunningEvent());
  other_mode = true;
  EXPECT_FALSE(gates->TryEnter()) << "another mode holds the run";
  other_mode = false;
  ASSERT_TRUE(gates->TryEnter());
  EXPECT_FALSE(gates->TryEnter()) << "already inside";
  // The scene is left by hand so that the refusals below come from the owed result and not from
  // being inside already.
  inside = false;

  // A result owed from an earlier window: neither entry nor play until it is claimed.
  ResultRecord owed;
  owed.key = "2027-01-12";
  owed.final_rank = 2;
  server.EditBoard().pending_result = owed;
  gates->system().OpenBoard(nullptr, false);
  ASSERT_TRUE(gates->system().PendingResult());
  EXPECT_FALSE(gates->TryEnter());
  EXPECT_FALSE(gates->CanPlay());
  EXPECT_TRUE(gates->HoldsPlayer());
}

TEST_F(GatesLifecycle, TheWindowsEndTakesThePlayerOutOnceNoRunIsPlaying) {
  JoinAndEnter();
  ASSERT_TRUE(gates->TryStartRun());
  now = kEnd + 2;
  gates->Tick();
  EXPECT_TRUE(inside) << "a run playing is never cut off";
  playing = false;
  // The popup is marked open before the run ends, so the next Tick finds no run playing but a
  // result still on screen, and leaves the player inside.
  popup = true;
  GatesRunOutcome r;
  r.Level = 1;
  r.Outcome = GatesOutcome::Won;
  end_run(r);
  EXPECT_EQ(submitted, (std::vector<std::int32_t>{1})) << "a clear within the grace after the end still counts";
  gates->Tick();
  EXPECT_TRUE(inside) << "the level result shows first";

  popup = false;
  gates->Tick();
  // The second Tick comes after the player is out and must not leave again, hence exactly one
  // exit.
  gates->Tick();
  EXPECT_FALSE(inside);
  EXPECT_EQ(exits, 1);
}

TEST_F(GatesLifecycle, AThrottledFinalReportIsKeptAndSentAfterTheWait) {
  JoinAndEnter();
  Play(GatesOutcome::Won);
  // The latest start still allowed, so the run can end after the window closed but within the
  // grace.
  now = kEnd - gates->RunSeconds();
  ASSERT_TRUE(gates->TryStartRun());
  now = kEnd + 5;
  throttle_next = true;
  GatesRunOutcome r;
  r.Level = 2;
  r.Outcome = GatesOutcome::Won;
  playing = false;
  end_run(r);
  EXPECT_EQ(submitted, (std::vector<std::int32_t>{1}));
  EXPECT_TRUE(state->HasPendingSubmit()) << "kept, not dropped";
  // The server asked for a wait of 3000 ms and four seconds have passed in real time. Wall time is
  // still only 9 seconds past the end, inside the grace, while 16 seconds is outside it.
  real += 4;
  now = kEnd + 9;
  gates->Tick();
  EXPECT_EQ(submitted, (std::vector<std::int32_t>{1, 2})) << "sent within the grace after the end";
  EXPECT_EQ(state->Run().Reported, 2) << "what the server holds is known past the end";
  now = kEnd + 16;
  real += 4;
  gates->TickOutside();
  EXPECT_FALSE(state->HasPendingSubmit()) << "nothing is left to send after the grace";
  EXPECT_EQ(submitted, (std::vector<std::int32_t>{1, 2}));
}

}  // namespace
}  // namespace orv::events

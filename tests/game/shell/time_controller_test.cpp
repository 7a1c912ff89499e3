#include <limits>

#include "engine/platform/clock.h"
#include "engine/ui/label.h"
#include "game/core/server_clock.h"
#include "game/items/daily_free_chest.h"
#include "game/localization/localization.h"
#include "game/progression/offline_earnings.h"
#include "game/shell/no_connection_popup.h"
#include "game/shell/shell_util.h"
#include "game/state/player_data.h"
#include "tests/game/shell/shell_fixture.h"
#include "wire/events/event_schedule.h"

namespace orv::testing {
namespace {

TEST(ServerTimeAnswer, ReadsValidTimesAndRefusesTheRest) {
  const struct {
    const char* body;
    bool ok;
    std::int64_t unixtime;
    const char* error_start;
  } cases[] = {
      {R"({"unixtime":1700000100,"countryCode":"DE"})", true, 1700000100, ""},
      {R"({"unixtime":4102444800,"countryCode":"DE"})", true, 4102444800, ""},  // 2100: past 2038
      {R"({"unixtime":0,"countryCode":"DE"})", false, 0, "Failed to parse server time response - response is null"},
      {"{}", false, 0, "Failed to parse server time response - response is null or invalid"},
      {"null", false, 0, "Failed to parse server time response - response is null or invalid"},
      {R"({"unixtime":-5})", false, 0, "Failed to parse server time response - response is null or invalid"},
      {"not json", false, 0, "Error parsing server time response: "},
      {R"({"unixtime":"soon"})", false, 0, "Error parsing server time response: "},
      {"[1,2]", false, 0, "Error parsing server time response: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const ServerTimeAnswer a = ParseServerTimeAnswer(c.body);
    EXPECT_EQ(a.ok, c.ok);
    if (c.ok) {
      EXPECT_EQ(a.response.unixtime, c.unixtime);
    }
    if (!c.ok) {
      EXPECT_EQ(a.error.rfind(c.error_start, 0), 0u) << a.error;
    }
  }
  EXPECT_NE(ParseServerTimeAnswer("not json").error.find("\nResponse: not json"), std::string::npos);
}

class TimeControllerTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // The device clock stands still: an answer made from "now + N" must measure N, and a second
    // ending between the test's reading and the controller's would measure N - 1.
    clock::SetFakeUnixMillis(1'767'225'600'400);
    time = GameObject::Create("Time")->AddComponent<TimeController>();
    time->fetcher = [this](const std::string&, double timeout, HttpCallback done) {
      ++fetches;
      EXPECT_EQ(timeout, 10.0);
      pending.push_back(std::move(done));
    };
    UserController::IsUserLoadedHandler = [] { return true; };
    UserController::GetCountryCodeHandler = [this] { return country; };
    UserController::SetCountryCodeHandler = [this](const std::string& c) { country = c; };
    TimeController::TimeFetchCompleted.Connect([this](bool ok) { events.push_back(ok); });
    PopupFactory::Installed.is_popup_active = [this] { return popup_busy || shown > 0; };
    PopupFactory::Installed.show_popup = [this](const std::string& name, Template, bool close_existing,
                                                PopupFactory::Callback) {
      EXPECT_EQ(name, "NoConnectionPopup");
      EXPECT_TRUE(close_existing);
      ++shown;
    };
  }
  void TearDown() override {
    clock::ClearFakeTime();
    ShellTest::TearDown();
  }
  // Another time service (a later start) over the same fetcher.
  TimeController* NewTime() {
    auto* t = GameObject::Create("Time")->AddComponent<TimeController>();
    t->fetcher = time->fetcher;
    return t;
  }
  // Answers the oldest request.
  void Answer(const std::string& body, bool answered = true, long status = 200) {
    ASSERT_FALSE(pending.empty());
    HttpResponse r;
    r.answered = answered;
    r.status = answered ? status : 0;
    r.body = body;
    if (!answered) r.error = "Couldn't connect to server";
    auto done = std::move(pending.front());
    pending.erase(pending.begin());
    done(std::move(r));
  }
  std::string Body(std::int64_t unixtime, const std::string& country = "DE") {
    return R"({"unixtime":)" + std::to_string(unixtime) + R"(,"countryCode":")" + country + "\"}";
  }

  TimeController* time = nullptr;
  std::vector<HttpCallback> pending;
  std::vector<bool> events;
  std::string country;
  int fetches = 0, shown = 0;
  bool popup_busy = false;
};

TEST_F(TimeControllerTest, AnOffsetCorrectsEveryCurrentTime) {
  EXPECT_EQ(ServerClock::UnixSeconds(), clock::UnixSeconds()) << "device time before a fetch";
  time->FetchTime();
  Answer(Body(Util::GetUTCNow() + 100));
  EXPECT_TRUE(time->IsTimeFetched());
  EXPECT_EQ(time->OffsetSeconds(), 100);
  EXPECT_NEAR(static_cast<double>(ServerClock::UnixSeconds() - clock::UnixSeconds()), 100, 1);
  EXPECT_EQ(ServerClock::UnixMs() % 1000, 0);
  EXPECT_EQ(events, std::vector<bool>{true});
  EXPECT_TRUE(Logged("Server time fetched successfully. Server: "));
  EXPECT_TRUE(Logged(", Offset: 100, Country: DE"));
}

TEST_F(TimeControllerTest, ALaterFailureKeepsTheOffsetAndTheFetchedState) {
  time->FetchTime();
  Answer(Body(Util::GetUTCNow() + 50));
  time->FetchTime();
  Answer("", false);
  EXPECT_TRUE(time->IsTimeFetched());
  EXPECT_EQ(time->OffsetSeconds(), 50);
  EXPECT_EQ(events, (std::vector<bool>{true, false}));
  EXPECT_TRUE(Logged("Server time fetch failed: Couldn't connect to server"));
}

// A clock more than about 50 years from the device's is refused like a failed fetch, and the
// offset kept from before; dates written from the clock stay four-digit years.
TEST_F(TimeControllerTest, AServerClockFarFromTheDevicesIsRefusedAndTheOffsetKept) {
  time->FetchTime();
  Answer(Body(Util::GetUTCNow() + 30));
  const std::int64_t year = 366LL * 86400;
  for (std::int64_t unixtime : {Util::GetUTCNow() + 51 * year, std::int64_t{1}, std::int64_t{9223372036854775807},
                                std::int64_t{2010903270000000000}}) {
    SCOPED_TRACE(unixtime);
    time->FetchTime();
    Answer(Body(unixtime));
    EXPECT_EQ(time->OffsetSeconds(), 30);
    EXPECT_EQ(events.back(), false);
    EXPECT_TRUE(Logged("Server time refused: "));
  }
  // Within the window, a start's first answer far from the confirmed clock is asked again, and
  // taken once a second agrees with it.
  TimeController* fresh = NewTime();
  fresh->FetchTime();
  Answer(Body(Util::GetUTCNow() + 49 * year));
  EXPECT_FALSE(fresh->IsTimeFetched());
  Answer(Body(Util::GetUTCNow() + 49 * year));
  EXPECT_EQ(events.back(), true);
  EXPECT_EQ(ServerClock::UtcDate().size(), 10u);
}

// One answer far from the last trusted one is refused and told as such, not as a lost connection.
TEST_F(TimeControllerTest, ALaterAnswerFarFromTheLastTrustedOneIsRefusedAndSaidSo) {
  const std::int64_t now = Util::GetUTCNow();
  Template shown_popup;
  PopupFactory::Installed.show_popup = [&](const std::string&, Template t, bool, PopupFactory::Callback) {
    shown_popup = std::move(t);
  };
  for (std::int64_t lie : {now + std::int64_t{49} * 365 * 86400, now - 3600, std::int64_t{0}}) {
    SCOPED_TRACE(lie);
    TimeController* playing = NewTime();
    playing->FetchTime();
    Answer(Body(now));
    shown_popup = nullptr;
    playing->FetchTime();
    Answer(Body(lie));
    EXPECT_TRUE(pending.empty()) << "not asked again: the run has its own trusted answer";
    EXPECT_FALSE(events.back());
    EXPECT_TRUE(playing->LastAnswerRefused());
    EXPECT_EQ(playing->OffsetSeconds(), 0);
    EXPECT_EQ(ServerClock::UnixSeconds(), now);
    EXPECT_EQ(playing->ConfirmedNow(), now);
    ASSERT_TRUE(shown_popup);
    GameObject* popup = shown_popup();
    EXPECT_EQ(popup->GetComponent<NoConnectionPopup>()->descriptionText->text(),
              Loc::Get("Popups.NoConnection.TimeRefused"));
    NoConnectionPopup::Showing.reset();
  }
}

// Launches a player may make: one with a true answer, two minutes later one whose answer lies (or
// is none), then the true time again. Time away is measured on the confirmed clock, so the lie
// pays nothing, moves no stamp back, and the true start pays the true absence, as a later absence
// of two hours does.
class OfflineClockTest : public TimeControllerTest {
 protected:
  static constexpr std::int64_t kBaseMs = 1'767'225'600'000;
  static constexpr std::int64_t kNow = kBaseMs / 1000;

  void SetUp() override {
    TimeControllerTest::SetUp();
    OfflineEarnings::Installed.income_per_second = [] { return BigDouble(10.0); };
    PopupFactory::Installed.show_popup = [](const std::string&, Template, bool, PopupFactory::Callback) {};
  }
  void TearDown() override {
    OfflineEarnings::Installed = {};
    OfflineEarnings::DropCache();
    TimeControllerTest::TearDown();
  }
  // A new launch `seconds` after the first, on the same store; a new process's clock is the
  // device's, untrusted, until an answer is taken.
  TimeController* Launch(std::int64_t seconds, std::int64_t device_shift = 0) {
    PlayerData::DropCache();
    OfflineEarnings::DropCache();
    clock::SetFakeUnixMillis(kBaseMs + (seconds + device_shift) * 1000);
    ServerClock::SetOffsetMs(0);
    ServerClock::MarkUntrusted();
    return NewTime();
  }
  // An empty store, then a first launch at kNow that takes the true time and plays.
  TimeController* FirstLaunch() {
    prefs->DeleteAll();
    PlayerData::DropCache();
    PlayerData::SetOnboardingStage(2);
    TimeController* first = Launch(0);
    first->FetchTime();
    Answer(Body(kNow));
    Play(first);
    return first;
  }
  // The launch's resolution: the grant's seconds away, 0 when none.
  std::int64_t Away(TimeController* t) {
    OfflineGrant grant;
    return OfflineEarnings::TryResolve(t->ConfirmedNow(), grant) ? grant.SecondsAway : 0;
  }
  // Play moves the stamp on the clock the launch has.
  void Play(TimeController* t) { PlayerData::StampOfflineLastSeen(t->ConfirmedNow(), true); }
};

TEST_F(OfflineClockTest, ALyingTimeAnswerPaysNoAbsenceAndTheTrueStartPaysTheTrueOne) {
  const std::int64_t year = 365LL * 86400;
  struct Case {
    const char* what;
    std::string body;
    bool taken;                // a second answer agreeing with it makes it this launch's clock
    std::int64_t true_away;  // what the true start two launches on pays
  };
  const Case cases[] = {
      {"49 years ahead", Body(kNow + 120 + 49 * year), true, 480},
      {"2070", Body(3155760000), true, 480},
      {"zero", Body(0), false, 600},
      {"an hour back", Body(kNow + 120 - 3600), true, 480},
      {"garbage", "{\"unixtime\":\"soon\"", false, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TimeController* first = FirstLaunch();
    ASSERT_TRUE(first->IsTimeFetched());
    EXPECT_EQ(Away(first), 0) << "a first launch pays nothing";

    TimeController* lied = Launch(120);
    lied->FetchTime();
    Answer(c.body);
    EXPECT_FALSE(lied->IsTimeFetched()) << "never taken on its own";
    if (c.taken) {
      ASSERT_EQ(pending.size(), 1u) << "asked again at once";
      Answer(c.body);
      ASSERT_TRUE(lied->IsTimeFetched()) << "a second agreeing answer is taken";
      EXPECT_EQ(lied->ConfirmedNow(), kNow + 120) << "time away follows what the device measured";
      EXPECT_EQ(Away(lied), 0) << "two minutes away pay nothing";
      Play(lied);
    }
    EXPECT_TRUE(pending.empty());
    EXPECT_EQ(PlayerData::OfflineLastSeenUnix(), c.taken ? kNow + 120 : kNow);

    TimeController* honest = Launch(600);
    honest->FetchTime();
    Answer(Body(kNow + 600));
    ASSERT_TRUE(honest->IsTimeFetched()) << "the true time agrees at once";
    EXPECT_TRUE(pending.empty());
    EXPECT_EQ(Away(honest), c.true_away);
    OfflineEarnings::Claim(false, "test");

    // An absence of two hours after it pays two hours.
    TimeController* back = Launch(600 + 7200);
    back->FetchTime();
    Answer(Body(kNow + 600 + 7200));
    ASSERT_TRUE(back->IsTimeFetched());
    EXPECT_EQ(Away(back), 7200);
  }
}

// The device clock is outside input too: the confirmed clock pays what both the server's answers
// and the device's measure bear out. Asleep in the background, the wall clock measures the time
// the real-time clock missed.
TEST_F(OfflineClockTest, ADeviceClockSetBetweenLaunchesPaysNoMoreThanTheServerSays) {
  struct Case {
    const char* what;
    std::int64_t device_shift;  // the device clock set by this much before the second launch
    bool asked_again;
    std::int64_t away;
  };
  const Case cases[] = {
      {"kept", 0, false, 1800},
      {"set a day forward", 86400, false, 1800},
      {"set a day back", -86400, true, 0},  // the device measured none of it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FirstLaunch();
    TimeController* next = Launch(1800, c.device_shift);
    next->FetchTime();
    Answer(Body(kNow + 1800));
    EXPECT_EQ(pending.size(), c.asked_again ? 1u : 0u);
    if (c.asked_again) Answer(Body(kNow + 1800));
    ASSERT_TRUE(next->IsTimeFetched());
    EXPECT_EQ(Away(next), c.away);
  }

  // Two hours asleep in the background within one run.
  prefs->DeleteAll();
  PlayerData::DropCache();
  TimeController* run = Launch(0);
  run->FetchTime();
  Answer(Body(kNow));
  run->OnApplicationPause(true);
  clock::SetFakeUnixMillis(kBaseMs + 7200 * 1000);
  run->OnApplicationPause(false);
  Answer(Body(kNow + 7200));
  EXPECT_EQ(run->ConfirmedNow(), kNow + 7200);
}

// The run's clock is the confirmed one: a lie two answers agree on opens no new day, no daily
// chest and no event window; the true time a day later opens all three. A device clock that was
// ahead at the last point and set right since is followed at once, not lagged behind for good.
TEST_F(OfflineClockTest, ALyingTimeAnswerOpensNoDayChestOrWindowAndTheTrueTimeDoes) {
  const std::int64_t year = 365LL * 86400;
  // Fridays from midnight for a day; kNow is a Thursday's midnight.
  const events::EventSchedule fridays(events::WindowModel::Weekly, events::EventId::Solar,
                                      {.start_weekday = 5, .start_hour_utc = 0, .duration_hours = 24});
  const auto window_now = [&] { return fridays.WindowAt(ServerClock::UnixSeconds()); };
  struct Case {
    const char* what;
    std::string body;
    bool taken;  // a second agreeing answer makes the run's clock trusted
  };
  const Case cases[] = {
      {"49 years ahead", Body(kNow + 120 + 49 * year), true},
      {"2070", Body(3155760000), true},
      {"zero", Body(0), false},
      {"an hour back", Body(kNow + 120 - 3600), true},
      {"garbage", "{\"unixtime\":\"soon\"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FirstLaunch();
    items::DailyFreeChest::MarkClaimed();
    EXPECT_FALSE(items::DailyFreeChest::IsAvailable());

    TimeController* lied = Launch(120);
    lied->FetchTime();
    Answer(c.body);
    if (c.taken) Answer(c.body);
    EXPECT_TRUE(pending.empty());
    EXPECT_EQ(lied->IsTimeFetched(), c.taken);
    EXPECT_EQ(ServerClock::UnixSeconds(), kNow + 120);
    EXPECT_EQ(ServerClock::UtcDayNumber(), clock::DayNumber(kNow));
    EXPECT_FALSE(items::DailyFreeChest::IsAvailable()) << "tomorrow's chest stays shut";
    EXPECT_FALSE(window_now().IsActive) << "Friday's window stays shut";
    EXPECT_EQ(window_now(), fridays.WindowAt(kNow + 120));
    if (c.taken) {
      // The lie again within the run is held to the confirmed clock.
      lied->FetchTime();
      Answer(c.body);
      EXPECT_FALSE(events.back());
      EXPECT_EQ(ServerClock::UnixSeconds(), kNow + 120);
    }

    TimeController* honest = Launch(86400 + 600);
    honest->FetchTime();
    Answer(Body(kNow + 86400 + 600));
    ASSERT_TRUE(honest->IsTimeFetched()) << "the true time agrees at once";
    EXPECT_TRUE(pending.empty());
    EXPECT_EQ(ServerClock::UnixSeconds(), kNow + 86400 + 600);
    EXPECT_TRUE(items::DailyFreeChest::IsAvailable());
    EXPECT_TRUE(window_now().IsActive);
  }

  // The device clock a day ahead at the last point, set right since: the true answer, on which the
  // device's clock now agrees, is the clock (the device measured none of the hour between).
  FirstLaunch();
  TimeController* ahead = Launch(0, 86400);
  ahead->FetchTime();
  Answer(Body(kNow));
  TimeController* set_right = Launch(3600);
  set_right->FetchTime();
  Answer(Body(kNow + 3600));
  if (!pending.empty()) Answer(Body(kNow + 3600));
  ASSERT_TRUE(set_right->IsTimeFetched());
  EXPECT_EQ(ServerClock::UnixSeconds(), kNow + 3600);
  EXPECT_EQ(set_right->ConfirmedNow(), kNow + 3600);
}

TEST(ServerClock, TheOffsetIsHeldWithinFiftyYears) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max(), kMin = std::numeric_limits<std::int64_t>::min();
  const std::int64_t bound_ms = ServerClock::kMaxOffsetSeconds * 1000;
  for (std::int64_t offset : {kMax, kMin, bound_ms + 1, -bound_ms - 1}) {
    ServerClock::SetOffsetMs(offset);
    EXPECT_EQ(ServerClock::OffsetMs(), offset > 0 ? bound_ms : -bound_ms);
    EXPECT_EQ(ServerClock::UtcDate().size(), 10u) << ServerClock::UtcDate();
  }
  ServerClock::SetOffsetMs(0);
}

TEST_F(TimeControllerTest, CountryCodeIsStoredOnceWithUnknownPlacesAsXX) {
  time->FetchTime();
  Answer(Body(Util::GetUTCNow(), "ZZ"));
  EXPECT_EQ(country, "XX");
  time->FetchTime();
  Answer(Body(Util::GetUTCNow(), "FR"));
  EXPECT_EQ(country, "XX") << "a stored code is never replaced";
  country.clear();
  time->FetchTime();
  Answer(Body(Util::GetUTCNow(), "FR"));
  EXPECT_EQ(country, "FR");
}

TEST_F(TimeControllerTest, SilentFetchesTellOnlyTheirCaller) {
  std::vector<bool> results;
  time->RefreshTime([&](bool ok) { results.push_back(ok); });
  Answer("{}");
  time->RefreshTime([&](bool ok) { results.push_back(ok); });
  Answer(Body(Util::GetUTCNow() + 7));
  EXPECT_EQ(results, (std::vector<bool>{false, true}));
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(time->OffsetSeconds(), 7) << "a silent success updates the offset like any other";
}

TEST_F(TimeControllerTest, TheNoConnectionPopupWaitsForAFreeStackAndRetriesRunOnABackOff) {
  popup_busy = true;  // another popup is up when the boot fetch fails
  time->FetchTime();
  Answer("", false, 0);
  EXPECT_EQ(shown, 0);
  driver.RunFrames(3);
  EXPECT_EQ(shown, 0) << "queued while the stack is busy";
  popup_busy = false;
  driver.RunFrames(1);
  EXPECT_EQ(shown, 1) << "shown once the stack is free";

  // Without a success the fetch retries on its own: 2 s, then 4 s later.
  EXPECT_EQ(fetches, 1);
  driver.RunSeconds(2.05);
  EXPECT_EQ(fetches, 2);
  Answer("", false);
  EXPECT_EQ(shown, 1) << "no second popup over the first";
  driver.RunSeconds(3.9);
  EXPECT_EQ(fetches, 2);
  driver.RunSeconds(0.2);
  EXPECT_EQ(fetches, 3);
  Answer(Body(Util::GetUTCNow()));
  driver.RunSeconds(20);
  EXPECT_EQ(fetches, 3) << "no retries after a success";
  EXPECT_EQ(events, (std::vector<bool>{false, false, true}));
}

// Back from the background the device clock may have been set meanwhile: the server time is
// fetched again at once, silently, and again at each interval until an answer is trusted.
TEST_F(TimeControllerTest, AResumeFetchesTheTimeAgainUntilItIsTrusted) {
  TimeController* never_fetched = NewTime();
  never_fetched->OnApplicationPause(true);
  never_fetched->OnApplicationPause(false);
  EXPECT_EQ(fetches, 0) << "before a first success the boot's own retries fetch";

  time->FetchTime();
  Answer(Body(Util::GetUTCNow() + 20));
  ASSERT_TRUE(ServerClock::IsTrusted());
  time->OnApplicationPause(true);
  EXPECT_FALSE(ServerClock::IsTrusted());
  EXPECT_EQ(fetches, 1) << "nothing is fetched while paused";

  time->OnApplicationPause(false);
  EXPECT_EQ(fetches, 2) << "fetched at once on resume";
  time->OnApplicationPause(true);
  time->OnApplicationPause(false);
  EXPECT_EQ(fetches, 2) << "not twice while one is in flight";
  Answer("", false);
  EXPECT_FALSE(ServerClock::IsTrusted());
  EXPECT_EQ(shown, 0) << "a resume's fetch is silent";
  EXPECT_EQ(events, std::vector<bool>{true});
  EXPECT_EQ(time->OffsetSeconds(), 20) << "the offset held meanwhile";

  const double every = time->trustRefetchSeconds;
  driver.RunSeconds(every - 1);
  EXPECT_EQ(fetches, 2) << "the next try waits for the interval";
  driver.RunSeconds(1.1);
  EXPECT_EQ(fetches, 3);
  Answer(Body(Util::GetUTCNow() + 25));
  EXPECT_TRUE(ServerClock::IsTrusted());
  EXPECT_EQ(time->OffsetSeconds(), 25);
  driver.RunSeconds(every * 3);
  EXPECT_EQ(fetches, 3) << "a trusted clock is not fetched again";
}

TEST_F(TimeControllerTest, PlayTimeRoundsHalfToEvenOnTheLifetimeBase) {
  time->LoadLifetimeBase(10);
  time->LoadLifetimeBase(500);  // only the first call of a run counts
  std::int32_t saved = -1;
  UserController::SetTotalActivePlayTimeSecHandler = [&](std::int32_t s) { saved = s; };
  Time::setTimeScale(1);
  time->StartGameplayTimer();
  driver.RunFrames(5430);  // 90.5 s at 60 frames per second
  time->StopGameplayTimer();
  EXPECT_NEAR(time->GetSessionTimeActive(), 90, 1);
  EXPECT_EQ(saved, time->GetTotalActivePlayTimeSec());
  EXPECT_EQ(saved, 10 + time->GetSessionTimeActive());
  time->StopGameplayTimer();  // not running: nothing saved again
  saved = -1;
  time->StopGameplayTimer();
  EXPECT_EQ(saved, -1);
}

}  // namespace
}  // namespace orv::testing

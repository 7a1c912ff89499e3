#pragma once
// What the event modes' contract suites share: the real server in-process on loopback with the
// suite's events file, the client's parse of the same schedule, the two clocks a device reads (the
// server's, set and advanced by the test, and the device's own real seconds), a functions client
// over the real transport with a session's token, the wait on the main thread's answers, a claim
// waited for and the owed result looked for after the window.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "engine/platform/http.h"
#include "engine/platform/log.h"
#include "engine/platform/main_thread.h"
#include "engine/platform/prefs.h"
#include "game/events/framework/event_system.h"
#include "game/online/functions_client.h"
#include "game/state/save_scheduler.h"
#include "tests/server/test_server.h"
#include "wire/events/events_config.h"

namespace orv::events::testing {

// `token` is read at each call, so a session swapped later is used.
inline std::unique_ptr<online::FunctionsClient> ServerFunctions(server::testing::TestServer& server, HttpClient& http,
                                                                std::function<std::string()> token) {
  online::FunctionEndpoints ep;
  ep.primary_template = server.base_url() + "/functions/{name}";
  ep.alternate_base = server.base_url() + "/functions";
  return std::make_unique<online::FunctionsClient>(
      ep, [token](bool, std::function<void(std::optional<std::string>)> cb) { cb(token()); },
      [&http](HttpRequest r, HttpCallback cb) { http.Start(std::move(r), std::move(cb)); });
}

// A device's clock: the server's seconds and the device's own real ones.
inline EventClock ServerClock(server::testing::TestServer& server, double& real) {
  return {[&server] { return server.now_ms() / 1000; }, [&real] { return real; }};
}

inline bool Until(const std::function<bool()>& done) { return PumpMainThreadUntil(done, 20); }

inline void ClaimAndWait(EventSystem& sys, bool& granted, ClaimReply& reply) {
  bool done = false;
  sys.Claim([&](const ClaimReply& r, bool g) {
    reply = r;
    granted = g;
    done = true;
  });
  ASSERT_TRUE(Until([&] { return done; }));
}

class EventContractTest : public ::testing::Test {
 protected:
  using TestServer = server::testing::TestServer;

  // `schedule` is the server's events file and the client's configuration; the server's clock
  // starts at `start_seconds`.
  EventContractTest(const char* schedule, std::int64_t start_seconds)
      : server([this, schedule](server::ServerSettings& s) {
          const std::string path = dir.File("events.json");
          std::ofstream(path) << schedule;
          s.events_file = path;
          s.id_token_ttl_seconds = 60LL * 86400;  // the clock jumps days ahead
        }) {
    log::SetEnabled(true);
    std::string error;
    config = *ParseEventsConfig(schedule, &error);
    server.SetNowMs(start_seconds * 1000);
  }
  ~EventContractTest() override { SetPrefs(std::make_unique<MemoryPreferenceStore>()); }

  static bool Until(const std::function<bool()>& done) { return testing::Until(done); }
  static void Claim(EventSystem& sys, bool& granted, ClaimReply& reply) { ClaimAndWait(sys, granted, reply); }
  // Until the device's writes (joins, reports, claims) have their answers.
  template <class Device>
  static void Settle(Device& d) {
    ASSERT_TRUE(Until([&] { return d.Idle(); }));
  }
  // A join through a mode's system, waited for; its answer must be a success.
  template <class System>
  static void JoinAndWait(System& system) {
    bool joined = false;
    system.Join([&](const BoardReply& r) {
      EXPECT_TRUE(r.answer.success) << r.answer.message << r.answer.error;
      joined = true;
    });
    ASSERT_TRUE(Until([&] { return joined; }));
  }

  // Time passes on both clocks: the server's and the devices' own.
  void Pass(std::int64_t server_seconds, double real_seconds) {
    server.Advance(server_seconds * 1000);
    real += real_seconds;
  }
  void Pass(std::int64_t seconds) { Pass(seconds, static_cast<double>(seconds)); }
  void SetServerSeconds(std::int64_t seconds) { server.SetNowMs(seconds * 1000); }

  // After the window: the system's checks, each past the owed-result check's spacing on the
  // device's clock, until the result is found or `tries` checks were made.
  void AwaitResult(EventSystem& sys, int tries) {
    for (int i = 0; i < tries && !sys.PendingResult(); ++i) {
      real += 31;
      sys.Tick();
      Until([&] { return sys.PendingResult().has_value(); });
    }
  }

  // The same account signed in again, as on a second device.
  TestServer::Session SignInAgain(const std::string& email, const std::string& password = "secret-1") {
    return TestServer::ToSession(server.Post("/auth/v1/signIn", Json{{"email", email}, {"password", password}}));
  }

  server::testing::TempDir dir;  // before the server, which writes the events file into it
  TestServer server;
  HttpClient http;
  EventsConfig config;
  double real = 1000;
};

// A mode whose saved state writes through the save scheduler, over an in-memory store: the
// scheduler is attached with no runner, so nothing is written behind the test's back.
class SavedStateContractTest : public EventContractTest {
 protected:
  SavedStateContractTest(const char* schedule, std::int64_t start_seconds) : EventContractTest(schedule, start_seconds) {
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    SaveScheduler::EnsureRunner = [] {};
    SaveScheduler::Attach([] { return 0.0; });
  }
  ~SavedStateContractTest() override {
    SaveScheduler::Discard();
    SaveScheduler::Detach();
    SaveScheduler::EnsureRunner = nullptr;
  }
};

}  // namespace orv::events::testing

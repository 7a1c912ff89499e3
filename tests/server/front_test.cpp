// The front: time, country, remote configuration, health, unknown routes, proxy headers,
// shutdown, and the executable with its command line and signals.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include "test_server.h"

namespace orv::server {
namespace {

using testing::Answer;
using testing::ServerProcess;
using testing::StartServerProcess;
using testing::TempDir;
using testing::TestServer;

TEST(Front, TimeAnswersTheServerClockAndTheDefaultCountry) {
  TestServer t([](ServerSettings& s) { s.default_country = "NL"; });
  const Answer a = t.Get("/time");
  ASSERT_EQ(a.status, 200);
  EXPECT_EQ(a.text, R"({"unixtime":1800000000,"countryCode":"NL","success":true})");
  t.Advance(1500);
  EXPECT_EQ(t.Get("/time").body["unixtime"], 1800000001);
  // A country header from a peer that is not a trusted proxy is anybody's claim.
  EXPECT_EQ(t.Get("/time", {{"CF-IPCountry", "DE"}}).body["countryCode"], "NL");
}

TEST(Front, CountryAndClientAddressComeFromTrustedProxiesOnly) {
  TestServer t([](ServerSettings& s) {
    s.country_header = "CF-IPCountry";
    s.trusted_proxies = {"127.0.0.1"};
    s.rates.per_address = {1, 0.0001};
  });
  struct Case {
    const char* header;
    const char* country;
  };
  // Each forwarded client has its own budget of one request.
  int n = 0;
  for (const Case& c : std::vector<Case>{{"de", "DE"}, {"FR", "FR"}, {"XYZ", "XX"}, {"1A", "XX"}, {"", "XX"}}) {
    httplib::Headers h{{"X-Forwarded-For", "198.51.100." + std::to_string(++n)}};
    if (*c.header) h.emplace("CF-IPCountry", c.header);
    const Answer a = t.Get("/time", h);
    ASSERT_EQ(a.status, 200) << c.header;
    EXPECT_EQ(a.body["countryCode"], c.country) << c.header;
  }
  // The right-most untrusted hop counts: a client cannot pick a fresh address by prepending one.
  EXPECT_EQ(t.Get("/time", {{"X-Forwarded-For", "203.0.113.9, 198.51.100.1"}}).status, 429);
  EXPECT_EQ(t.Get("/time", {{"X-Forwarded-For", "198.51.100.77, 127.0.0.1"}}).status, 200);
}

TEST(Front, ForwardedAddressesFromUntrustedPeersAreIgnored) {
  TestServer t([](ServerSettings& s) { s.rates.per_address = {2, 0.0001}; });
  EXPECT_EQ(t.Get("/time", {{"X-Forwarded-For", "198.51.100.1"}}).status, 200);
  EXPECT_EQ(t.Get("/time", {{"X-Forwarded-For", "198.51.100.2"}}).status, 200);
  EXPECT_EQ(t.Get("/time", {{"X-Forwarded-For", "198.51.100.3"}}).status, 429) << "all three came from 127.0.0.1";
}

// The header readers the handlers share, on requests built by hand.
TEST(Front, BearerTokensAndParametersAreReadAsSent) {
  struct Bearer {
    const char* header;
    const char* token;
  };
  for (const Bearer& c : std::vector<Bearer>{{"Bearer abc", "abc"},
                                             {"bearer  abc \t", "abc"},
                                             {"BEARER a b", "a b"},
                                             {"Bearer \t", ""},
                                             {"Bearer", ""},
                                             {"Basic abc", ""},
                                             {"Bearerabc", ""}}) {
    http::Request req;
    req.headers.emplace_back("authorization", c.header);
    EXPECT_EQ(http::BearerToken(req), c.token) << c.header;
  }
  struct Param {
    const char* query;
    const char* body;
    const char* type;
    const char* value;
  };
  for (const Param& c : std::vector<Param>{{"token=a%2Bb+c&x=1", "", "", "a+b c"},
                                           {"x=1", "token=%E2%82%AC", "application/x-www-form-urlencoded", "\xE2\x82\xAC"},
                                           {"x=1", "token=form", "application/json", ""},
                                           {"tok%65n=%zz%4", "", "", "%zz%4"},
                                           {"token", "", "", ""},
                                           {"&&token=%41", "", "", "A"}}) {
    http::Request req;
    req.query = c.query;
    req.body = c.body;
    req.headers.emplace_back("Content-Type", c.type);
    EXPECT_EQ(req.Param("token"), c.value) << c.query << " | " << c.body;
  }
}

TEST(Front, ConfigServesTheOperatorsFileAndFollowsItsChanges) {
  TempDir dir;
  const std::string file = dir.File("config.json");
  std::ofstream(file) << R"({"ad_interval": 90, "event_rotation": ["solar", "gates"]})";
  TestServer t([&](ServerSettings& s) { s.config_file = file; });
  Answer a = t.Get("/config");
  ASSERT_EQ(a.status, 200);
  EXPECT_EQ(a.text, R"({"success":true,"values":{"ad_interval":90,"event_rotation":["solar","gates"]}})");

  // Each edit gets a modification time of its own, however coarse the file system's clock.
  const auto first_written = std::filesystem::last_write_time(file);
  const auto edit = [&](const std::string& text, int n) {
    std::ofstream(file) << text;
    std::filesystem::last_write_time(file, first_written + std::chrono::seconds(n));
  };
  edit(R"({"ad_interval": 120})", 1);
  EXPECT_EQ(t.Get("/config").body["values"]["ad_interval"], 120);
  edit("{broken", 2);
  EXPECT_EQ(t.Get("/config").body["values"]["ad_interval"], 120) << "a broken edit keeps the last values";

  TestServer none;
  EXPECT_EQ(none.Get("/config").text, R"({"success":true,"values":{}})");
}

TEST(Front, HealthAndUnknownRoutesAnswerJson) {
  TestServer t;
  EXPECT_EQ(t.Get("/healthz").text, R"({"success":true,"status":"ok"})");
  const Answer missing = t.Get("/no/such/route");
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.body.value("success", true), false);
  const Answer wrong_method = t.Get("/functions/loadCloudSave");
  EXPECT_GE(wrong_method.status, 400);
  EXPECT_EQ(wrong_method.body.value("success", true), false);
}

TEST(Front, DeeplyNestedBodiesAreRefusedAndTheServerStaysUp) {
  TestServer t;
  const auto s = t.Anonymous();
  const std::string nested(512 * 1024, '[');
  for (const char* path : {"/auth/v1/signIn", "/functions/loadCloudSave"}) {
    const Answer a = t.Post(path, nested, s.id_token);
    EXPECT_EQ(a.status, 400) << path;
    EXPECT_EQ(a.body.value("success", true), false) << path;
  }
  EXPECT_EQ(t.Get("/healthz").status, 200);
}

TEST(Front, StopLetsARunningRequestFinish) {
  TestServer t;
  // The function runs until the test has seen the stop under way.
  std::mutex mu;
  std::condition_variable cv;
  bool entered = false, release = false;
  t.server().functions().Register("slow", [&](const FunctionCall&) {
    std::unique_lock lock(mu);
    entered = true;
    cv.notify_all();
    cv.wait_for(lock, std::chrono::minutes(1), [&] { return release; });
    return FunctionReply{200, R"({"success":true})"};
  });
  const auto s = t.Anonymous();
  Answer answer;
  std::thread caller([&] { answer = t.Post("/functions/SLOW", Json::object(), s.id_token); });
  {
    std::unique_lock lock(mu);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::minutes(1), [&] { return entered; }));
  }
  std::thread stopper([&] { t.server().Stop(); });
  // The stop has begun once nothing listens; the function is still running then.
  bool refused = false;
  for (int i = 0; i < 6000 && !refused; ++i) {
    refused = t.Get("/healthz").status == 0;
    if (!refused) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(refused) << "nothing listens after the stop";
  {
    std::lock_guard lock(mu);
    release = true;
  }
  cv.notify_all();
  caller.join();
  stopper.join();
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(t.Get("/healthz").status, 0) << "nothing listens after the stop";
}

// A route answered through its completion: held by another thread and sent from there later,
// resumed on its lane (where the rest may wait), or dropped unsent (500, not a hung connection).
// Each connection's answer is its own, also one sent while the front stops.
TEST(Front, CompletionsAreAnsweredFromOtherThreads) {
  std::mutex mu;
  std::condition_variable cv;
  std::vector<std::shared_ptr<http::Completion>> held;
  std::string resumed_on;
  TestServer t({}, [&](GameServer& g) {
    http::Route r;
    r.method = "POST";
    r.path = "/test/later";
    r.lane = [](const http::Request&) { return http::Lane::Write; };
    r.async_handler = [&](const http::Request& req, std::shared_ptr<http::Completion> done) {
      const std::string how = req.Header("X-How");
      if (how == "drop") return;  // `done` goes with this scope
      if (how == "resume") {
        return done->Resume([&](const http::Request& again, http::Response& res) {
          char name[16] = {};
          pthread_getname_np(pthread_self(), name, sizeof name);
          std::lock_guard lock(mu);
          resumed_on = name;
          res.Set(200, R"({"resumed":")" + again.body + "\"}");
        });
      }
      std::lock_guard lock(mu);
      held.push_back(std::move(done));
      cv.notify_all();
    };
    g.http().Add(std::move(r));
  });
  const auto post = [&](const std::string& how, const std::string& body) {
    return t.Post("/test/later", body, {}, {{"X-How", how}});
  };
  const auto wait_held = [&](std::size_t n) {
    std::unique_lock lock(mu);
    return cv.wait_for(lock, std::chrono::seconds(30), [&] { return held.size() >= n; });
  };

  // Two held at once, sent in the other order from a thread of the test's own.
  Answer first, second;
  std::thread a([&] { first = post("hold", "1"); });
  ASSERT_TRUE(wait_held(1));
  std::thread b([&] { second = post("hold", "2"); });
  ASSERT_TRUE(wait_held(2));
  std::thread([&] {
    std::lock_guard lock(mu);
    http::Response r2, r1;
    r2.Set(200, R"({"n":2})");
    r1.Set(201, R"({"n":1})");
    held[1]->Send(std::move(r2));
    held[0]->Send(std::move(r1));
    held[0]->Send(http::Response{});  // a second send is ignored
    held.clear();
  }).join();
  a.join();
  b.join();
  EXPECT_EQ(first.status, 201);
  EXPECT_EQ(first.body.value("n", 0), 1);
  EXPECT_EQ(second.status, 200);
  EXPECT_EQ(second.body.value("n", 0), 2);

  const Answer resumed = post("resume", "xyz");
  EXPECT_EQ(resumed.status, 200);
  EXPECT_EQ(resumed.body.value("resumed", ""), "xyz") << "the request is still readable when resumed";
  EXPECT_EQ(resumed_on, "orv-writers") << "the rest runs on the route's lane";

  EXPECT_EQ(post("drop", "").status, 500) << "a completion dropped unsent still answers";

  // Within the stop's grace, a held completion is answered like any request in flight.
  Answer last;
  std::thread c([&] { last = post("hold", "3"); });
  ASSERT_TRUE(wait_held(1));
  std::thread stopper([&] { t.server().Stop(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  {
    std::lock_guard lock(mu);
    http::Response r;
    r.Set(200, R"({"n":3})");
    held[0]->Send(std::move(r));
    held.clear();
  }
  stopper.join();
  c.join();
  EXPECT_EQ(last.status, 200) << "an answer sent during the stop's grace reaches its client";
}

// Past the grace the front's threads are gone, but a completion still held by another thread
// (the store's writer) sends into the front: the stop waits for it instead of freeing the front.
TEST(Front, StopWaitsPastItsGraceForAHeldCompletion) {
  http::Limits limits;
  limits.shutdown_grace_ms = 50;
  auto front = std::make_unique<http::Front>(limits);
  std::mutex mu;
  std::condition_variable cv;
  std::shared_ptr<http::Completion> held;
  http::Route r;
  r.method = "GET";
  r.path = "/hold";
  r.lane = [](const http::Request&) { return http::Lane::Write; };
  r.async_handler = [&](const http::Request&, std::shared_ptr<http::Completion> done) {
    std::lock_guard lock(mu);
    held = std::move(done);
    cv.notify_all();
  };
  front->Add(std::move(r));
  const int port = front->Start("127.0.0.1", 0);
  ASSERT_NE(port, 0);
  std::thread client([port] {
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(30, 0);
    c.Get("/hold");  // unanswered: the grace ends before the answer
  });
  {
    std::unique_lock lock(mu);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return held != nullptr; }));
  }
  std::atomic<bool> stopped{false};
  std::thread stopper([&] {
    front->Stop();
    stopped = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(stopped) << "the stop returned while a completion was still held";
  {
    std::lock_guard lock(mu);
    http::Response res;
    res.Set(200, "{}");
    held->Send(std::move(res));
    held.reset();
  }
  stopper.join();
  EXPECT_TRUE(stopped);
  front.reset();  // with the answer still queued on its stopped threads: the connection closes
  client.join();
}

// A lane whose threads and queue are taken answers the next request at once with 503 and
// Retry-After, and the other lanes go on meanwhile.
TEST(Front, AFullLaneAnswers503WithRetryAfterAndHoldsNoOtherLane) {
  http::Limits limits;
  limits.bulk_threads = 1;
  limits.bulk_queue = 1;
  limits.io_threads = 1;  // a request takes its lane place before the next one is admitted
  http::Front front(limits);
  std::mutex mu;
  std::condition_variable cv;
  int entered = 0, admitted = 0;
  bool release = false;
  front.SetAdmission([&](const http::Request&, http::Response&) {
    std::lock_guard lock(mu);
    ++admitted;
    cv.notify_all();
    return true;
  });
  http::Route blocked;
  blocked.method = "GET";
  blocked.path = "/bulk";
  blocked.lane = [](const http::Request&) { return http::Lane::Bulk; };
  blocked.handler = [&](const http::Request&, http::Response& res) {
    std::unique_lock lock(mu);
    ++entered;
    cv.notify_all();
    cv.wait(lock, [&] { return release; });
    res.Set(200, "{}");
  };
  front.Add(std::move(blocked));
  front.Get("/other", [](const http::Request&, http::Response& res) { res.Set(200, "{}"); }, http::Lane::Write);
  const int port = front.Start("127.0.0.1", 0);
  ASSERT_NE(port, 0);
  std::vector<std::thread> held;
  std::vector<int> held_status(2, 0);
  // One running, then one queued (a task not yet taken by the thread counts as queued).
  for (int i = 0; i < 2; ++i) {
    held.emplace_back([port, &held_status, i] {
      httplib::Client c("127.0.0.1", port);
      c.set_read_timeout(30, 0);
      const auto r = c.Get("/bulk");
      held_status[static_cast<std::size_t>(i)] = r ? r->status : 0;
    });
    std::unique_lock lock(mu);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return entered == 1 && admitted == i + 1; }));
  }
  httplib::Client c("127.0.0.1", port);
  c.set_read_timeout(30, 0);
  const auto busy = c.Get("/bulk");
  EXPECT_TRUE(busy) << httplib::to_string(busy.error());
  if (busy) {
    EXPECT_EQ(busy->status, 503);
    EXPECT_EQ(busy->get_header_value("Retry-After"), "1");
  }
  const auto other = c.Get("/other");
  EXPECT_TRUE(other);
  if (other) {
    EXPECT_EQ(other->status, 200) << "another lane is answered while this one is full";
  }
  {
    std::lock_guard lock(mu);
    release = true;
  }
  cv.notify_all();
  for (auto& t : held) t.join();
  EXPECT_EQ(held_status, (std::vector<int>{200, 200})) << "the running and the queued request are both answered";
  front.Stop();
}

// The listener thread may not have begun listening when Start returns; a stop at that moment
// must still end it (a signal right after start-up, a test server that is not used).
TEST(Front, StopRightAfterStartReturns) {
  std::atomic<int> cycled{0};
  std::atomic<bool> done{false};
  std::thread cycles([&] {
    [&] {
      for (int i = 0; i < 40; ++i) {
        TestServer t;
        ASSERT_NE(t.port(), 0);
        ++cycled;
      }
    }();
    done = true;
  });
  // A hung stop makes no more progress; a loaded machine (or the sanitizers) only makes every
  // cycle slower, so the wait is for the next cycle, not for all of them.
  auto last_progress = std::chrono::steady_clock::now();
  for (int seen = 0; !done;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (const int now = cycled.load(); now != seen) {
      seen = now;
      last_progress = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - last_progress > std::chrono::seconds(30)) {
      break;
    }
  }
  if (!done) {
    // A hung stop cannot be joined; leave at once rather than at the suite's time-out.
    ADD_FAILURE() << "a stop right after the start did not return";
    std::fflush(stdout);
    std::_Exit(1);
  }
  cycles.join();
}

// The executable: flags, first-start key file, health, SIGTERM.
TEST(Executable, StartsFromTheCommandLineAndStopsOnSigterm) {
  TempDir dir;
  const std::string binary = std::string(ORV_BINARY_DIR) + "/server/orvantis-server";
  const std::string settings = dir.File("server-settings.json");
  const std::string log_path = dir.File("server.log");
  const ServerProcess server = StartServerProcess(binary, "sqlite:" + dir.File("o.db"), settings, log_path, 2400);
  ASSERT_GE(server.pid, 0);
  const pid_t pid = server.pid;
  const int port = server.port;
  ASSERT_NE(port, 0) << "the server did not start";
  httplib::Client c("127.0.0.1", port);
  auto health = c.Get("/healthz");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);

  struct stat st {};
  ASSERT_EQ(::stat(settings.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  ::kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  std::ifstream in(log_path);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("shutting down"), std::string::npos) << text;
  std::ifstream sf(settings);
  const auto key = nlohmann::json::parse(sf).value("token_signing_key", "");
  ASSERT_FALSE(key.empty());
  EXPECT_EQ(text.find(key), std::string::npos) << "the key is never logged";
}

TEST(Executable, RefusesBadFlags) {
  const std::string binary = std::string(ORV_BINARY_DIR) + "/server/orvantis-server";
  const std::string cmd = binary + " --listen nowhere >/dev/null 2>&1";
  const int rc = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(rc));
  EXPECT_EQ(WEXITSTATUS(rc), 2);
}

}  // namespace
}  // namespace orv::server

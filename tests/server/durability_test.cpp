// Every save answered with success survives a kill -9 of the server, with writers racing.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <regex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "game/state/save_payload.h"
#include "server/storage/sqlite_storage.h"
#include "test_server.h"

namespace orv::server {
namespace {

using testing::ServerProcess;
using testing::StartServerProcess;
using testing::TempDir;

TEST(Durability, EveryAcknowledgedSaveSurvivesAKillDuringConcurrentWrites) {
  TempDir dir;
  const std::string binary = std::string(ORV_BINARY_DIR) + "/server/orvantis-server";
  const std::string settings = dir.File("settings.json");
  const std::string db = dir.File("o.db");
  const std::string log_path = dir.File("server.log");
  {
    Json rates = Json::object();
    for (const char* name : {"per_address", "auth_per_address", "signup_per_address", "functions_per_account",
                             "saves_per_account"})
      rates[name] = {{"capacity", 1e9}, {"per_second", 1e9}};
    std::ofstream(settings) << Json{{"rate_limits", rates}, {"password_ops_limit", 1}, {"password_mem_limit", 8192}}.dump();
  }
  const ServerProcess server = StartServerProcess(binary, "sqlite:" + db, settings, log_path, 2400);
  ASSERT_GE(server.pid, 0);
  const pid_t pid = server.pid;
  const int port = server.port;
  ASSERT_NE(port, 0) << "the server did not start";

  constexpr int kWriters = 8;
  std::vector<std::string> uids(kWriters), tokens(kWriters);
  for (int i = 0; i < kWriters; ++i) {
    httplib::Client c("127.0.0.1", port);
    auto r = c.Post("/auth/v1/signUp",
                    Json{{"email", "w" + std::to_string(i) + "@example.com"}, {"password", "secret-1"}}.dump(),
                    "application/json");
    ASSERT_TRUE(r && r->status == 200) << (r ? r->body : "no answer");
    const Json j = Json::parse(r->body);
    uids[i] = j["uid"];
    tokens[i] = j["idToken"];
  }
  LocalSaveSnapshot snap;
  snap.Entries.push_back(LocalSaveEntry::String("orvantis.record", std::string(4000, 'r')));
  const std::string payload = SavePayload::Encode(snap);

  // The kill comes once every writer has had this many saves acknowledged and while all of them
  // are still writing, however fast or slow the machine is.
  constexpr std::int32_t kAckedBeforeKill = 4;
  std::mutex mu;
  std::condition_variable cv;
  int writers_ready = 0;  // writers past kAckedBeforeKill, or gone
  std::atomic<bool> stop{false};
  std::vector<std::int32_t> acked(kWriters, 0);
  std::vector<std::thread> writers;
  for (int i = 0; i < kWriters; ++i) {
    writers.emplace_back([&, i] {
      bool counted = false;
      const auto count_in = [&] {
        if (counted) return;
        counted = true;
        std::lock_guard lock(mu);
        ++writers_ready;
        cv.notify_all();
      };
      httplib::Client c("127.0.0.1", port);
      c.set_keep_alive(true);
      // A kill ends every connection at once; only a loaded machine makes an answer slow.
      c.set_read_timeout(60, 0);
      const httplib::Headers h{{"Authorization", "Bearer " + tokens[i]}};
      for (std::int32_t v = 1; !stop; ++v) {
        const Json body = {{"payload", payload}, {"saveVersion", v}, {"schemaVersion", 1}, {"deviceId", "d"}};
        auto r = c.Post("/functions/saveCloudSave", h, body.dump(), "application/json");
        if (!r) break;  // the server is gone
        if (r->status == 200 && Json::parse(r->body).value("success", false)) acked[i] = v;
        if (acked[i] >= kAckedBeforeKill) count_in();
      }
      count_in();
    });
  }
  {
    std::unique_lock lock(mu);
    // The bound only keeps a broken server from hanging the suite; the kill waits for the writers.
    EXPECT_TRUE(cv.wait_for(lock, std::chrono::seconds(120), [&] { return writers_ready == kWriters; }))
        << "the writers did not get their saves acknowledged";
  }
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  stop = true;
  for (auto& w : writers) w.join();

  auto store = SqliteStorage::Open(db, 1);
  int total = 0;
  for (int i = 0; i < kWriters; ++i) {
    total += acked[i];
    const auto saved = store->GetCloudSave(uids[i]);
    ASSERT_TRUE(saved || acked[i] == 0) << "writer " << i;
    if (saved) {
      EXPECT_GE(saved->save_version, acked[i]) << "writer " << i << " lost an acknowledged save";
    }
  }
  EXPECT_GT(total, kWriters) << "the writers barely wrote: the kill proves little";
}

}  // namespace
}  // namespace orv::server

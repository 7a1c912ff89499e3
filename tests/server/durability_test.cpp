// Every save answered with success survives a kill -9 of the server, with writers racing.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <regex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "server/analytics/analytics_store.h"
#include "server/server_schema.h"
#include "server/storage/sqlite_database.h"
#include "test_server.h"
#include "wire/save/save_payload.h"

namespace orv::server {
namespace {

using testing::ServerProcess;
using testing::StartServerProcess;
using testing::Stores;
using testing::TempDir;
using testing::WithStores;

// A server process with rate limits lifted and `kWriters` accounts, killed with -9 while each
// account's writer sends `send` (its sequence number from 1) in a loop,
// once every writer has had kAckedBeforeKill acknowledged. The database stays for a look.
class KilledWhileWriting {
 public:
  static constexpr int kWriters = 8;

 private:
  TempDir dir_;  // before the paths made in it

 public:
  // Whether the write was acknowledged; none when no answer came (the server is gone).
  using Send = std::function<std::optional<bool>(httplib::Client&, const httplib::Headers&, std::int32_t seq)>;

  std::string db = dir_.File("o.db");
  std::vector<std::string> uids = std::vector<std::string>(kWriters);
  std::vector<std::int32_t> acked = std::vector<std::int32_t>(kWriters, 0);  // the last acknowledged

  void Run(const Send& send) {
    const std::string binary = std::string(ORV_BINARY_DIR) + "/server/orvantis-server";
    const std::string settings = dir_.File("settings.json");
    {
      Json rates = Json::object();
      for (const char* name : {"per_address", "auth_per_address", "signup_per_address", "functions_per_account",
                               "saves_per_account", "analytics_per_account"})
        rates[name] = {{"capacity", 1e9}, {"per_second", 1e9}};
      std::ofstream(settings) << Json{{"rate_limits", rates}, {"password_ops_limit", 1}, {"password_mem_limit", 8192}}.dump();
    }
    const ServerProcess server = StartServerProcess(binary, "sqlite:" + db, settings, dir_.File("server.log"), 2400);
    ASSERT_GE(server.pid, 0);
    const pid_t pid = server.pid;
    const int port = server.port;
    ASSERT_NE(port, 0) << "the server did not start";
    std::vector<std::string> tokens(kWriters);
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

    // The kill comes once every writer has had this many writes acknowledged and while all of
    // them are still writing, however fast or slow the machine is.
    constexpr std::int32_t kAckedBeforeKill = 4;
    std::mutex mu;
    std::condition_variable cv;
    int writers_ready = 0;  // writers past kAckedBeforeKill, or gone
    std::atomic<bool> stop{false};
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
          const std::optional<bool> ok = send(c, h, v);
          if (!ok) break;  // the server is gone
          if (*ok) acked[i] = v;
          if (acked[i] >= kAckedBeforeKill) count_in();
        }
        count_in();
      });
    }
    {
      std::unique_lock lock(mu);
      // The bound only keeps a broken server from hanging the suite; the kill waits for the writers.
      EXPECT_TRUE(cv.wait_for(lock, std::chrono::seconds(120), [&] { return writers_ready == kWriters; }))
          << "the writers did not get their writes acknowledged";
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    stop = true;
    for (auto& w : writers) w.join();
  }
};

TEST(Durability, EveryAcknowledgedSaveSurvivesAKillDuringConcurrentWrites) {
  LocalSaveSnapshot snap;
  snap.Entries.push_back(LocalSaveEntry::String("orvantis.record", std::string(4000, 'r')));
  const std::string payload = SavePayload::Encode(snap);
  KilledWhileWriting run;
  run.Run([&](httplib::Client& c, const httplib::Headers& h, std::int32_t v) {
    const Json body = {{"payload", payload}, {"saveVersion", v}, {"schemaVersion", 1}, {"deviceId", "d"}};
    auto r = c.Post("/functions/saveCloudSave", h, body.dump(), "application/json");
    if (!r) return std::optional<bool>();
    return std::optional<bool>(r->status == 200 && Json::parse(r->body).value("success", false));
  });

  auto store = WithStores(SqliteDatabase::Open(run.db, ServerSchema(), 1));
  int total = 0;
  for (int i = 0; i < KilledWhileWriting::kWriters; ++i) {
    total += run.acked[i];
    const auto saved = store->saves->GetCloudSave(run.uids[i]);
    ASSERT_TRUE(saved || run.acked[i] == 0) << "writer " << i;
    if (saved) {
      EXPECT_GE(saved->save_version, run.acked[i]) << "writer " << i << " lost an acknowledged save";
    }
  }
  EXPECT_GT(total, KilledWhileWriting::kWriters) << "the writers barely wrote: the kill proves little";
}

// Analytics batches live in a file of their own, committed without waiting for the disk: every
// acknowledged one is there after a kill -9 (a batch's `seq` parameter says which it was).
TEST(Durability, EveryAcknowledgedAnalyticsBatchSurvivesAKill) {
  KilledWhileWriting run;
  run.Run([](httplib::Client& c, const httplib::Headers& h, std::int32_t v) {
    Json events = Json::array();
    for (int e = 0; e < 20; ++e) events.push_back({{"name", "planet_completed"}, {"ts", e}, {"params", {{"seq", v}}}});
    auto r = c.Post("/analytics", h, Json{{"events", events}}.dump(), "application/json");
    if (!r) return std::optional<bool>();
    return std::optional<bool>(r->status == 200);
  });

  EXPECT_TRUE(std::filesystem::exists(SqliteDatabase::AnalyticsPathOf(run.db)));
  auto store = WithStores(SqliteDatabase::Open(run.db, ServerSchema(), 1));
  AnalyticsStore analytics(store->db->OpenAnalyticsDbs(1), AnalyticsStore::Stored::Deflated);
  int total = 0;
  for (int i = 0; i < KilledWhileWriting::kWriters; ++i) {
    total += run.acked[i];
    const auto stored = analytics.OfUser(run.uids[i], 1'000'000);
    std::int32_t last = 0;
    for (const auto& e : stored) last = std::max<std::int32_t>(last, (*ParseJson(e.params_json))["seq"].get<std::int32_t>());
    EXPECT_GE(last, run.acked[i]) << "writer " << i << " lost an acknowledged batch";
    EXPECT_GE(stored.size(), static_cast<std::size_t>(run.acked[i]) * 20) << "writer " << i;
  }
  EXPECT_GT(total, KilledWhileWriting::kWriters) << "the writers barely wrote: the kill proves little";
}

}  // namespace
}  // namespace orv::server

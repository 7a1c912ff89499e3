// The store going away under load, on PostgreSQL (ORVANTIS_TEST_POSTGRES): reached through a
// relay the test controls, the database is restarted (every connection cut) and stalled (it
// answers nothing, as when its processes are paused). Requests then hear 503 with Retry-After
// instead of hanging or failing with 500, /healthz says so at once, and the server recovers by
// itself when the database answers again.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <chrono>
#include <map>
#include <mutex>
#include <regex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "server/server_schema.h"
#include "server/storage/sqlite_database.h"
#include "test_server.h"
#include "wire/save/save_payload.h"

namespace orv::server {
namespace {

using testing::Answer;
using testing::TestServer;
using Clock = std::chrono::steady_clock;

// A TCP relay to the database: Stall() stops passing bytes (connections stay open, as to a
// paused server), Resume() passes them again, CutAll() closes every relayed connection (as a
// restarted server does). CutBetweenHandshakes() does so once no connection is still being made:
// a connect cut midway is refused (503 Retry-After), not a stale connection found on its next use,
// and the pool makes its connections when the load first needs them, at any moment.
class Relay {
 public:
  Relay(std::string host, int port) : host_(std::move(host)), port_(port) {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listen_, 128);
    socklen_t len = sizeof a;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    local_port_ = ntohs(a.sin_port);
    acceptor_ = std::thread([this] { AcceptLoop(); });
  }
  ~Relay() {
    stop_ = true;
    ::shutdown(listen_, SHUT_RDWR);
    acceptor_.join();
    ::close(listen_);
    // Joined without the lock: a pump that ends takes it to count its connection out.
    std::vector<std::thread> pumps;
    {
      std::lock_guard lock(mu_);
      pumps.swap(pumps_);
    }
    for (auto& t : pumps) t.join();
  }
  int port() const { return local_port_; }
  void Stall() { stalled_ = true; }
  void Resume() { stalled_ = false; }
  void CutAll() {
    std::lock_guard lock(mu_);
    ++generation_;
  }
  // False when a connection was still being made after a minute (only a stalled relay or database
  // keeps one that long).
  bool CutBetweenHandshakes() {
    std::unique_lock lock(mu_);
    const bool settled = cv_.wait_for(lock, std::chrono::minutes(1), [this] { return handshaking_ == 0; });
    ++generation_;
    return settled;
  }

 private:
  void AcceptLoop() {
    for (;;) {
      const int client = ::accept(listen_, nullptr, nullptr);
      if (client < 0) return;
      if (stop_) {
        ::close(client);
        return;
      }
      const int upstream = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(static_cast<std::uint16_t>(port_));
      ::inet_pton(AF_INET, host_.c_str(), &a.sin_addr);
      if (::connect(upstream, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(client);
        ::close(upstream);
        continue;
      }
      std::lock_guard lock(mu_);
      ++handshaking_;
      pumps_.emplace_back([this, client, upstream, gen = generation_.load()] { Pump(client, upstream, gen); });
    }
  }
  // The server's first ReadyForQuery ('Z', length 5, a status byte) ends a connection's startup.
  static bool EndsStartup(std::string& tail, const char* data, std::size_t n) {
    tail.append(data, n);
    for (std::size_t i = 0; i + 6 <= tail.size(); ++i)
      if (tail.compare(i, 5, std::string("Z\0\0\0\x05", 5)) == 0 && std::strchr("ITE", tail[i + 5]) && tail[i + 5])
        return true;
    if (tail.size() > 5) tail.erase(0, tail.size() - 5);  // a message split between reads
    return false;
  }
  void Pump(int a, int b, int generation) {
    char buf[16384];
    bool started = false;
    std::string tail;
    const auto settle = [&] {
      if (std::exchange(started, true)) return;
      std::lock_guard lock(mu_);
      --handshaking_;
      cv_.notify_all();
    };
    while (!stop_ && generation_ == generation) {
      pollfd fds[2] = {{a, static_cast<short>(stalled_ ? 0 : POLLIN), 0}, {b, static_cast<short>(stalled_ ? 0 : POLLIN), 0}};
      if (::poll(fds, 2, 20) <= 0) continue;
      if ((fds[0].revents | fds[1].revents) & (POLLHUP | POLLERR)) break;
      bool closed = false;
      for (int i = 0; i < 2 && !closed; ++i) {
        if (!(fds[i].revents & POLLIN)) continue;
        const ssize_t n = ::recv(fds[i].fd, buf, sizeof buf, 0);
        if (n <= 0 || ::send(fds[1 - i].fd, buf, static_cast<std::size_t>(n), MSG_NOSIGNAL) != n) closed = true;
        else if (i == 1 && !started && EndsStartup(tail, buf, static_cast<std::size_t>(n))) settle();
      }
      if (closed) break;
    }
    settle();  // a connection gone is no longer being made
    ::close(a);
    ::close(b);
  }

  std::string host_;
  int port_;
  int listen_ = -1;
  int local_port_ = 0;
  std::atomic<bool> stop_{false}, stalled_{false};
  std::atomic<int> generation_{0};
  std::thread acceptor_;
  std::mutex mu_;
  std::condition_variable cv_;
  int handshaking_ = 0;  // connections relayed whose startup has not ended
  std::vector<std::thread> pumps_;
};

// Statuses answered to a crowd of clients calling store-backed routes (each client the given
// paths in turn), counted from a moment on.
class Load {
 public:
  Load(TestServer& t, std::string id_token, std::vector<std::string> paths = {"/auth/v1/lookup"})
      : t_(t), token_(std::move(id_token)), paths_(std::move(paths)) {
    for (int i = 0; i < 6; ++i)
      threads_.emplace_back([this, i] {
        for (std::size_t n = static_cast<std::size_t>(i); !stop_; ++n) {
          const auto started = Clock::now();
          const Answer a = t_.Post(paths_[n % paths_.size()], Json::object(), token_);
          const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
          std::lock_guard lock(mu_);
          if (++counts_[a.status] == 1) first_text_[a.status] = a.text.substr(0, 200);
          slowest_ms_ = std::max<std::int64_t>(slowest_ms_, ms);
        }
      });
  }
  ~Load() {
    stop_ = true;
    for (auto& t : threads_) t.join();
  }
  // Starts counting afresh.
  void Reset() {
    std::lock_guard lock(mu_);
    counts_.clear();
    first_text_.clear();
    slowest_ms_ = 0;
  }
  int Count(int status) {
    std::lock_guard lock(mu_);
    return counts_[status];
  }
  // Answers of any other status, read under one lock: the crowd keeps counting between two reads.
  int CountOtherThan(int status) {
    std::lock_guard lock(mu_);
    int n = 0;
    for (const auto& [s, c] : counts_)
      if (s != status) n += c;
    return n;
  }
  // "status: count" of every status heard and the first body of each but 200, for a failure's
  // message.
  std::string Summary() {
    std::lock_guard lock(mu_);
    std::string out;
    for (const auto& [status, n] : counts_) out += std::to_string(status) + ": " + std::to_string(n) + "  ";
    for (const auto& [status, text] : first_text_)
      if (status != 200) out += "\n" + std::to_string(status) + " said: " + text;
    return out;
  }
  std::int64_t slowest_ms() {
    std::lock_guard lock(mu_);
    return slowest_ms_;
  }

 private:
  TestServer& t_;
  std::string token_;
  std::vector<std::string> paths_;
  std::atomic<bool> stop_{false};
  std::mutex mu_;
  std::map<int, int> counts_;
  std::map<int, std::string> first_text_;
  std::int64_t slowest_ms_ = 0;
  std::vector<std::thread> threads_;
};

template <typename F>
bool WaitFor(F&& done, int seconds) {
  const auto deadline = Clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST(StoreOutage, ARestartedThenStalledPostgresGivesPromptAnswersAndRecoversByItself) {
#ifndef ORV_HAVE_POSTGRES
  GTEST_SKIP() << "built without libpqxx";
#else
  const char* url = std::getenv("ORVANTIS_TEST_POSTGRES");
  if (!url || !*url) GTEST_SKIP() << "set ORVANTIS_TEST_POSTGRES to a PostgreSQL URL to run this";
  std::smatch m;
  const std::string address(url);
  ASSERT_TRUE(std::regex_search(address, m, std::regex(R"(@([0-9.]+):(\d+)/)"))) << "expected ...@IP:PORT/...";
  Relay relay(m[1], std::stoi(m[2]));
  testing::PostgresSchema schema;
  TestServer t({}, {}, PostgresDatabase::Open(schema.Address("host=127.0.0.1&port=" + std::to_string(relay.port())), ServerSchema(), 8));
  const auto guest = t.Anonymous();
  ASSERT_FALSE(guest.id_token.empty());
  Load load(t, guest.id_token);
  ASSERT_TRUE(WaitFor([&] { return load.Count(200) >= 50; }, 30));

  // A restart: every pooled connection is stale, and each is replaced on its next use without
  // failing the request that found it so.
  ASSERT_TRUE(relay.CutBetweenHandshakes());
  load.Reset();
  ASSERT_TRUE(WaitFor([&] { return load.Count(200) >= 200; }, 30));
  EXPECT_EQ(load.Count(500), 0);
  EXPECT_EQ(load.CountOtherThan(200), 0) << load.Summary();

  // A stall: /healthz says so at once, requests hear 503 with Retry-After (none hangs, none is
  // a 500), and nothing holds the workers.
  relay.Stall();
  const auto stalled_at = Clock::now();
  ASSERT_TRUE(WaitFor([&] { return t.Get("/healthz").status == 503; }, 30));
  const auto noticed_ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - stalled_at).count();
  // About 0.5 s; bounded loosely for a loaded machine, far below "never".
  EXPECT_LT(noticed_ms, 3000);
  RecordProperty("stall_noticed_ms", static_cast<int>(noticed_ms));
  load.Reset();
  ASSERT_TRUE(WaitFor([&] { return load.Count(503) >= 50; }, 30));
  EXPECT_EQ(load.Count(500), 0);
  EXPECT_EQ(load.Count(0), 0) << "no request went unanswered";
  // Within the deadlines of a lease and a statement (2 s and 5 s), not the client's 30 s.
  EXPECT_LT(load.slowest_ms(), 10000);
  {
    httplib::Client c("127.0.0.1", t.port());
    auto r = c.Post("/auth/v1/lookup", {{"Authorization", "Bearer " + guest.id_token}}, "{}", "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 503);
    EXPECT_EQ(r->get_header_value("Retry-After"), "1");
  }

  // The database answers again (after a restart): the server finds it by itself.
  relay.CutAll();
  relay.Resume();
  ASSERT_TRUE(WaitFor([&] { return t.Get("/healthz").status == 200; }, 30));
  load.Reset();
  ASSERT_TRUE(WaitFor([&] { return load.Count(200) >= 200; }, 30));
  EXPECT_EQ(load.Count(500), 0);
#endif
}

// The events store's own connections behind the relay (the accounts' reach the database
// directly, so /healthz stays up): its leases and statements keep the same deadlines, a stale
// connection after a restart is replaced without failing the call, and calls hear 503 while it
// stalls.
TEST(StoreOutage, TheEventsStoreRestartedThenStalledAnswersPromptlyAndRecovers) {
#ifndef ORV_HAVE_POSTGRES
  GTEST_SKIP() << "built without libpqxx";
#else
  const char* url = std::getenv("ORVANTIS_TEST_POSTGRES");
  if (!url || !*url) GTEST_SKIP() << "set ORVANTIS_TEST_POSTGRES to a PostgreSQL URL to run this";
  std::smatch m;
  const std::string address(url);
  ASSERT_TRUE(std::regex_search(address, m, std::regex(R"(@([0-9.]+):(\d+)/)"))) << "expected ...@IP:PORT/...";
  Relay relay(m[1], std::stoi(m[2]));
  testing::PostgresSchema schema;
  testing::TempDir dir;
  TestServer t(
      [&](ServerSettings& s) {
        s.events_file = dir.File("events.json");
        std::ofstream(s.events_file) << R"({"alwaysOn": true, "tournament": {"bucketSize": 50}})";
      },
      {}, schema.Open(), OpenSqlDb(schema.Address("host=127.0.0.1&port=" + std::to_string(relay.port())), 4));
  const auto guest = t.Anonymous();
  ASSERT_FALSE(guest.id_token.empty());
  // A write (an idempotent join: a transaction) and reads, in turn.
  Load load(t, guest.id_token, {"/functions/jointournament", "/functions/opentournament"});
  ASSERT_TRUE(WaitFor([&] { return load.Count(200) >= 50; }, 30));

  ASSERT_TRUE(relay.CutBetweenHandshakes());
  load.Reset();
  ASSERT_TRUE(WaitFor([&] { return load.Count(200) >= 200; }, 30));
  EXPECT_EQ(load.Count(500), 0);
  EXPECT_EQ(load.CountOtherThan(200), 0) << load.Summary();

  relay.Stall();
  load.Reset();
  ASSERT_TRUE(WaitFor([&] { return load.Count(503) >= 12; }, 60));
  EXPECT_EQ(load.Count(500), 0);
  EXPECT_EQ(load.Count(0), 0) << "no request went unanswered";
  // Within the deadlines of a lease and a statement (2 s and 5 s), not the client's 30 s.
  EXPECT_LT(load.slowest_ms(), 10000);
  EXPECT_EQ(t.Get("/healthz").status, 200);  // the accounts' store still answers

  relay.CutAll();
  relay.Resume();
  load.Reset();
  ASSERT_TRUE(WaitFor([&] { return load.Count(200) >= 200; }, 30));
  EXPECT_EQ(load.Count(500), 0);
#endif
}


// A disk that fills on demand: SQLite's own file system below, with every write refused as a full
// disk refuses it (the unix file system answers ENOSPC with SQLITE_FULL) while `full` is set.
// Installed as the default for the files opened while it lives.
class FillingDisk {
 public:
  static inline std::atomic<bool> full{false};

  FillingDisk() {
    real_ = sqlite3_vfs_find(nullptr);
    vfs_ = *real_;
    vfs_.zName = "orv-filling-disk";
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.xOpen = Open;
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~FillingDisk() {
    sqlite3_vfs_register(real_, 1);
    sqlite3_vfs_unregister(&vfs_);
    full = false;
  }

 private:
  struct File {
    sqlite3_file base;
    sqlite3_file* real;
  };
  static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

  static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out) {
    auto* file = reinterpret_cast<File*>(f);
    file->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + sizeof(File));
    file->base.pMethods = nullptr;
    const int rc = real_->xOpen(real_, name, file->real, flags, out);
    if (rc == SQLITE_OK && file->real->pMethods) {
      methods_ = *file->real->pMethods;
      methods_.xClose = [](sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); };
      methods_.xRead = [](sqlite3_file* f, void* p, int n, sqlite3_int64 at) { return Real(f)->pMethods->xRead(Real(f), p, n, at); };
      methods_.xWrite = [](sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
        return full ? SQLITE_FULL : Real(f)->pMethods->xWrite(Real(f), p, n, at);
      };
      methods_.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) { return Real(f)->pMethods->xTruncate(Real(f), n); };
      methods_.xSync = [](sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); };
      methods_.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) { return Real(f)->pMethods->xFileSize(Real(f), n); };
      methods_.xLock = [](sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); };
      methods_.xUnlock = [](sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); };
      methods_.xCheckReservedLock = [](sqlite3_file* f, int* r) { return Real(f)->pMethods->xCheckReservedLock(Real(f), r); };
      methods_.xFileControl = [](sqlite3_file* f, int op, void* a) { return Real(f)->pMethods->xFileControl(Real(f), op, a); };
      methods_.xSectorSize = [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); };
      methods_.xDeviceCharacteristics = [](sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); };
      methods_.xShmMap = [](sqlite3_file* f, int i, int n, int w, void volatile** p) {
        return Real(f)->pMethods->xShmMap(Real(f), i, n, w, p);
      };
      methods_.xShmLock = [](sqlite3_file* f, int o, int n, int fl) { return Real(f)->pMethods->xShmLock(Real(f), o, n, fl); };
      methods_.xShmBarrier = [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); };
      methods_.xShmUnmap = [](sqlite3_file* f, int d) { return Real(f)->pMethods->xShmUnmap(Real(f), d); };
      // No memory-mapped pages: every read goes through xRead above.
      methods_.iVersion = 2;
      file->base.pMethods = &methods_;
    }
    return rc;
  }

  static inline sqlite3_vfs* real_ = nullptr;
  static inline sqlite3_vfs vfs_{};
  static inline sqlite3_io_methods methods_{};  // the same for every file of the unix file system
};

// A full disk under SQLite: every write is answered 503 with Retry-After and the JSON body (never
// 500), reads are served, /healthz says the store cannot write, and all of it ends by itself once
// space is back, no write lost.
TEST(FullDisk, WritesAnswer503HealthzSaysTheStoreCannotWriteAndItRecovers) {
  FillingDisk disk;
  testing::TempDir dir;
  TestServer t({}, {}, SqliteDatabase::Open(dir.File("server.db"), ServerSchema(), 4));
  const auto user = t.EmailUser("full@example.com");
  const auto save = [&](int version) {
    LocalSaveSnapshot snapshot;
    snapshot.Entries.push_back(LocalSaveEntry::Int("orvantis.galaxy", 2));
    return Json{{"payload", SavePayload::Encode(snapshot)}, {"saveVersion", version}, {"schemaVersion", 1},
                {"summary", {{"planetsCleared", 3}, {"lifetimePlanets", 3}}}};
  };
  ASSERT_EQ(t.Post("/functions/saveCloudSave", save(1), user.id_token).status, 200);

  FillingDisk::full = true;
  struct Write {
    const char* what;
    std::string path;
    Json body;
    std::string bearer;
    const char* error;  // the body's error member
  };
  const std::vector<Write> writes = {
      {"a cloud save", "/functions/saveCloudSave", save(2), user.id_token, "STORAGE_UNAVAILABLE"},
      {"a new account", "/auth/v1/signUp", {{"email", "new@example.com"}, {"password", "secret-1"}}, "", "FAILURE"},
      {"a profile", "/functions/updatetournamentprofile", {{"playerName", "Star Miner"}, {"countryCode", "de"}, {"alwaysOn", false}}, user.id_token, "STORAGE_UNAVAILABLE"},
  };
  for (const auto& w : writes) {
    httplib::Client c("127.0.0.1", t.port());
    httplib::Headers headers;
    if (!w.bearer.empty()) headers.emplace("Authorization", "Bearer " + w.bearer);
    const auto r = c.Post(w.path.c_str(), headers, w.body.dump(), "application/json");
    ASSERT_TRUE(r) << w.what;
    EXPECT_EQ(r->status, 503) << w.what << ": " << r->body;
    EXPECT_EQ(r->get_header_value("Retry-After"), "1") << w.what;
    const auto body = ParseJson(r->body);
    ASSERT_TRUE(body && body->is_object()) << w.what << ": " << r->body;
    EXPECT_EQ(body->value("success", true), false) << w.what;
    EXPECT_EQ(body->value("error", ""), w.error) << w.what;
  }
  ASSERT_TRUE(WaitFor([&] { return t.Get("/healthz").status == 503; }, 5));
  EXPECT_EQ(t.Get("/healthz").body.value("error", ""), "STORAGE_CANNOT_WRITE");
  const Answer loaded = t.Post("/functions/loadCloudSave", Json::object(), user.id_token);
  EXPECT_EQ(loaded.status, 200) << "reads are served meanwhile";
  EXPECT_EQ(loaded.body.value("saveVersion", 0), 1);

  FillingDisk::full = false;
  ASSERT_TRUE(WaitFor([&] { return t.Get("/healthz").status == 200; }, 5)) << "space back, with no write meanwhile";
  EXPECT_EQ(t.Post("/functions/saveCloudSave", save(2), user.id_token).status, 200);
  EXPECT_EQ(t.Post("/functions/loadCloudSave", Json::object(), user.id_token).body.value("saveVersion", 0), 2);
}

// A real full disk refuses only the writes that need new room: a small one still fits in pages the
// log already holds. Such a write landing does not end the failing state while the file system
// has no room, or /healthz would read ok between failures; it ends once room is back.
TEST(FullDisk, AWriteThatFitsDoesNotClearTheStateWhileTheDiskHasNoRoom) {
  FillingDisk disk;
  static std::atomic<std::int64_t> free_bytes{std::int64_t{1} << 40};
  SqliteDatabase::FreeBytes = [](const std::string&) { return free_bytes.load(); };
  struct Restore {
    ~Restore() {
      SqliteDatabase::FreeBytes = nullptr;
      free_bytes = std::int64_t{1} << 40;
    }
  } restore;
  testing::TempDir dir;
  TestServer t({}, {}, SqliteDatabase::Open(dir.File("server.db"), ServerSchema(), 4));
  const auto user = t.EmailUser("room@example.com");
  const auto save = [&](int version) {
    LocalSaveSnapshot snapshot;
    snapshot.Entries.push_back(LocalSaveEntry::Int("orvantis.galaxy", 2));
    return Json{{"payload", SavePayload::Encode(snapshot)}, {"saveVersion", version}, {"schemaVersion", 1},
                {"summary", {{"planetsCleared", 3}, {"lifetimePlanets", 3}}}};
  };
  ASSERT_EQ(t.Post("/functions/saveCloudSave", save(1), user.id_token).status, 200);

  free_bytes = 0;
  FillingDisk::full = true;
  EXPECT_EQ(t.Post("/functions/saveCloudSave", save(2), user.id_token).status, 503);
  ASSERT_TRUE(WaitFor([&] { return t.Get("/healthz").status == 503; }, 5));

  // Writes land again (they fit), the disk still has no room.
  FillingDisk::full = false;
  const struct {
    std::int64_t free;
    int healthz;
    const char* what;
  } steps[] = {
      {0, 503, "a landed write on a disk without room"},
      {SqliteDatabase::kRoomBytes - 1, 503, "less room than a few of the largest saves"},
      {SqliteDatabase::kRoomBytes, 200, "room back"},
  };
  int version = 2;
  for (const auto& step : steps) {
    free_bytes = step.free;
    EXPECT_EQ(t.Post("/functions/saveCloudSave", save(version++), user.id_token).status, 200) << step.what;
    if (step.healthz == 200) {
      EXPECT_TRUE(WaitFor([&] { return t.Get("/healthz").status == 200; }, 5)) << step.what;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(600));  // past a few pings and their page writes
      const Answer h = t.Get("/healthz");
      EXPECT_EQ(h.status, 503) << step.what;
      EXPECT_EQ(h.body.value("error", ""), "STORAGE_CANNOT_WRITE") << step.what;
    }
  }
  EXPECT_EQ(t.Post("/functions/loadCloudSave", Json::object(), user.id_token).body.value("saveVersion", 0), version - 1);
}


// The database with every SQL handle after the first refused, as when the events' connections
// cannot be opened (the descriptors ran out) after the accounts' were.
class SecondHandleFails final : public Database {
 public:
  explicit SecondHandleFails(std::unique_ptr<Database> db) : db_(std::move(db)) {}
  bool Ping() override { return db_->Ping(); }
  std::unique_ptr<SqlDb> OpenSqlDb(int connections) override {
    if (opened_++ > 0) throw StorageError("too many open files");
    return db_->OpenSqlDb(connections);
  }
  std::vector<std::unique_ptr<SqlDb>> OpenAnalyticsDbs(int connections) override {
    return db_->OpenAnalyticsDbs(connections);
  }
  SaveBatcher& SaveWriter() override { return db_->SaveWriter(); }

 private:
  std::unique_ptr<Database> db_;
  int opened_ = 0;
};

// A server whose events store cannot open does not start (it served without its event, purchase
// and analytics functions while /healthz said ok); one past its connection limit tells a new
// connection 503 with the JSON body every 503 carries.
TEST(StartUp, AFeatureStoreThatCannotOpenStopsTheStartAndA503AlwaysHasItsBody) {
  {
    testing::TempDir dir;
    ServerSettings s;
    s.listen_host = "127.0.0.1";
    s.token_key = codec::RandomBytes(32);
    try {
      GameServer server(s, SystemNowMs(), std::make_unique<SecondHandleFails>(SqliteDatabase::Open(dir.File("s.db"), ServerSchema())));
      ADD_FAILURE() << "the server was made without its events store";
    } catch (const StorageError& e) {
      EXPECT_NE(std::string(e.what()).find("events"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("too many open files"), std::string::npos) << e.what();
    }
  }
  TestServer t([](ServerSettings& s) { s.max_connections = 1; });
  const int held = ::socket(AF_INET, SOCK_STREAM, 0);
  const int refused = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(t.port()));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(held, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  const std::string ask = "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n";
  ASSERT_EQ(::send(held, ask.data(), ask.size(), MSG_NOSIGNAL), static_cast<ssize_t>(ask.size()));
  char buf[4096];
  pollfd p{held, POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 5000), 1);
  ASSERT_GT(::recv(held, buf, sizeof buf, 0), 0) << "the first connection is served";
  ASSERT_EQ(::connect(refused, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  std::string answer;
  for (;;) {
    pollfd q{refused, POLLIN, 0};
    if (::poll(&q, 1, 5000) != 1) break;
    const ssize_t n = ::recv(refused, buf, sizeof buf, 0);
    if (n <= 0) break;
    answer.append(buf, static_cast<std::size_t>(n));
  }
  ::close(held);
  ::close(refused);
  EXPECT_EQ(answer.rfind("HTTP/1.1 503", 0), 0u) << answer;
  EXPECT_NE(answer.find("Retry-After: 1\r\n"), std::string::npos) << answer;
  const auto body_at = answer.find("\r\n\r\n");
  ASSERT_NE(body_at, std::string::npos) << answer;
  const auto body = ParseJson(answer.substr(body_at + 4));
  ASSERT_TRUE(body && body->is_object()) << answer;
  EXPECT_EQ(body->value("error", ""), "BUSY");
  EXPECT_EQ(body->value("success", true), false);
}

}  // namespace
}  // namespace orv::server

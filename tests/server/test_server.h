#pragma once
// A real server on an ephemeral loopback port, with a clock the test moves and a fresh database.
#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/codec.h"
#include "engine/platform/json_record.h"
#include "engine/platform/log.h"
#include "server/game_server.h"
#include "server/server_schema.h"
#ifdef ORV_HAVE_POSTGRES
#include <pqxx/pqxx>

#include "server/storage/postgres_database.h"
#endif

namespace orv::server::testing {

// A private directory removed with the object.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "orvantis-server-XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Captures log lines (from any thread) for checks that secrets stay out of them.
class LogCapture {
 public:
  LogCapture() {
    log::SetSink([this](log::Level, const std::string& line) {
      std::lock_guard lock(mu_);
      lines_.push_back(line);
    });
  }
  ~LogCapture() { log::SetSink(nullptr); }
  std::string All() {
    std::lock_guard lock(mu_);
    std::string out;
    for (const auto& l : lines_) out += l + "\n";
    return out;
  }

 private:
  std::mutex mu_;
  std::vector<std::string> lines_;
};

// With ORVANTIS_TEST_SERVER_ON_POSTGRES=1 and ORVANTIS_TEST_POSTGRES (a libpq URL) the servers of
// the contract suites run on PostgreSQL, each in a schema of its own.
class PostgresSchema {
 public:
  static bool Wanted() {
    const char* on = std::getenv("ORVANTIS_TEST_SERVER_ON_POSTGRES");
    const char* url = std::getenv("ORVANTIS_TEST_POSTGRES");
    return on && std::string(on) == "1" && url && *url;
  }
#ifdef ORV_HAVE_POSTGRES
  PostgresSchema() : url_(std::getenv("ORVANTIS_TEST_POSTGRES")) {
    name_ = "orv_test_" + codec::HexLower(codec::RandomBytes(6));
    pqxx::connection c(url_);
    pqxx::work w(c);
    w.exec0("CREATE SCHEMA " + name_);
    w.commit();
  }
  ~PostgresSchema() {
    try {
      pqxx::connection c(url_);
      pqxx::work w(c);
      w.exec0("DROP SCHEMA " + name_ + " CASCADE");
      w.commit();
    } catch (...) {
    }
  }
  // The address of the schema; `extra` adds URI parameters ("host=...&port=...").
  std::string Address(const std::string& extra = {}) const {
    const char* sep = url_.find('?') == std::string::npos ? "?" : "&";
    return url_ + sep + "options=-csearch_path%3D" + name_ + (extra.empty() ? "" : "&" + extra);
  }
  std::unique_ptr<Database> Open() const { return PostgresDatabase::Open(Address(), ServerSchema(), 8); }
  // The events store's database in the same schema.
  std::unique_ptr<SqlDb> OpenSqlDb() const { return server::OpenSqlDb(Address(), 4); }

 private:
  std::string url_, name_;
#else
  std::unique_ptr<Database> Open() const { return nullptr; }
  std::unique_ptr<SqlDb> OpenSqlDb() const { return nullptr; }
#endif
};

// A database with its features' stores over one SQL handle, as the server opens them, for the
// suites below the wire. The stores go before the database.
template <class DB>
struct Stores {
  explicit Stores(std::unique_ptr<DB> opened) : db(std::move(opened)) {
    std::shared_ptr<SqlDb> handle = db->OpenSqlDb(4);
    accounts = std::make_unique<AccountStore>(std::make_unique<SharedSqlDb>(handle), db->OpenAnalyticsDbs(1));
    outbox = std::make_unique<MailStore>(std::make_unique<SharedSqlDb>(handle));
    saves = std::make_unique<CloudSaveStore>(std::make_unique<SharedSqlDb>(handle), db->SaveWriter());
    profiles = std::make_unique<ProfileStore>(std::make_unique<SharedSqlDb>(handle));
  }
  // What the server's hourly pruning removes.
  std::int64_t PruneExpired(std::int64_t now_ms) { return accounts->PruneExpired(now_ms) + outbox->PruneSent(now_ms); }

  std::unique_ptr<DB> db;
  std::unique_ptr<AccountStore> accounts;
  std::unique_ptr<MailStore> outbox;
  std::unique_ptr<CloudSaveStore> saves;
  std::unique_ptr<ProfileStore> profiles;
};

template <class DB>
std::unique_ptr<Stores<DB>> WithStores(std::unique_ptr<DB> db) {
  return std::make_unique<Stores<DB>>(std::move(db));
}

// Limits high enough that only tests about limits meet them.
inline RateRules GenerousRates() {
  RateRules r;
  for (BucketRule* b : {&r.per_address, &r.auth_per_address, &r.signup_per_address, &r.signin_per_account,
                        &r.reset_per_account, &r.reset_mails_per_account, &r.functions_per_account,
                        &r.saves_per_account})
    *b = BucketRule{100000, 100000};
  return r;
}

struct Answer {
  int status = 0;  // 0: no answer
  Json body;
  std::string text;
};

class TestServer {
 public:
  static constexpr std::int64_t kStartMs = 1'800'000'000'000;

  // `before_start` may add routes of the test's own (the front takes routes only before it starts);
  // `storage`, when given, is the store instead of a fresh one, and `events_db` the events store's
  // database (else the store's own).
  explicit TestServer(const std::function<void(ServerSettings&)>& customise = {},
                      const std::function<void(GameServer&)>& before_start = {}, std::unique_ptr<Database> storage = nullptr,
                      std::unique_ptr<SqlDb> events_db = nullptr) {
    // A refused upload is answered before all of it is read; the client's write then fails
    // instead of ending the test program.
    ::signal(SIGPIPE, SIG_IGN);
    ServerSettings s;
    s.listen_host = "127.0.0.1";
    s.listen_port = 0;
    s.database = "sqlite:" + dir_.File("server.db");
    s.token_key = codec::RandomBytes(32);
    s.password_cost = PasswordCost::Minimum();
    s.threads = 8;
    s.public_url = "http://127.0.0.1";
    s.rates = GenerousRates();
    if (customise) customise(s);
    if (!storage && PostgresSchema::Wanted()) {
      pg_ = std::make_unique<PostgresSchema>();
      storage = pg_->Open();
      events_db = pg_->OpenSqlDb();
    }
    server_ = std::make_unique<GameServer>(s, [this] { return now_ms_.load(); }, std::move(storage), std::move(events_db));
    if (before_start) before_start(*server_);
    port_ = server_->Start();
  }
  ~TestServer() { server_->Stop(); }

  GameServer& server() { return *server_; }
  int port() const { return port_; }
  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  const TempDir& dir() const { return dir_; }

  void Advance(std::int64_t ms) { now_ms_ += ms; }
  void SetNowMs(std::int64_t ms) { now_ms_ = ms; }
  // The schema of a server on PostgreSQL (none on SQLite), for a second process on it.
  const PostgresSchema* postgres() const { return pg_.get(); }
  std::function<std::int64_t()> clock() { return [this] { return now_ms_.load(); }; }
  std::int64_t now_ms() const { return now_ms_.load(); }

  Answer Post(const std::string& path, const std::string& body, const std::string& bearer = {},
              httplib::Headers extra = {}) {
    httplib::Client c("127.0.0.1", port_);
    c.set_connection_timeout(30, 0);
    c.set_read_timeout(30, 0);
    httplib::Headers h = std::move(extra);
    if (!bearer.empty()) h.emplace("Authorization", "Bearer " + bearer);
    auto r = c.Post(path.c_str(), h, body, "application/json; charset=UTF-8");
    return Convert(r);
  }
  Answer Post(const std::string& path, const Json& body, const std::string& bearer = {}) {
    return Post(path, body.dump(), bearer);
  }
  Answer Get(const std::string& path, httplib::Headers headers = {}) {
    httplib::Client c("127.0.0.1", port_);
    c.set_connection_timeout(30, 0);
    c.set_read_timeout(30, 0);
    return Convert(c.Get(path.c_str(), headers));
  }

  // Session helpers: {uid, idToken, refreshToken}.
  struct Session {
    std::string uid, id_token, refresh_token;
  };
  Session Anonymous() { return ToSession(Post("/auth/v1/signUpAnonymous", Json::object())); }
  Session EmailUser(const std::string& email, const std::string& password = "secret-1") {
    return ToSession(Post("/auth/v1/signUp", Json{{"email", email}, {"password", password}}));
  }
  static Session ToSession(const Answer& a) {
    EXPECT_EQ(a.status, 200) << a.text;
    if (a.status != 200) return {};
    return {a.body.value("uid", ""), a.body.value("idToken", ""), a.body.value("refreshToken", "")};
  }

 private:
  static Answer Convert(const httplib::Result& r) {
    Answer a;
    if (!r) return a;
    a.status = r->status;
    a.text = r->body;
    if (auto j = ParseJson(r->body)) a.body = *j;
    return a;
  }

  TempDir dir_;
  std::unique_ptr<PostgresSchema> pg_;  // before the server: dropped after it
  std::atomic<std::int64_t> now_ms_{kStartMs};
  std::unique_ptr<GameServer> server_;
  int port_ = 0;
};

// The server executable started in a child process with `--listen 127.0.0.1:0`, the database
// address and the settings file, its output written to `log_path`. `port` is the one its log
// names, or 0 (the child killed) when it did not say so within `attempts` looks 25 ms apart;
// `pid` is -1 when the fork failed. `max_open_files` above 0 is the child's hard and soft limit
// on open files.
struct ServerProcess {
  pid_t pid = -1;
  int port = 0;
};

inline ServerProcess StartServerProcess(const std::string& binary, const std::string& db_address,
                                        const std::string& settings, const std::string& log_path, int attempts,
                                        rlim_t max_open_files = 0) {
  ServerProcess p;
  p.pid = ::fork();
  if (p.pid < 0) return p;
  if (p.pid == 0) {
    if (max_open_files > 0) {
      const rlimit rl{max_open_files, max_open_files};
      ::setrlimit(RLIMIT_NOFILE, &rl);
    }
    const int fd = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, 2);
    ::dup2(fd, 1);
    ::execl(binary.c_str(), binary.c_str(), "--listen", "127.0.0.1:0", "--db", db_address.c_str(), "--settings",
            settings.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  const std::regex listening(R"(listening on 127\.0\.0\.1:(\d+))");
  for (int i = 0; i < attempts && p.port == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    std::ifstream in(log_path);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    std::smatch m;
    if (std::regex_search(text, m, listening)) p.port = std::stoi(m[1]);
  }
  if (p.port == 0) ::kill(p.pid, SIGKILL);
  return p;
}

}  // namespace orv::server::testing

// Load on a loopback server from a client of our own: many keep-alive connections on Asio, each
// sending its next request as soon as the last answer is in, for a fixed time. Reports the rate,
// p50 and p99 of every route and its rate as a share of /healthz at the same connection count.
//
//   build/release/bench/bench_server_load [--benchmark_filter=...]
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <utility>  // before Asio: 1.74 leans on it without including it
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/platform/codec.h"
#include "engine/platform/log.h"
#include "wire/save/save_payload.h"
#include "bench/server/bench_payloads.h"
#include "server/analytics/analytics_intake.h"
#include "server/analytics/analytics_store.h"
#include "server/auth/jwt.h"
#include "server/auth/password.h"
#include "server/auth/verified_tokens.h"
#include "server/core/thread_name.h"
#include "server/game_server.h"
#include "server/storage/postgres_database.h"
#include "server/storage/sqlite_database.h"
#include "wire/events/event_wire.h"
#include "wire/events/events_config.h"

namespace orv::server {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bh = boost::beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

constexpr int kMaxUsers = 1000;
// BENCH_SECONDS sets it for long runs (docs/performance.md gives each figure's setting).
const std::chrono::milliseconds kRunTime{std::getenv("BENCH_SECONDS") ? std::atoi(std::getenv("BENCH_SECONDS")) * 1000 : 2000};

// The request a connection sends next: connection index and its sequence number.
using RequestMaker = std::function<std::string(int conn, std::int64_t seq)>;

struct LoadResult {
  std::int64_t answers = 0;
  std::int64_t failures = 0;  // no answer, or a status other than the expected one
  std::map<int, std::int64_t> statuses;
  double seconds = 0;
  double p50_ms = 0, p99_ms = 0;
  std::int64_t client_cpu_ns = 0;  // the load's own threads: they share the machine with the server
  double rate() const { return seconds > 0 ? answers / seconds : 0; }
};

constexpr std::size_t kReadRoom = 64 * 1024;

// Connections that keep sending until the run time is over.
class Load {
 public:
  Load(int port, int connections, RequestMaker make, int client_threads = 4)
      : port_(port), make_(std::move(make)), ioc_(client_threads), threads_(client_threads), conns_(connections) {}

  LoadResult Run(std::chrono::milliseconds duration) {
    end_ = Clock::now() + duration;
    const auto started = Clock::now();
    for (int i = 0; i < conns_; ++i) std::make_shared<Conn>(*this, i)->Start();
    std::vector<std::thread> ts;
    for (int i = 0; i < threads_; ++i)
      ts.emplace_back([this] {
        NameThisThread("bench-client");
        ioc_.run();
        timespec cpu{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
        client_cpu_ns_ += cpu.tv_sec * 1'000'000'000LL + cpu.tv_nsec;
      });
    for (auto& t : ts) t.join();
    LoadResult r;
    r.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    std::sort(latencies_.begin(), latencies_.end());
    r.answers = static_cast<std::int64_t>(latencies_.size());
    r.failures = failures_;
    r.client_cpu_ns = client_cpu_ns_;
    r.statuses = statuses_;
    if (!latencies_.empty()) {
      r.p50_ms = latencies_[latencies_.size() / 2] / 1000.0;
      r.p99_ms = latencies_[std::min(latencies_.size() - 1, latencies_.size() * 99 / 100)] / 1000.0;
    }
    return r;
  }

 private:
  struct Conn : std::enable_shared_from_this<Conn> {
    Conn(Load& l, int i) : load(l), index(i), stream(asio::make_strand(l.ioc_)) {}
    void Start() {
      stream.async_connect(tcp::endpoint(asio::ip::address_v4::loopback(), static_cast<unsigned short>(load.port_)),
                           [self = shared_from_this()](beast::error_code ec) {
                             if (ec) return self->load.Fail();
                             self->stream.socket().set_option(tcp::no_delay(true));
                             self->Next();
                           });
    }
    void Next() {
      if (Clock::now() >= load.end_) return;
      request = load.make_(index, seq++);
      sent = Clock::now();
      asio::async_write(stream, asio::buffer(request), [self = shared_from_this()](beast::error_code ec, std::size_t) {
        if (ec) return self->load.Fail();
        self->res = {};
        // Without room reserved the read takes a large answer 512 bytes at a time, and the load's
        // own threads, not the server, bound the rate.
        self->buffer.reserve(kReadRoom);
        bh::async_read(self->stream, self->buffer, self->res, [self](beast::error_code ec, std::size_t) {
          if (ec) return self->load.Fail();
          const auto us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - self->sent).count();
          self->load.Record(us, self->res.result_int());
          if (!self->res.keep_alive()) return;
          self->Next();
        });
      });
    }
    Load& load;
    int index;
    std::int64_t seq = 0;
    beast::tcp_stream stream;
    beast::flat_buffer buffer;
    bh::response<bh::string_body> res;
    std::string request;
    Clock::time_point sent;
  };

  void Fail() {
    std::lock_guard lock(mu_);
    ++failures_;
  }
  void Record(std::int64_t us, int status) {
    std::lock_guard lock(mu_);
    latencies_.push_back(us);
    ++statuses_[status];
  }

  int port_;
  RequestMaker make_;
  asio::io_context ioc_;
  int threads_;
  int conns_;
  Clock::time_point end_;
  std::mutex mu_;
  std::vector<std::int64_t> latencies_;
  std::map<int, std::int64_t> statuses_;
  std::int64_t failures_ = 0;
  std::atomic<std::int64_t> client_cpu_ns_{0};
};

std::string Get(const std::string& path) { return "GET " + path + " HTTP/1.1\r\nHost: bench\r\n\r\n"; }
std::string Post(const std::string& path, const std::string& body, const std::string& bearer = {}) {
  std::string r = "POST " + path + " HTTP/1.1\r\nHost: bench\r\nContent-Type: application/json\r\n";
  if (!bearer.empty()) r += "Authorization: Bearer " + bearer + "\r\n";
  return r + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A server with kMaxUsers e-mail accounts, each with a cloud save, hashing at the production cost.
struct Bench {
  std::string dir;
  std::unique_ptr<GameServer> server;
  std::vector<std::string> tokens;
  std::string payload;
  std::vector<std::atomic<std::int32_t>> versions = std::vector<std::atomic<std::int32_t>>(kMaxUsers);
  std::string wal_path;  // SQLite's write-ahead log, empty on PostgreSQL

  Bench() {
    log::SetEnabled(false);
    std::string tmpl = (std::filesystem::temp_directory_path() / "orvantis-load-XXXXXX").string();
    dir = ::mkdtemp(tmpl.data());
    ServerSettings s;
    s.listen_port = 0;
    // BENCH_DB: another database address (an empty PostgreSQL database) instead of SQLite.
    s.database = std::getenv("BENCH_DB") ? std::getenv("BENCH_DB") : "sqlite:" + dir + "/bench.db";
    wal_path = s.database.rfind("sqlite:", 0) == 0 ? s.database.substr(7) + "-wal" : std::string();
    s.token_key = codec::RandomBytes(32);
    s.password_cost = PasswordCost::Interactive();
    s.max_connections = 20000;
    if (const char* w = std::getenv("BENCH_WRITERS")) s.write_threads = std::atoi(w);
    // BENCH_DB=postgresql://... runs the same cases on PostgreSQL (a database of its own: the
    // bench's accounts stay in it).
    if (const char* db = std::getenv("BENCH_DB")) s.database = db;
    // A tournament always running, whose every submit is accepted: no spacing and a bound out
    // of reach, so each one is a durable write of a new best (the throttle is still read).
    s.events_file = dir + "/events.json";
    std::ofstream(s.events_file) << R"({"alwaysOn": true, "tournament": {"bucketSize": 100,
        "submitSpacingSeconds": 0, "growth": {"perHour": 1000000, "firstSlack": 1000000}},
      "dyson": {"rolling": true, "bucketSize": 100, "submitSpacingSeconds": 0,
        "growth": {"perHour": 1000000, "firstSlack": 1000000, "lines": []}}})";
    for (BucketRule* b : {&s.rates.per_address, &s.rates.auth_per_address, &s.rates.signup_per_address,
                          &s.rates.signin_per_account, &s.rates.functions_per_account, &s.rates.saves_per_account,
                          &s.rates.analytics_per_account})
      *b = BucketRule{1e12, 1e12};
    server = std::make_unique<GameServer>(s);
    server->Start();
    // Accounts straight into the store with one shared hash: a thousand production-cost hashes
    // would take a minute.
    const std::string hash = PasswordHasher(s.password_cost).Hash("bench-password");
    const JwtSigner signer(s.token_key);
    const std::int64_t now_s = clock::UnixMillis() / 1000;
    for (int i = 0; i < kMaxUsers; ++i) {
      UserRecord u{"benchuser" + std::to_string(i), now_s * 1000, false, "bench" + std::to_string(i) + "@example.com", hash};
      server->accounts().CreateUserWithEmail(u);
      server->accounts().DeleteUser(u.uid, 0);  // a rerun on the same PostgreSQL database starts afresh
      server->accounts().CreateUserWithEmail(u);
      tokens.push_back(signer.Sign({u.uid, "password", now_s, now_s + 3600, {}}));
    }
    // About 8 KB of Base64: records of some kilobytes, half of them compressible.
    payload = BenchPayload(10, 300, 600);
    for (int i = 0; i < kMaxUsers; ++i) Save(i);
    EventEngine* events = server->events();
    const auto w = events->config().ScheduleOf(events::EventModeId::Tournament).WindowAt(now_s, {true, "", nullptr});
    for (int i = 0; i < kMaxUsers; ++i)
      (void)events->store().Join("tournament", w.Key, "benchuser" + std::to_string(i), 1, 100, w.EndsAt, "",
                                 now_s * 1000, nullptr);
    // The Dyson event's members, seated on rings of 100.
    const auto dw = events->config().ScheduleOf(events::EventModeId::Dyson).WindowAt(now_s, {false, "", nullptr});
    for (int i = 0; i < kMaxUsers; ++i)
      events->seats().EnsureSeat(*events->store().Join("dyson", dw.Key, "benchuser" + std::to_string(i), 1, 100,
                                                       dw.EndsAt, "", now_s * 1000, nullptr),
                                 100);
  }
  ~Bench() {
    server->Stop();
    server.reset();
    // BENCH_KEEP: the database stays, for a look at it afterwards (its integrity after a long run).
    if (std::getenv("BENCH_KEEP")) {
      std::fprintf(stderr, "kept %s\n", dir.c_str());
      return;
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  std::string SaveBody(int user) {
    return R"({"payload":")" + payload + R"(","saveVersion":)" + std::to_string(++versions[user]) +
           R"(,"schemaVersion":457,"deviceId":"bench","summary":{"planetsCleared":5,"highestGalaxy":2}})";
  }
  void Save(int user) {
    CloudSaveRecord rec;
    rec.uid = "benchuser" + std::to_string(user);
    rec.save_version = ++versions[user];
    rec.schema_version = 457;
    rec.payload = payload;
    rec.summary_json = R"({"planetsCleared":5,"highestGalaxy":2})";
    rec.device_id = "bench";
    server->saves().PutCloudSave(rec, std::nullopt);
  }
};

Bench& TheBench() {
  static Bench b;
  return b;
}

std::map<int, double> g_health_rate;  // by connection count

// Where the server's threads spent a run, from the kernel's per-thread scheduler figures
// (/proc/self/task/*/schedstat: time on a core and time runnable but waiting for one), grouped
// by thread name. The load disturbs the waits, not the time on a core per answer.
struct ThreadTime {
  double cpu_ns = 0;
  double wait_ns = 0;
  int threads = 0;
};
std::map<std::string, ThreadTime> ThreadTimes() {
  std::map<std::string, ThreadTime> out;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    std::string name;
    std::getline(std::ifstream(task.path() / "comm"), name);
    double cpu = 0, wait = 0;
    if (!(std::ifstream(task.path() / "schedstat") >> cpu >> wait)) continue;
    // The bench's own threads apart; the server's unnamed ones (monitors, sweepers) together.
    const std::string group = name.rfind("orv-", 0) == 0 ? name.substr(4) : name.rfind("bench-", 0) == 0 ? name : "other";
    auto& t = out[group];
    t.cpu_ns += cpu;
    t.wait_ns += wait;
    ++t.threads;
  }
  return out;
}

SaveBatcher::Counts WriterCounts() {
  auto& storage = TheBench().server->database();
  if (auto* sqlite = dynamic_cast<SqliteDatabase*>(&storage)) return sqlite->WriterCounts();
  if (auto* postgres = dynamic_cast<PostgresDatabase*>(&storage)) return postgres->WriterCounts();
  return {};
}
// The analytics file's writer on SQLite (its batches are no writes of the main file's).
SaveBatcher::Counts AnalyticsWriterCounts() {
  auto* sqlite = dynamic_cast<SqliteDatabase*>(&TheBench().server->database());
  return sqlite ? sqlite->AnalyticsWriterCounts() : SaveBatcher::Counts{};
}

// The writer's mean writes per batch (`<prefix>batch`), its share of the run held between
// batches by the log's restarts (`<prefix>restart_share`) and the longest hold since the start,
// and the share of batches written by their callers (`<prefix>led_share`).
void ReportWriter(benchmark::State& state, const std::string& prefix, const SaveBatcher::Counts& before,
                  const SaveBatcher::Counts& after, double seconds) {
  if (after.batches <= before.batches || seconds <= 0) return;
  state.counters[prefix + "batch"] =
      static_cast<double>(after.writes - before.writes) / static_cast<double>(after.batches - before.batches);
  state.counters[prefix + "restart_share"] = static_cast<double>(after.between_ns - before.between_ns) / (seconds * 1e9);
  // Of the batches, those a caller wrote itself on finding the writer idle (Lead::Caller).
  state.counters[prefix + "led_share"] =
      static_cast<double>(after.led - before.led) / static_cast<double>(after.batches - before.batches);
  state.counters[prefix + "restart_max_ms"] = static_cast<double>(after.between_max_ns) / 1e6;
  // The 99th percentile of a write's wait for a writer and of its batch's commit, to the step's top.
  const auto p99_ms = [](const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b) {
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < a.size(); ++i) total += a[i] - b[i];
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
      if ((seen += a[i] - b[i]) * 100 >= total * 99) return static_cast<double>((i + 1) * SaveBatcher::kStepUs) / 1e3;
    return 0.0;
  };
  state.counters[prefix + "queue_p99_ms"] = p99_ms(after.queued, before.queued);
  state.counters[prefix + "commit_p99_ms"] = p99_ms(after.committed, before.committed);
}

// Per answer: the server's CPU time (`cpu_us`) and, for each lane's threads, their time on a core
// and waiting for one; the writer's share of the run it was on a core or waiting for one
// (`writer_busy`, near 1 when it bounds the rate), and the mean writes per batch.
void ReportThreads(benchmark::State& state, const std::map<std::string, ThreadTime>& before,
                   const std::map<std::string, ThreadTime>& after, const SaveBatcher::Counts& writes_before,
                   const SaveBatcher::Counts& analytics_before, const LoadResult& r) {
  if (r.answers == 0 || r.seconds <= 0) return;
  const double per_answer_us = 1e-3 / static_cast<double>(r.answers);
  double server_cpu = 0;
  for (const auto& [group, t] : after) {
    const auto it = before.find(group);
    const double cpu = t.cpu_ns - (it == before.end() ? 0 : it->second.cpu_ns);
    const double wait = t.wait_ns - (it == before.end() ? 0 : it->second.wait_ns);
    if (group.rfind("bench-", 0) == 0) continue;
    server_cpu += cpu;
    if (group == "io" || group == "workers" || group == "writers" || group == "bulk" || group == "writer") {
      state.counters[group + "_cpu_us"] = cpu * per_answer_us;
      state.counters[group + "_wait_us"] = wait * per_answer_us;
    }
    if (group == "writer") state.counters["writer_busy"] = (cpu + wait) / (r.seconds * 1e9);
  }
  state.counters["cpu_us"] = server_cpu * per_answer_us;
  state.counters["client_cpu_us"] = static_cast<double>(r.client_cpu_ns) * per_answer_us;
  ReportWriter(state, "", writes_before, WriterCounts(), r.seconds);
  ReportWriter(state, "analytics_", analytics_before, AnalyticsWriterCounts(), r.seconds);
}

void Report(benchmark::State& state, const LoadResult& r, int connections, bool is_health) {
  state.SetIterationTime(r.seconds);
  state.counters["rate"] = r.rate();
  state.counters["p50_ms"] = r.p50_ms;
  state.counters["p99_ms"] = r.p99_ms;
  state.counters["failed"] = static_cast<double>(r.failures);
  state.counters["answers"] = static_cast<double>(r.answers);
  std::int64_t not_ok = 0;
  for (const auto& [status, n] : r.statuses)
    if (status != 200) {
      not_ok += n;
      state.counters["status_" + std::to_string(status)] = static_cast<double>(n);  // which failures
    }
  state.counters["non200"] = static_cast<double>(not_ok);
  state.counters["ok_rate"] = r.seconds > 0 ? (r.answers - not_ok) / r.seconds : 0;
  if (is_health) g_health_rate[connections] = r.rate();
  if (const auto it = g_health_rate.find(connections); it != g_health_rate.end() && it->second > 0)
    state.counters["of_healthz"] = r.rate() / it->second;
}

void Route(benchmark::State& state, const char* name, RequestMaker make) {
  auto& b = TheBench();
  const int connections = static_cast<int>(state.range(0));
  for (auto _ : state) {
    Load load(b.server->port(), connections, make);
    const auto threads_before = ThreadTimes();
    const auto writes_before = WriterCounts();
    const auto analytics_before = AnalyticsWriterCounts();
    const auto r = load.Run(kRunTime);
    ReportThreads(state, threads_before, ThreadTimes(), writes_before, analytics_before, r);
    Report(state, r, connections, std::string_view(name) == "healthz");
  }
}

void BM_Healthz(benchmark::State& state) {
  Route(state, "healthz", [](int, std::int64_t) { return Get("/healthz"); });
}
void BM_Time(benchmark::State& state) {
  Route(state, "time", [](int, std::int64_t) { return Get("/time"); });
}
void BM_LoadCloudSave(benchmark::State& state) {
  auto& b = TheBench();
  Route(state, "load", [&b](int c, std::int64_t) { return Post("/functions/loadCloudSave", "{}", b.tokens[c % kMaxUsers]); });
}
// Each connection writes its own account's save with a rising version: every save is durable.
// On SQLite the largest size of the write-ahead log seen meanwhile is `wal_max_mb`.
void BM_SaveCloudSave(benchmark::State& state) {
  auto& b = TheBench();
  std::atomic<bool> done{false};
  std::atomic<std::int64_t> wal_max{0};
  std::thread wal_watch([&] {
    NameThisThread("bench-walwatch");
    while (!done && !b.wal_path.empty()) {
      std::error_code ec;
      const auto size = static_cast<std::int64_t>(std::filesystem::file_size(b.wal_path, ec));
      if (!ec) wal_max = std::max<std::int64_t>(wal_max, size);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  Route(state, "save", [&b](int c, std::int64_t) {
    return Post("/functions/saveCloudSave", b.SaveBody(c % kMaxUsers), b.tokens[c % kMaxUsers]);
  });
  done = true;
  wal_watch.join();
  if (!b.wal_path.empty()) state.counters["wal_max_mb"] = static_cast<double>(wal_max) / (1024 * 1024);
}
// Each connection reports its own account's ever higher tournament score, without the board (as
// the client's heartbeat does while the board is closed). Exponents rise across runs too.
std::atomic<std::int64_t> g_score_base{20};
void BM_SubmitTournamentScore(benchmark::State& state) {
  auto& b = TheBench();
  const std::int64_t base = g_score_base.fetch_add(100000);
  Route(state, "submit", [&b, base](int c, std::int64_t seq) {
    return Post("/functions/submittournamentscore",
                R"({"sm":1.5,"se":)" + std::to_string(base + seq) + R"(,"includeLeaderboard":false})",
                b.tokens[c % kMaxUsers]);
  });
}
// A Dyson report: a new best, the drain anchor judged and stored, the ring's star checked, and the
// answer's seat members added.
std::atomic<std::int64_t> g_points_base{1};
void BM_SubmitDysonScore(benchmark::State& state) {
  auto& b = TheBench();
  const std::int64_t base = g_points_base.fetch_add(10'000'000);
  Route(state, "submit", [&b, base](int c, std::int64_t seq) {
    return Post("/functions/submitdysonscore",
                R"({"points":)" + std::to_string(base + seq) + R"(,"drained":0,"rate":0,"cells":0,"claim":"","includeBoard":false})",
                b.tokens[c % kMaxUsers]);
  });
}
// A Dyson board read as the open ring refreshes it: the bucket's 100 rows, each with its seat,
// drain anchor and claims, the player's row and the bucket's star, with the configuration the
// device holds already (its content version), so none is sent.
void BM_OpenDysonBoard(benchmark::State& state) {
  auto& b = TheBench();
  const std::string body = R"({"includeBoard":true,"contentVersion":")" +
                           b.server->events()->config().ContentVersion(events::EventModeId::Dyson) + R"("})";
  Route(state, "board", [&b, body](int c, std::int64_t) {
    return Post("/functions/opendysonevent", body, b.tokens[c % kMaxUsers]);
  });
}
// A batch of 50 events as the client's queue sends it, each connection for its own account.
std::string AnalyticsBatchBody() {
  std::string events;
  for (int i = 0; i < 50; ++i) {
    if (i) events += ',';
    events += R"({"name":"earn_virtual_currency","ts":)" + std::to_string(1800000000000LL + i) +
              R"(,"params":{"currency_type":"gem","currency_amount":20,"source_name":"attack_milestone",)"
              R"("balance_after":1250,"batched_count":3,"session_number":12,"playtime_sec":3600,"planet_index":41,)"
              R"("galaxy_index":2,"game_session_id":1800000000123}})";
  }
  return R"({"events":[)" + events + "]}";
}
// A batch of 50 events of ten names with values that vary (the bench's own repeats one event,
// which deflates far better than the game's batches do).
std::string VariedAnalyticsBatchBody() {
  static const char* const kNames[] = {"earn_virtual_currency", "spend_virtual_currency", "planet_completed",
                                       "screen_view", "ad_impression", "upgrade_bought", "drone_launched",
                                       "level_up", "session_start", "feature_first_use"};
  static const char* const kSources[] = {"attack_milestone", "chest", "offline", "shop", "daily_bonus"};
  std::uint64_t x = 88172645463325252ull;
  const auto next = [&x](std::uint64_t below) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    return std::to_string(x % below);
  };
  std::string events;
  for (int i = 0; i < 50; ++i) {
    if (i) events += ',';
    events += R"({"name":")" + std::string(kNames[std::stoi(next(10))]) + R"(","ts":1800000)" + next(1000000) +
              R"(,"params":{"session_number":)" + next(400) + R"(,"playtime_sec":)" + next(1000000) +
              R"(,"planet_index":)" + next(500) + R"(,"galaxy_index":)" + next(10) + R"(,"game_session_id":1)" +
              next(1000000000000) + R"(,"source_name":")" + kSources[std::stoi(next(5))] +
              R"(","currency_amount":)" + next(1000000000) + R"(,"balance_after":)" + next(1000000000000) +
              R"(,"value_d":)" + next(1000000) + "." + next(1000) + "}}";
  }
  return R"({"events":[)" + events + "]}";
}
// BENCH_ANALYTICS_VARIED=1: the varied batch instead of the repeated event.
void BM_Analytics(benchmark::State& state) {
  auto& b = TheBench();
  static const std::string body = std::getenv("BENCH_ANALYTICS_VARIED") ? VariedAnalyticsBatchBody() : AnalyticsBatchBody();
  Route(state, "analytics", [&b](int c, std::int64_t) { return Post("/analytics", body, b.tokens[c % kMaxUsers]); });
}
// The intake's share of one batch, on one thread: reading the body and judging its 50 events
// (the bench's batch, 0, or the varied one, 1).
void BM_AnalyticsIntake(benchmark::State& state) {
  const std::string body = state.range(0) ? VariedAnalyticsBatchBody() : AnalyticsBatchBody();
  for (auto _ : state) {
    benchmark::DoNotOptimize(AnalyticsIntake::Read(body).count);
  }
}
// The stored form of a batch's list, on one thread (the lane deflates each batch before its
// writer stores it): the bench's batch (0) or the varied one (1); counters `list_bytes` and
// `stored_bytes`.
void BM_AnalyticsDeflate(benchmark::State& state) {
  const std::string list =
      AnalyticsIntake::Read(state.range(0) ? VariedAnalyticsBatchBody() : AnalyticsBatchBody()).events_json;
  std::size_t stored = 0;
  for (auto _ : state) {
    stored = AnalyticsStore::Deflate(list).size();
    benchmark::DoNotOptimize(stored);
  }
  state.counters["list_bytes"] = static_cast<double>(list.size());
  state.counters["stored_bytes"] = static_cast<double>(stored);
}
// The signature and claims check of a caller's id token, on one thread: the signer's full check
// and a repeat through the cache of checked tokens (arg 1).
void BM_IdTokenCheck(benchmark::State& state) {
  const JwtSigner signer(codec::RandomBytes(32));
  VerifiedTokens verified(signer);
  const std::int64_t now_s = clock::UnixMillis() / 1000;
  const std::string token = signer.Sign({"benchuser1", "password", now_s, now_s + 3600, "0123456789abcdef"});
  const bool cached = state.range(0) != 0;
  IdTokenClaims claims;
  for (auto _ : state) {
    const TokenCheck c = cached ? verified.Verify(token, now_s, &claims) : signer.Verify(token, now_s, &claims);
    benchmark::DoNotOptimize(c);
  }
}
// An accepted submit's answer (the board left out, the schedule's configuration included, as for
// a request that names no content version), on one thread: built as a value and dumped (Arg 0)
// or written as text (Arg 1, as the engine answers).
void BM_SubmitAnswer(benchmark::State& state) {
  const events::ModeDescriptor& d = events::ModeDescriptors::Of(events::EventModeId::Tournament);
  events::BoardAnswer a;
  a.success = a.improved = true;
  a.server_time = 1798550000;
  a.window = events::EventWindow{"2026-12-29", true, 1798502400, 1798588800, 1798588800, 1798761600};
  events::PlayerRecord p;
  p.user_id = "bd12dcbc8195134330428632595f585a";
  p.player_name = "Guest912085";
  p.league_index = p.rank = 1;
  p.joined = true;
  p.best = {1.5, 30};
  a.player = p;
  a.content_version = "b8e130dd8047600d";
  a.config = Json::parse(R"({"bucketSize":100,"leagues":[{}],"rankRewards":{}})");
  const bool text = state.range(0) != 0;
  for (auto _ : state) {
    std::string body = text ? events::EventWire::WriteBoardText(d, a)
                            : events::EventWire::WriteBoard(d, a).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    benchmark::DoNotOptimize(body);
  }
}
// Saves, submits and analytics batches side by side, 64 connections each (Arg): whether the
// writes' p99 sees the analytics' log restarts. Counters per route (`save_`, `submit_`,
// `analytics_`: rate, p99) and the writers' restart shares over the run.
void BM_WritesBesideAnalytics(benchmark::State& state) {
  auto& b = TheBench();
  static const std::string body = AnalyticsBatchBody();
  const int connections = static_cast<int>(state.range(0));
  const std::int64_t base = g_score_base.fetch_add(100000);
  struct Part {
    const char* name;
    RequestMaker make;
    LoadResult result;
  };
  Part parts[] = {
      {"save", [&b](int c, std::int64_t) {
         return Post("/functions/saveCloudSave", b.SaveBody(c % kMaxUsers), b.tokens[c % kMaxUsers]);
       }, {}},
      {"submit", [&b, base](int c, std::int64_t seq) {
         return Post("/functions/submittournamentscore",
                     R"({"sm":1.5,"se":)" + std::to_string(base + seq) + R"(,"includeLeaderboard":false})",
                     b.tokens[c % kMaxUsers]);
       }, {}},
      {"analytics", [&b](int c, std::int64_t) { return Post("/analytics", body, b.tokens[c % kMaxUsers]); }, {}},
  };
  for (auto _ : state) {
    const auto writes_before = WriterCounts();
    const auto analytics_before = AnalyticsWriterCounts();
    std::vector<std::thread> runs;
    for (Part& part : parts)
      runs.emplace_back([&b, &part, connections] {
        Load load(b.server->port(), connections, part.make, 2);
        part.result = load.Run(kRunTime);
      });
    for (auto& t : runs) t.join();
    const double seconds = parts[0].result.seconds;
    state.SetIterationTime(seconds);
    for (const Part& part : parts) {
      state.counters[std::string(part.name) + "_rate"] = part.result.rate();
      state.counters[std::string(part.name) + "_p99_ms"] = part.result.p99_ms;
      state.counters[std::string(part.name) + "_failed"] = static_cast<double>(part.result.failures);
    }
    ReportWriter(state, "", writes_before, WriterCounts(), seconds);
    ReportWriter(state, "analytics_", analytics_before, AnalyticsWriterCounts(), seconds);
  }
}
// Production-cost hashing: beyond what the hashing pool holds, answers are "busy, retry".
void BM_SignIn(benchmark::State& state) {
  Route(state, "signIn", [](int c, std::int64_t) {
    return Post("/auth/v1/signIn",
                R"({"email":"bench)" + std::to_string(c % kMaxUsers) + R"(@example.com","password":"bench-password"})");
  });
}

// /healthz from 64 connections while other connections are open and idle.
void BM_HealthzBesideIdleConnections(benchmark::State& state) {
  auto& b = TheBench();
  const int idle = static_cast<int>(state.range(0));
  asio::io_context ioc;
  std::vector<tcp::socket> held;
  for (int i = 0; i < idle; ++i) {
    held.emplace_back(ioc);
    held.back().connect(tcp::endpoint(asio::ip::address_v4::loopback(), static_cast<unsigned short>(b.server->port())));
  }
  for (auto _ : state) {
    Load load(b.server->port(), 64, [](int, std::int64_t) { return Get("/healthz"); });
    Report(state, load.Run(kRunTime), -1, false);
  }
  state.counters["open"] = static_cast<double>(b.server->http().open_connections());
}

// /healthz from 64 connections while 64 others keep the hashing pool full with sign-ins.
void BM_HealthzWhileHashingIsSaturated(benchmark::State& state) {
  auto& b = TheBench();
  for (auto _ : state) {
    std::thread flood([&] {
      Load signins(b.server->port(), 64, [](int c, std::int64_t) {
        return Post("/auth/v1/signIn", R"({"email":"bench)" + std::to_string(c) + R"(@example.com","password":"wrong"})");
      }, 2);
      const auto r = signins.Run(kRunTime + std::chrono::milliseconds(400));
      state.counters["signin_rate"] = r.rate();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Load load(b.server->port(), 64, [](int, std::int64_t) { return Get("/healthz"); }, 2);
    Report(state, load.Run(kRunTime), -1, false);
    flood.join();
  }
}

BENCHMARK(BM_Healthz)->Arg(64)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Time)->Arg(64)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCloudSave)->Arg(64)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveCloudSave)->Arg(64)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SubmitTournamentScore)->Arg(64)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SubmitDysonScore)->Arg(64)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDysonBoard)->Arg(64)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyticsIntake)->Arg(0)->Arg(1);
BENCHMARK(BM_AnalyticsDeflate)->Arg(0)->Arg(1);
BENCHMARK(BM_IdTokenCheck)->Arg(0)->Arg(1);
BENCHMARK(BM_SubmitAnswer)->Arg(0)->Arg(1);
BENCHMARK(BM_Analytics)->Arg(64)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritesBesideAnalytics)->Arg(64)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SignIn)->Arg(64)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HealthzBesideIdleConnections)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HealthzWhileHashingIsSaturated)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orv::server

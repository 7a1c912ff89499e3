// Load on a loopback server: each real route next to an empty handler on the same front, so the
// difference is the route's own cost. Every client thread keeps one keep-alive connection.
#include <httplib.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <mutex>

#include <benchmark/benchmark.h>

#include "engine/platform/codec.h"
#include "engine/platform/log.h"
#include "server/game_server.h"
#include "wire/save/save_payload.h"

namespace orv::server {
namespace {

constexpr int kMaxThreads = 8;

struct Bench {
  std::string dir;
  std::unique_ptr<GameServer> server;
  std::string tokens[kMaxThreads];
  std::string payload;

  Bench() {
    log::SetEnabled(false);
    std::string tmpl = (std::filesystem::temp_directory_path() / "orvantis-bench-XXXXXX").string();
    dir = ::mkdtemp(tmpl.data());
    ServerSettings s;
    s.listen_port = 0;
    s.database = "sqlite:" + dir + "/bench.db";
    s.token_key = codec::RandomBytes(32);
    s.password_cost = PasswordCost::Minimum();
    s.threads = kMaxThreads;
    for (BucketRule* b : {&s.rates.per_address, &s.rates.auth_per_address, &s.rates.signup_per_address,
                          &s.rates.functions_per_account, &s.rates.saves_per_account})
      *b = BucketRule{1e12, 1e12};
    server = std::make_unique<GameServer>(s);
    server->http().Get("/bench/empty", [](const http::Request&, http::Response& res) {
      res.Set(200, R"({"success":true})");
    }, http::Lane::Io);
    server->http().Post("/bench/empty", [](const http::Request&, http::Response& res) {
      res.Set(200, R"({"success":true})");
    }, http::Lane::Io);
    server->functions().Register("benchEmpty", [](const FunctionCall&) { return FunctionReply{200, R"({"success":true})"}; });
    server->Start();
    for (int i = 0; i < kMaxThreads; ++i) {
      auto r = server->auth().SignUpWithEmail("bench" + std::to_string(i) + "@example.com", "bench-password");
      tokens[i] = r.value->id_token;
    }
    // A save of realistic size: a few dozen JSON records of some kilobytes, half compressible.
    LocalSaveSnapshot snap;
    for (int i = 0; i < 30; ++i)
      snap.Entries.push_back(LocalSaveEntry::String("orvantis.record" + std::to_string(i),
                                                    R"({"values":")" + codec::HexLower(codec::RandomBytes(500)) + R"("})"));
    snap.Entries.push_back(LocalSaveEntry::Int("orvantis.galaxy", 4));
    payload = SavePayload::Encode(snap);
  }
  ~Bench() {
    server->Stop();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Bench& TheBench() {
  static Bench b;
  return b;
}

httplib::Client Client() {
  httplib::Client c("127.0.0.1", TheBench().server->port());
  c.set_keep_alive(true);
  c.set_tcp_nodelay(true);  // a POST's headers and body go out in two writes
  return c;
}

void Count(benchmark::State& state, const httplib::Result& r) {
  if (!r) {
    state.SkipWithError(("no answer: " + httplib::to_string(r.error())).c_str());
  } else if (r->status != 200) {
    state.SkipWithError(("status " + std::to_string(r->status)).c_str());
  }
}

void BM_GetEmpty(benchmark::State& state) {
  auto c = Client();
  for (auto _ : state) Count(state, c.Get("/bench/empty"));
  state.SetItemsProcessed(state.iterations());
}

void BM_GetTime(benchmark::State& state) {
  auto c = Client();
  for (auto _ : state) Count(state, c.Get("/time"));
  state.SetItemsProcessed(state.iterations());
}

void BM_PostEmpty(benchmark::State& state) {
  auto c = Client();
  for (auto _ : state) Count(state, c.Post("/bench/empty", "{}", "application/json"));
  state.SetItemsProcessed(state.iterations());
}

// Token signature, expiry, the caller's account in the store and the per-account budget.
void BM_TokenVerifiedCall(benchmark::State& state) {
  auto c = Client();
  const httplib::Headers h{{"Authorization", "Bearer " + TheBench().tokens[state.thread_index()]}};
  for (auto _ : state) Count(state, c.Post("/functions/benchEmpty", h, "{}", "application/json"));
  state.SetItemsProcessed(state.iterations());
}

// The same body size against the empty handler: what moving the bytes costs.
void BM_PostEmptyWithSaveBody(benchmark::State& state) {
  auto c = Client();
  const std::string body = R"({"payload":")" + TheBench().payload + R"("})";
  for (auto _ : state) Count(state, c.Post("/bench/empty", body, "application/json"));
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(body.size()));
}

// Decode with every bound, compare-and-set and a durable write.
void BM_SaveCloudSave(benchmark::State& state) {
  auto c = Client();
  const int i = state.thread_index();
  const httplib::Headers h{{"Authorization", "Bearer " + TheBench().tokens[i]}};
  static std::mutex mu;
  static std::int32_t versions[kMaxThreads] = {};
  std::int32_t v;
  {
    std::lock_guard lock(mu);
    v = versions[i];
  }
  std::string body;
  for (auto _ : state) {
    state.PauseTiming();
    Json j = {{"payload", TheBench().payload},
              {"saveVersion", ++v},
              {"schemaVersion", 457},
              {"deviceId", "bench"},
              {"summary", {{"planetsCleared", 5}, {"highestGalaxy", 2}}}};
    body = j.dump();
    state.ResumeTiming();
    Count(state, c.Post("/functions/saveCloudSave", h, body, "application/json"));
  }
  {
    std::lock_guard lock(mu);
    versions[i] = v;
  }
  state.SetItemsProcessed(state.iterations());
}

// Bounded in time: each case runs about half a second per thread count.
BENCHMARK(BM_GetEmpty)->Threads(1)->Threads(8)->MinTime(0.5)->UseRealTime();
BENCHMARK(BM_GetTime)->Threads(1)->Threads(8)->MinTime(0.5)->UseRealTime();
BENCHMARK(BM_PostEmpty)->Threads(1)->Threads(8)->MinTime(0.5)->UseRealTime();
BENCHMARK(BM_TokenVerifiedCall)->Threads(1)->Threads(8)->MinTime(0.5)->UseRealTime();
BENCHMARK(BM_PostEmptyWithSaveBody)->Threads(1)->Threads(8)->MinTime(0.5)->UseRealTime();
BENCHMARK(BM_SaveCloudSave)->Threads(1)->Threads(8)->MinTime(0.5)->UseRealTime();

}  // namespace
}  // namespace orv::server

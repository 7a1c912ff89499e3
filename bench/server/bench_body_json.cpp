// The request body reader alone: a save's body (a long Base64 payload beside a few members) and
// a body of 1 MiB made of tiny members, the shape that made the JSON reader quadratic.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/platform/codec.h"
#include "server/http/body_json.h"

namespace {

std::string SaveBody() {
  const std::string payload = orv::codec::Base64Encode(orv::codec::RandomBytes(16 * 1024));
  return R"({"payload":")" + payload +
         R"(","saveVersion":12,"schemaVersion":457,"deviceId":"bench","summary":{"planetsCleared":5,"highestGalaxy":2}})";
}

std::string TinyMembers(std::int64_t n) {
  std::string body = "{";
  for (std::int64_t i = 0; i < n; ++i) body += (i ? ",\"" : "\"") + std::to_string(i) + "\":0";
  return body + "}";
}

void BM_BodySave(benchmark::State& state) {
  const std::string body = SaveBody();
  for (auto _ : state) benchmark::DoNotOptimize(orv::server::http::ParseBodyObject(body));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(body.size()));
}
BENCHMARK(BM_BodySave)->Unit(benchmark::kMicrosecond);

void BM_BodyTinyMembers(benchmark::State& state) {
  const std::string body = TinyMembers(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(orv::server::http::ParseBodyObject(body));
  state.counters["body_kib"] = static_cast<double>(body.size()) / 1024.0;
}
// 150,000 members of `"n":0` make about 1.4 MiB: more than the server's body limit (1 MiB) lets in.
BENCHMARK(BM_BodyTinyMembers)->Arg(10000)->Arg(150000)->Unit(benchmark::kMillisecond);

}  // namespace

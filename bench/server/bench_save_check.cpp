// The save handler's check of an upload, step by step, on the payload bench_server_load sends
// (about 5 KB of Base64: ten records, half of each compressible) and on a large, compressible one:
// what a change to one step buys against the whole.
#include <string>

#include <benchmark/benchmark.h>

#include "engine/platform/codec.h"
#include "wire/save/cloud_save_wire.h"
#include "wire/save/save_payload.h"
#include "server/cloudsave/payload_check.h"
#include "bench/server/bench_payloads.h"

namespace orv::server {
namespace {

// What bench_server_load sends.
std::string LoadPayload() { return BenchPayload(10, 300, 600); }

// A late-game save: many records that compress well (about 200 KB inflated).
std::string LargePayload() { return BenchPayload(200, 50, 900); }

const std::string& PayloadOf(const benchmark::State& state) {
  static const std::string load = LoadPayload();
  static const std::string large = LargePayload();
  return state.range(0) == 0 ? load : large;
}

void BM_SaveCheckBase64(benchmark::State& state) {
  const std::string& payload = PayloadOf(state);
  for (auto _ : state) benchmark::DoNotOptimize(codec::Base64Decode(payload));
}
void BM_SaveCheckInflate(benchmark::State& state) {
  const auto compressed = *codec::Base64Decode(PayloadOf(state));
  for (auto _ : state) benchmark::DoNotOptimize(codec::GzipDecompress(compressed, SavePayload::kMaxInflatedBytes));
}
void BM_SaveCheckDeserialize(benchmark::State& state) {
  const auto binary = *codec::GzipDecompress(*codec::Base64Decode(PayloadOf(state)), SavePayload::kMaxInflatedBytes);
  for (auto _ : state) benchmark::DoNotOptimize(SavePayload::Deserialize(binary));
}
void BM_SaveCheckValues(benchmark::State& state) {
  const LocalSaveSnapshot snap = SavePayload::Decode(PayloadOf(state));
  CloudSaveSummary summary;
  summary.planetsCleared = 5;
  summary.highestGalaxy = 2;
  for (auto _ : state) benchmark::DoNotOptimize(CheckSaveValues(snap, summary));
}
// What the handler runs: the decode as the client decodes, then the values.
void BM_SaveCheckWhole(benchmark::State& state) {
  const std::string& payload = PayloadOf(state);
  CloudSaveSummary summary;
  for (auto _ : state) benchmark::DoNotOptimize(CheckSaveValues(SavePayload::Decode(payload), summary));
}

// A bomb that tells its size: 64 MiB of zeros, about 64 KB compressed, refused past the 8 MiB cap.
void BM_SaveCheckBomb(benchmark::State& state) {
  const std::string payload = codec::Base64Encode(codec::GzipCompress(Bytes(64u << 20, 0), 9));
  for (auto _ : state) {
    try {
      benchmark::DoNotOptimize(SavePayload::Decode(payload));
      state.SkipWithError("the bomb was accepted");
    } catch (const InvalidDataError&) {
    }
  }
}

BENCHMARK(BM_SaveCheckBomb)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveCheckBase64)->Arg(0)->Arg(1);
BENCHMARK(BM_SaveCheckInflate)->Arg(0)->Arg(1);
BENCHMARK(BM_SaveCheckDeserialize)->Arg(0)->Arg(1);
BENCHMARK(BM_SaveCheckValues)->Arg(0)->Arg(1);
BENCHMARK(BM_SaveCheckWhole)->Arg(0)->Arg(1);

}  // namespace
}  // namespace orv::server

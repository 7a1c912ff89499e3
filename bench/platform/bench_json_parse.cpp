// Reading JSON text: ParseJson beside the library's own reader it stands in for (which looks every
// key up in the members read before it), on objects of many small members and on the records a
// save holds; writing a record with a large text-keyed map.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "engine/platform/json_record.h"

namespace {

// {"k0":0,"k1":1,...}: a request body of 1 MiB holds about 150,000 such members.
std::string ManyMembers(std::int64_t n) {
  std::string text = "{";
  for (std::int64_t i = 0; i < n; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
  return text + "}";
}

// About the largest record a save holds (26 KB, objects of up to 77 members, depth 3): a list of
// records of a dozen members each.
std::string SaveRecord() {
  std::string text = R"({"saveVersion":3,"credits":{"mantissa":4.2,"exponent":123},"items":[)";
  for (int i = 0; i < 200; ++i) {
    if (i) text += ",";
    text += R"({"id":"0b7a4c6e-9d2f-4e8a-b1c3-)" + std::to_string(100000000000 + i) +
            R"(","itemId":"item_catalogue_entry_)" + std::to_string(i % 120) +
            R"(","level":12,"power":340,"rarity":3,"equipped":false,"isNew":true,"slot":2})";
  }
  return text + "]}";
}

void Report(benchmark::State& state, const std::string& text) {
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void BM_ParseJsonManyMembers(benchmark::State& state) {
  const std::string text = ManyMembers(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(orv::ParseJson(text));
  Report(state, text);
}
BENCHMARK(BM_ParseJsonManyMembers)->Arg(1000)->Arg(10000)->Arg(150000)->Unit(benchmark::kMillisecond);

void BM_LibraryParseManyMembers(benchmark::State& state) {
  const std::string text = ManyMembers(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(orv::Json::parse(text, nullptr, false));
  Report(state, text);
}
BENCHMARK(BM_LibraryParseManyMembers)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
// Seconds an iteration: one is enough to show it.
BENCHMARK(BM_LibraryParseManyMembers)->Arg(150000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ParseJsonSaveRecord(benchmark::State& state) {
  const std::string text = SaveRecord();
  for (auto _ : state) benchmark::DoNotOptimize(orv::ParseJson(text));
  Report(state, text);
}
BENCHMARK(BM_ParseJsonSaveRecord)->Unit(benchmark::kMicrosecond);

void BM_LibraryParseSaveRecord(benchmark::State& state) {
  const std::string text = SaveRecord();
  for (auto _ : state) benchmark::DoNotOptimize(orv::Json::parse(text, nullptr, false));
  Report(state, text);
}
BENCHMARK(BM_LibraryParseSaveRecord)->Unit(benchmark::kMicrosecond);

// A record's text-keyed map becomes an object in one pass over the map, with no look-up per
// member: the time grows with the map's size, not its square.
struct Counters {
  std::map<std::string, int> by_key;
};
ORV_RECORD(Counters, by_key)

void BM_WriteRecordWithLargeMap(benchmark::State& state) {
  Counters c;
  for (std::int64_t i = 0; i < state.range(0); ++i) c.by_key["orvantis.sector.best.g" + std::to_string(i)] = 7;
  for (auto _ : state) benchmark::DoNotOptimize(orv::ToJsonText(c));
}
BENCHMARK(BM_WriteRecordWithLargeMap)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

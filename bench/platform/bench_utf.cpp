// The UTF-8 check on what the server checks most: a save's 8 KiB Base64 payload (all ASCII), and
// on text with a non-ASCII character every few words (where the ASCII blocks are short).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/platform/utf.h"

namespace orv {
namespace {

void BM_IsValidUtf8Base64(benchmark::State& state) {
  std::string text;
  while (text.size() < 8192) text += "H4sIAAAAAAAAA+3BMQEAAADCoPVPbQ0PoAAAAAAAAAAAAAAAAAAA";
  for (auto _ : state) benchmark::DoNotOptimize(utf::IsValidUtf8(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_IsValidUtf8Base64);

void BM_IsValidUtf8MixedText(benchmark::State& state) {
  std::string text;
  while (text.size() < 8192) text += "Pilote n\xC2\xB0 7, r\xC3\xA9" "colte \xE2\x82\xAC 12 ";
  for (auto _ : state) benchmark::DoNotOptimize(utf::IsValidUtf8(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_IsValidUtf8MixedText);

}  // namespace
}  // namespace orv

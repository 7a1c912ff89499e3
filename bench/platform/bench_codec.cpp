// Codec hot paths: the cloud-save payload (gzip + Base64 of a binary snapshot) and its hashes.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/platform/codec.h"

namespace orv {
namespace {

// A snapshot-like payload of about 64 KiB: typed key/value entries with JSON records as values.
Bytes SnapshotPayload() {
  // Nothing here is random, so every benchmark that calls this works on the same bytes and runs
  // can be compared.
  BinaryWriter w;
  w.Raw(std::string_view("OVCS"));
  w.U8(1);
  // The entry count goes ahead of the entries and has to match the bound of the loop below.
  w.I32(400);
  for (int i = 0; i < 400; ++i) {
    // Every fourth entry is an integer: 100 of the 400, the other 300 being JSON strings. The tag
    // byte, 1 or 0, comes before the key.
    const bool is_int = i % 4 == 0;
    w.U8(is_int ? 1 : 0);
    w.String7("orvantis.record." + std::to_string(i));
    if (is_int) {
      w.I32(i * 7919);
    } else {
      std::string json = "{\"mantissa\":" + std::to_string(1.0 + i / 997.0) +
                         ",\"exponent\":" + std::to_string(i * 3) + ",\"levels\":[";
      // Each number is followed by a comma, so the 0 appended next closes the list without a
      // trailing one. For i = 1 it starts 31,48,65.
      for (int k = 0; k < 12; ++k) json += std::to_string((i * 31 + k * 17) % 1000) + ",";
      json += "0],\"name\":\"weapon_" + std::to_string(i % 20) + "\"}";
      w.String7(json);
    }
  }
  w.String7("Guest123456");
  return w.Take();
}

std::string Text4K() {
  std::string s;
  while (s.size() < 4096) s += "orvantis.galaxy.seen\x1F" "i42\x1F" "Guest \xE2\x82\xAC\x1F";
  // A piece is 35 bytes, so 117 of them fill 4095 and the cut keeps just the first letter of the
  // next; no multi-byte character is split.
  s.resize(4096);
  return s;
}

void BM_GzipRoundTrip(benchmark::State& state) {
  const Bytes payload = SnapshotPayload();
  for (auto _ : state) {
    const Bytes z = codec::GzipCompress(payload);
    auto back = codec::GzipDecompress(z, 1 << 20);
    benchmark::DoNotOptimize(back);
  }
  // A round trip counts the uncompressed size once, though it covers both directions.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * payload.size()));
}
BENCHMARK(BM_GzipRoundTrip);

void BM_Base64Encode(benchmark::State& state) {
  const Bytes z = codec::GzipCompress(SnapshotPayload());
  for (auto _ : state) benchmark::DoNotOptimize(codec::Base64Encode(z));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * z.size()));
}
BENCHMARK(BM_Base64Encode);

void BM_Base64Decode(benchmark::State& state) {
  const std::string text = codec::Base64Encode(codec::GzipCompress(SnapshotPayload()));
  for (auto _ : state) benchmark::DoNotOptimize(codec::Base64Decode(text));
  // The rate counts Base64 characters, four for every three bytes decoded, whereas BM_Base64Encode
  // counts the bytes going in.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Base64Decode);

void BM_Sha256(benchmark::State& state) {
  const Bytes payload = SnapshotPayload();
  for (auto _ : state) benchmark::DoNotOptimize(codec::Sha256Hex(payload));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * payload.size()));
}
BENCHMARK(BM_Sha256);

void BM_Fnv1a64Utf16(benchmark::State& state) {
  const std::string text = Text4K();
  for (auto _ : state) benchmark::DoNotOptimize(codec::Fnv1a64Utf16(text));
  // Counts the text's UTF-8 bytes, as BM_Fnv1a64Bytes does, so the two rates compare directly.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Fnv1a64Utf16);

void BM_Fnv1a64Bytes(benchmark::State& state) {
  const std::string text = Text4K();
  for (auto _ : state) benchmark::DoNotOptimize(codec::Fnv1a64(AsBytes(text)));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Fnv1a64Bytes);

}  // namespace
}  // namespace orv

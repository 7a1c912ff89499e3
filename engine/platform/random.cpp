#include "engine/platform/random.h"

#include <cmath>
#include <cstring>

#include "engine/platform/codec.h"

namespace orv {

// ---------------------------------------------------------------------------------------------
// SubtractiveRandom

namespace {

constexpr std::int32_t kMbig = 2147483647;
constexpr std::int32_t kMseed = 161803398;

// 32-bit signed arithmetic that wraps, as the reference generator's unchecked ints do.
std::int32_t WrapSub(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
std::int32_t WrapAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

}  // namespace

// The slot each step of the seeding fills: 21 x i mod 55.
constexpr std::array<std::uint8_t, 55> kSeedSlots = [] {
  std::array<std::uint8_t, 55> slots{};
  for (int i = 1; i < 55; ++i) slots[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(21 * i % 55);
  return slots;
}();

SubtractiveRandom::SubtractiveRandom(std::int32_t seed) {
  const std::int32_t sub = seed == INT32_MIN ? kMbig : (seed < 0 ? -seed : seed);
  auto mix = [](std::int32_t a, std::int32_t b) {
    const std::int32_t d = WrapSub(a, b);
    return d < 0 ? WrapAdd(d, kMbig) : d;
  };
  std::int32_t* a = seed_array_.data();
  a[0] = 0;  // never drawn
  std::int32_t mj = WrapSub(kMseed, sub);
  a[55] = mj;
  std::int32_t mk = 1;
  // Effects seed a generator for each bolt or ring they draw, so this runs many times a frame.
  // The fill is one chain of subtractions: unrolled, with the slots known, each step is the
  // subtraction, its wrap and a store. Each mixing pass runs as its two halves, whose partners are
  // 31 on and 24 back (1 + (i + 30) % 55), without a remainder or a branch; the compiler runs those
  // several at a time. The values are the same.
#pragma GCC unroll 54
  for (int i = 1; i < 55; ++i) {
    a[kSeedSlots[static_cast<std::size_t>(i)]] = mk;
    const std::int32_t next = mix(mj, mk);
    mj = mk;
    mk = next;
  }
  for (int k = 1; k < 5; ++k) {
    for (int i = 1; i < 25; ++i) a[i] = mix(a[i], a[i + 31]);
    for (int i = 25; i < 56; ++i) a[i] = mix(a[i], a[i - 24]);
  }
  inext_ = 0;
  inextp_ = 21;
}

std::int32_t SubtractiveRandom::Sample() {
  if (++inext_ >= 56) inext_ = 1;
  if (++inextp_ >= 56) inextp_ = 1;
  std::int32_t r = WrapSub(seed_array_[inext_], seed_array_[inextp_]);
  if (r == kMbig) --r;
  if (r < 0) r = WrapAdd(r, kMbig);
  seed_array_[inext_] = r;
  return r;
}

double SubtractiveRandom::NextDouble() { return Sample() * (1.0 / kMbig); }

std::int32_t SubtractiveRandom::Next() { return Sample(); }

std::int32_t SubtractiveRandom::Next(std::int32_t max_exclusive) {
  if (max_exclusive <= 0) return 0;
  return static_cast<std::int32_t>(NextDouble() * max_exclusive);
}

double SubtractiveRandom::SampleForLargeRange() {
  // Two draws: a magnitude and a sign, spread over [0, 2 * MBIG - 1).
  std::int32_t r = Sample();
  const bool negative = Sample() % 2 == 0;
  if (negative) r = -r;
  double d = r;
  d += kMbig - 1;
  d /= 2.0 * static_cast<std::uint32_t>(kMbig) - 1;
  return d;
}

std::int32_t SubtractiveRandom::Next(std::int32_t min_inclusive, std::int32_t max_exclusive) {
  if (max_exclusive <= min_inclusive) return min_inclusive;
  const std::int64_t range = static_cast<std::int64_t>(max_exclusive) - min_inclusive;
  if (range <= kMbig)
    return static_cast<std::int32_t>(static_cast<std::int32_t>(NextDouble() * range) +
                                     static_cast<std::int64_t>(min_inclusive));
  return static_cast<std::int32_t>(static_cast<std::int64_t>(SampleForLargeRange() * range) +
                                   min_inclusive);
}

// ---------------------------------------------------------------------------------------------
// EngineRandom: xoshiro256**, one state per thread

namespace {

std::uint64_t SplitMix64(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

using Generator = random_detail::EngineGenerator;

// Uniform in [0, n) without modulo bias (multiply and reject).
std::uint64_t Below(Generator& g, std::uint64_t n) {
  const std::uint64_t threshold = (0 - n) % n;
  while (true) {
    const unsigned __int128 m = static_cast<unsigned __int128>(g.Next()) * n;
    if (static_cast<std::uint64_t>(m) >= threshold) return static_cast<std::uint64_t>(m >> 64);
  }
}

Generator& Mine() { return random_detail::tls_generator; }

}  // namespace

namespace random_detail {

constinit thread_local EngineGenerator tls_generator{};

void EngineGenerator::Seed(std::uint64_t seed) {
  for (auto& s : state.s) s = SplitMix64(seed);
  seeded = true;
}

void EngineGenerator::SeedFromSystem() {
  const Bytes b = codec::RandomBytes(8);
  std::uint64_t seed;
  std::memcpy(&seed, b.data(), sizeof seed);
  Seed(seed);
}

}  // namespace random_detail

void EngineRandom::InitState(std::uint32_t seed) { Mine().Seed(seed); }

EngineRandom::State EngineRandom::GetState() {
  Generator& g = Mine();
  if (!g.seeded) g.Next();  // seeds; the state handed out is a real one
  return g.state;
}

void EngineRandom::SetState(const State& state) {
  Generator& g = Mine();
  g.state = state;
  // xoshiro must never run from the all-zero state.
  if ((state.s[0] | state.s[1] | state.s[2] | state.s[3]) == 0) g.Seed(0);
  g.seeded = true;
}

int EngineRandom::Range(int min_inclusive, int max_exclusive) {
  if (max_exclusive <= min_inclusive) return min_inclusive;
  const std::uint64_t span =
      static_cast<std::uint64_t>(static_cast<std::int64_t>(max_exclusive) - min_inclusive);
  return static_cast<int>(min_inclusive + static_cast<std::int64_t>(Below(Mine(), span)));
}

float EngineRandom::Range(float min_inclusive, float max_inclusive) {
  const float t = Mine().Unit();
  const float v = min_inclusive + (max_inclusive - min_inclusive) * t;
  const float lo = std::fmin(min_inclusive, max_inclusive), hi = std::fmax(min_inclusive, max_inclusive);
  return math::Clamp(v, lo, hi);
}

float EngineRandom::Value() { return Mine().Unit(); }

std::string NewGuid() {
  Bytes b = codec::RandomBytes(16);
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  const std::string hex = codec::HexLower(b);
  std::string out;
  out.reserve(36);
  out.append(hex, 0, 8).append(1, '-').append(hex, 8, 4).append(1, '-').append(hex, 12, 4);
  out.append(1, '-').append(hex, 16, 4).append(1, '-').append(hex, 20, 12);
  return out;
}

}  // namespace orv

#include "engine/platform/random.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace orv {
namespace {

// ---------------------------------------------------------------------------------------------
// SubtractiveRandom

TEST(SubtractiveRandom, MatchesTheCheckValues) {
  struct Case {
    std::int32_t seed;
    std::int32_t first[3];
  };
  const Case cases[] = {
      {0, {1559595546, 1755192844, 1649316166}},
      {42, {1434747710, 302596119, 269548474}},
      // Seeding subtracts from a negative start here, which needs the 32-bit wrap.
      {2147483647, {1559595546, 1755192844, 1649316172}},
      // |seed| is used, and INT32_MIN counts as 2147483647.
      {-42, {1434747710, 302596119, 269548474}},
      {INT32_MIN, {1559595546, 1755192844, 1649316172}},
  };
  for (const Case& c : cases) {
    SubtractiveRandom r(c.seed);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(r.Next(), c.first[i]) << "seed " << c.seed << " #" << i;
  }
}

TEST(SubtractiveRandom, ShuffleFromTheEndDrawsTheCheckSequence) {
  // Fisher-Yates from the end, for i = n-1 down to 1: j = Next(i + 1), swap. This reading
  // reproduces the check draws 5, 1, 3, 0, 0 for the pool a..f and seed 20261218.
  SubtractiveRandom r(20261218);
  std::string pool = "abcdef";
  std::vector<int> draws;
  for (int i = static_cast<int>(pool.size()) - 1; i >= 1; --i) {
    const int j = r.Next(i + 1);
    draws.push_back(j);
    std::swap(pool[i], pool[j]);
  }
  EXPECT_EQ(draws, (std::vector<int>{5, 1, 3, 0, 0}));
  EXPECT_EQ(pool, "ecadbf");
}

TEST(SubtractiveRandom, ScaledDrawsComeFromTheSameSamples) {
  // Next(n), NextDouble and Next(min, max) each consume one sample of the raw sequence.
  SubtractiveRandom raw(7), scaled(7);
  for (int i = 0; i < 200; ++i) {
    const std::int32_t s = raw.Next();
    const double unit = s * (1.0 / 2147483647.0);
    switch (i % 3) {
      case 0:
        EXPECT_EQ(scaled.NextDouble(), unit);
        break;
      case 1:
        EXPECT_EQ(scaled.Next(1000), static_cast<std::int32_t>(unit * 1000));
        break;
      default:
        EXPECT_EQ(scaled.Next(-50, 50), static_cast<std::int32_t>(unit * 100) - 50);
        break;
    }
  }
}

TEST(SubtractiveRandom, RangesStayInBounds) {
  SubtractiveRandom r(123);
  std::set<int> seen;
  for (int i = 0; i < 5000; ++i) {
    const int v = r.Next(6);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 6);
    seen.insert(v);
    const int w = r.Next(-3, 4);
    ASSERT_GE(w, -3);
    ASSERT_LT(w, 4);
    const double d = r.NextDouble();
    ASSERT_GE(d, 0.0);
    ASSERT_LT(d, 1.0);
    const int big = r.Next(INT32_MIN, INT32_MAX);
    ASSERT_LT(big, INT32_MAX);
  }
  EXPECT_EQ(seen.size(), 6u);
}

TEST(SubtractiveRandom, EmptyRangesAnswerTheirLowerBound) {
  SubtractiveRandom r(1), twin(1);
  EXPECT_EQ(r.Next(0), 0);
  EXPECT_EQ(r.Next(-5), 0);
  EXPECT_EQ(r.Next(5, 5), 5);
  EXPECT_EQ(r.Next(9, 3), 9);
  // None of those drew a sample.
  EXPECT_EQ(r.Next(), twin.Next());
}

TEST(SubtractiveRandom, WideRangesDrawTwoSamples) {
  SubtractiveRandom wide(99), twin(99);
  std::int64_t low = 0, high = 0;
  for (int i = 0; i < 2000; ++i) {
    const int v = wide.Next(INT32_MIN, INT32_MAX);  // range 2^32 - 1: above int max
    (v < 0 ? low : high)++;
    twin.Next();
    twin.Next();
  }
  EXPECT_EQ(wide.Next(), twin.Next());
  // Both halves of the range come out.
  EXPECT_GT(low, 800);
  EXPECT_GT(high, 800);
}

TEST(SubtractiveRandom, SameSeedSameSequence) {
  SubtractiveRandom a(20261218), b(20261218), c(20261219);
  bool differs = false;
  for (int i = 0; i < 1000; ++i) {
    const std::int32_t x = a.Next();
    ASSERT_EQ(x, b.Next());
    ASSERT_GE(x, 0);
    ASSERT_LT(x, 2147483647);
    differs |= x != c.Next();
  }
  EXPECT_TRUE(differs);
}

// The seeding as first written (each index a remainder, the mixing passes as one loop with a
// remainder), the form the generator's sequences are defined by: the first 112 draws cover the
// whole table twice, so a seeding that differs anywhere shows.
std::vector<std::int32_t> ReferenceDraws(std::int32_t seed, int count) {
  constexpr std::int32_t kMbig = 2147483647, kMseed = 161803398;
  auto sub = [](std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
  };
  auto add = [](std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
  };
  std::int32_t t[56] = {};
  const std::int32_t abs = seed == INT32_MIN ? kMbig : (seed < 0 ? -seed : seed);
  std::int32_t mj = sub(kMseed, abs);
  t[55] = mj;
  std::int32_t mk = 1;
  for (int i = 1; i < 55; ++i) {
    const int ii = (21 * i) % 55;
    t[ii] = mk;
    mk = sub(mj, mk);
    if (mk < 0) mk = add(mk, kMbig);
    mj = t[ii];
  }
  for (int k = 1; k < 5; ++k) {
    for (int i = 1; i < 56; ++i) {
      t[i] = sub(t[i], t[1 + (i + 30) % 55]);
      if (t[i] < 0) t[i] = add(t[i], kMbig);
    }
  }
  int inext = 0, inextp = 21;
  std::vector<std::int32_t> out;
  for (int n = 0; n < count; ++n) {
    if (++inext >= 56) inext = 1;
    if (++inextp >= 56) inextp = 1;
    std::int32_t r = sub(t[inext], t[inextp]);
    if (r == kMbig) --r;
    if (r < 0) r = add(r, kMbig);
    t[inext] = r;
    out.push_back(r);
  }
  return out;
}

TEST(SubtractiveRandom, SeedingMatchesTheReferenceForm) {
  std::vector<std::int32_t> seeds = {0,         1,          -1,         2,          42,         -42,
                                     55,        161803397,  161803398,  161803399,  -161803398, 1 << 30,
                                     INT32_MAX, INT32_MAX - 1, INT32_MIN, INT32_MIN + 1, 0x5F3759DF, 20261218};
  // And a spread over the whole range, as the bolts' seeds are (any int).
  std::uint32_t x = 12345;
  for (int i = 0; i < 3000; ++i) {
    x = x * 1664525u + 1013904223u;
    seeds.push_back(static_cast<std::int32_t>(x));
  }
  for (const std::int32_t seed : seeds) {
    const std::vector<std::int32_t> want = ReferenceDraws(seed, 112);
    SubtractiveRandom r(seed);
    for (int n = 0; n < 112; ++n) ASSERT_EQ(r.Next(), want[static_cast<std::size_t>(n)]) << "seed " << seed << " #" << n;
  }
}

// ---------------------------------------------------------------------------------------------
// EngineRandom

TEST(EngineRandom, SeedAndStateReproduceTheSequence) {
  EngineRandom::InitState(123);
  std::vector<int> first;
  for (int i = 0; i < 20; ++i) first.push_back(EngineRandom::Range(0, 1000000));
  EngineRandom::InitState(123);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(EngineRandom::Range(0, 1000000), first[i]);

  const EngineRandom::State saved = EngineRandom::GetState();
  const float a = EngineRandom::Value();
  const Vec2 p = EngineRandom::InsideUnitCircle();
  EngineRandom::SetState(saved);
  EXPECT_EQ(EngineRandom::Value(), a);
  EXPECT_EQ(EngineRandom::InsideUnitCircle(), p);

  EngineRandom::InitState(124);
  std::vector<int> other;
  for (int i = 0; i < 20; ++i) other.push_back(EngineRandom::Range(0, 1000000));
  EXPECT_NE(first, other);
}

// The sequence a seed gives is pinned (saved states and seeded content replay it), and each
// thread draws from its own state: a worker's draws leave the main thread's sequence where it was.
TEST(EngineRandom, SeededSequenceIsPinnedAndPerThread) {
  const std::vector<int> kSeed123 = {196694, 969572, 467440, 126983, 337781, 999907};
  auto draw = [] {
    std::vector<int> out;
    for (int i = 0; i < 6; ++i) out.push_back(EngineRandom::Range(0, 1000000));
    return out;
  };
  EngineRandom::InitState(123);
  EXPECT_EQ(draw(), kSeed123);

  EngineRandom::InitState(123);
  std::vector<int> head;
  for (int i = 0; i < 3; ++i) head.push_back(EngineRandom::Range(0, 1000000));
  std::vector<int> worker_seeded, worker_unseeded;
  std::thread seeded([&] {
    EngineRandom::InitState(123);
    worker_seeded = draw();
  });
  seeded.join();
  std::thread unseeded([&] {
    for (int i = 0; i < 1000; ++i) EngineRandom::Value();
    worker_unseeded = draw();
  });
  unseeded.join();
  for (int i = 0; i < 3; ++i) head.push_back(EngineRandom::Range(0, 1000000));
  EXPECT_EQ(head, kSeed123);
  EXPECT_EQ(worker_seeded, kSeed123);
  EXPECT_NE(worker_unseeded, kSeed123);
}

TEST(EngineRandom, AllZeroStateIsNeverUsed) {
  EngineRandom::SetState(EngineRandom::State{{0, 0, 0, 0}});
  std::set<int> seen;
  for (int i = 0; i < 50; ++i) seen.insert(EngineRandom::Range(0, 1 << 30));
  EXPECT_GT(seen.size(), 40u);
}

TEST(EngineRandom, IntegerRangesAreHalfOpen) {
  EngineRandom::InitState(5);
  struct Case {
    int lo, hi;
  };
  for (const Case c : {Case{0, 2}, Case{-3, 3}, Case{10, 11}, Case{INT32_MIN, INT32_MAX}}) {
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
      const int v = EngineRandom::Range(c.lo, c.hi);
      ASSERT_GE(v, c.lo);
      ASSERT_LT(v, c.hi);
      seen.insert(v);
    }
    if (static_cast<std::int64_t>(c.hi) - c.lo <= 6) {
      EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.hi - c.lo)) << c.lo;
    }
  }
  EXPECT_EQ(EngineRandom::Range(4, 4), 4);
  EXPECT_EQ(EngineRandom::Range(4, 1), 4);
}

TEST(EngineRandom, FloatRangesAreInclusiveAndDiscIsFilled) {
  EngineRandom::InitState(6);
  float lo = 1, hi = 0;
  int quadrants[4] = {0, 0, 0, 0};
  for (int i = 0; i < 20000; ++i) {
    const float v = EngineRandom::Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    const float r = EngineRandom::Range(-2.5f, 7.5f);
    ASSERT_GE(r, -2.5f);
    ASSERT_LE(r, 7.5f);
    const float rev = EngineRandom::Range(3.0f, 1.0f);  // reversed bounds still bound it
    ASSERT_GE(rev, 1.0f);
    ASSERT_LE(rev, 3.0f);
    const Vec2 p = EngineRandom::InsideUnitCircle();
    ASSERT_LE(p.x * p.x + p.y * p.y, 1.0f);
    quadrants[(p.x >= 0 ? 1 : 0) + (p.y >= 0 ? 2 : 0)]++;
  }
  EXPECT_LT(lo, 0.001f);
  EXPECT_GT(hi, 0.999f);
  for (int q : quadrants) EXPECT_GT(q, 4000);
  EXPECT_EQ(EngineRandom::Range(2.0f, 2.0f), 2.0f);
}

// The disc as first written, from the public unit draws: two draws a try, x first, until the
// point lies within the edge.
Vec2 ReferenceDisc() {
  while (true) {
    const float x = EngineRandom::Value() * 2.0f - 1.0f;
    const float y = EngineRandom::Value() * 2.0f - 1.0f;
    if (x * x + y * y <= 1.0f) return {x, y};
  }
}

// The disc draws the same points and leaves the generator where the reference leaves it, from
// seeded states, the all-zero state's replacement and a thread's own unseeded first draw.
TEST(EngineRandom, DiscMatchesTheReferenceForm) {
  auto compare = [](const char* from) {
    for (int i = 0; i < 20000; ++i) {
      const EngineRandom::State before = EngineRandom::GetState();
      const Vec2 want = ReferenceDisc();
      const EngineRandom::State after = EngineRandom::GetState();
      EngineRandom::SetState(before);
      const Vec2 got = EngineRandom::InsideUnitCircle();
      ASSERT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(want)) << from << " #" << i;
      const EngineRandom::State now = EngineRandom::GetState();
      ASSERT_EQ(0, std::memcmp(&now, &after, sizeof now)) << from << " #" << i;
    }
  };
  for (const std::uint32_t seed : {0u, 1u, 7u, 123u, 0x80000000u, 0xFFFFFFFFu}) {
    EngineRandom::InitState(seed);
    compare("seeded");
  }
  EngineRandom::SetState(EngineRandom::State{{0, 0, 0, 0}});
  compare("zero state");
  // A thread's first draw seeds it: the inline form must seed as the reference's first draw does.
  std::thread fresh([&] {
    const Vec2 first = EngineRandom::InsideUnitCircle();
    EXPECT_LE(first.x * first.x + first.y * first.y, 1.0f);
    compare("unseeded thread");
  });
  fresh.join();
}

TEST(Guid, IsVersionFourInTheHyphenatedLowerCaseForm) {
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    const std::string g = NewGuid();
    ASSERT_EQ(g.size(), 36u);
    for (std::size_t k = 0; k < g.size(); ++k) {
      if (k == 8 || k == 13 || k == 18 || k == 23) {
        ASSERT_EQ(g[k], '-') << g;
      } else {
        ASSERT_TRUE((g[k] >= '0' && g[k] <= '9') || (g[k] >= 'a' && g[k] <= 'f')) << g;
      }
    }
    EXPECT_EQ(g[14], '4') << g;
    EXPECT_NE(std::string("89ab").find(g[19]), std::string::npos) << g;
    seen.insert(g);
  }
  EXPECT_EQ(seen.size(), 100u);
}

}  // namespace
}  // namespace orv

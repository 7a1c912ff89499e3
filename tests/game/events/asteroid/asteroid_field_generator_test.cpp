/*
 * Checks the generator as a function of the config, the field number and the gold frequency: the
 * same three always give the same field. A result holds per-cell arrays, all indexed by x + y *
 * GridSize, and a list of rocks that `RockOf` points into, with a negative value for an empty
 * cell. The golden hashes catch any change in the random draws, while the other tests check
 * separate rules on HP, layout, colours and gold.
 */
#include "game/events/asteroid/asteroid_field_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>

namespace orv::events {
namespace {

using Gen = AsteroidFieldGenerator;

// Built once on first use and shared by the tests, which is why it is const. A test that needs
// other values makes its own config.
const AsteroidEventConfig& Defaults() {
  static const AsteroidEventConfig c{AsteroidEventConfigData{}};
  return c;
}

// One seed is pinned to its exact value, since a different seed would give a different field for
// the same number and name. Negative numbers and empty names must still give a seed that is not
// negative.
TEST(AsteroidFieldGenerator, SeedFromNumberAndName) {
  EXPECT_EQ(Gen::SeedFor(1, "abc"), 236517730);
  EXPECT_GE(Gen::SeedFor(-5, "Deep Field"), 0);
  EXPECT_GE(Gen::SeedFor(0, ""), 0);
  EXPECT_NE(Gen::SeedFor(2, "abc"), Gen::SeedFor(1, "abc"));
}

// FNV-1a over the cells' HP (to a millionth of a cell's share, so only a real change shows),
// kinds and rock owners: a change in the order of the generator's random draws changes it.
std::uint64_t FieldHash(const Gen::Result& r) {
  std::uint64_t h = 1469598103934665603ull;
  // Feeds the value in byte by byte, lowest first, so the hash does not depend on the machine's
  // byte order.
  auto mix = [&h](std::int64_t v) {
    for (int i = 0; i < 8; ++i) {
      h ^= static_cast<std::uint64_t>(v >> (8 * i)) & 0xFF;
      h *= 1099511628211ull;
    }
  };
  mix(r.GridSize);
  // A cell with exactly the average HP gives 1,000,000: with 1000 cells and 5000 HP in all, a cell
  // of 5 gives 5 / 5000 * 1e6 * 1000. Tiny floating-point differences vanish in the rounding. The
  // lower bound of 1 avoids dividing by zero for a field without HP.
  for (double hp : r.Hp) mix(std::llround(hp / std::max(r.TotalHp, 1.0) * 1e6 * static_cast<double>(r.Hp.size())));
  for (BlockKind k : r.Kinds) mix(static_cast<std::int64_t>(k));
  for (std::int32_t rock : r.RockOf) mix(rock);
  return h;
}

// The gold frequency stays at 1 because the hash covers the cell kinds. Colours are not part of
// the hash, so a change to them does not show here.
TEST(AsteroidFieldGenerator, FieldsMatchTheirGoldenHashes) {
  struct Case {
    std::int32_t field;
    std::uint64_t hash;
  };
  for (Case c : {Case{1, 0xb7a7f3ce909c47ddull}, Case{5, 0xb971ec9c17b6aa43ull}, Case{6, 0x5420d657e64b5335ull},
                 Case{9, 0x00df322e23c80831ull}, Case{10, 0xba63420802044134ull}, Case{11, 0xdf5412a6e483c62bull}}) {
    const std::uint64_t got = FieldHash(Gen::Generate(Defaults(), c.field, 1));
    EXPECT_EQ(got, c.hash) << "field " << c.field << ": 0x" << std::hex << got;
  }
}

TEST(AsteroidFieldGenerator, NoiseStaysInRange) {
  for (int i = -50; i < 50; ++i) {
    // Negative coordinates are included because the lattice lookup must also hold to the left of
    // and below the origin.
    const float h = Gen::Hash01(i, i * 7, 12345);
    EXPECT_GE(h, 0);
    EXPECT_LE(h, 1);
    const float f = Gen::Fbm(i * 0.37f, i * -0.21f, 99);
    EXPECT_GE(f, 0);
    EXPECT_LE(f, 1);
  }
  EXPECT_FLOAT_EQ(Gen::ValueNoise(3, 4, 5), Gen::Hash01(3, 4, 5));  // integer points are the lattice values
}

// Each rock gets a fixed share of the field's cells by its place in the chain. For 1313 cells the
// targets add up to 1313 and the largest, 420, is the main rock at position 2. The 1500 case has
// six rocks with the main one at position 3. For 60 cells every target is raised to 20, so the sum
// of 100 exceeds the request, and the main rock still goes by position since all are equal.
TEST(AsteroidFieldGenerator, ChainTargetsBySizeRank) {
  struct Case {
    std::int32_t cells;
    std::vector<std::int32_t> targets;
    std::size_t main_position;
  };
  for (const Case& c : {Case{1313, {184, 315, 420, 158, 236}, 2}, Case{1500, {195, 315, 135, 435, 165, 255}, 3},
                        Case{60, {20, 20, 20, 20, 20}, 2}}) {
    AsteroidEventConfigData d;
    d.Fields[0].Cells = c.cells;
    const auto r = Gen::Generate(AsteroidEventConfig(d), 1, 1);
    EXPECT_EQ(r.Targets, c.targets) << c.cells;
    ASSERT_GT(r.Rocks.size(), c.main_position);
    EXPECT_TRUE(r.Rocks[c.main_position].IsMain) << c.cells;
  }
}

// Compares with exact equality, not a tolerance: a saved field stores its damage against a layout
// that has to come out the same again.
TEST(AsteroidFieldGenerator, IdenticalFromItsSeed) {
  for (std::int32_t field : {1, 5, 11}) {
    const auto a = Gen::Generate(Defaults(), field, 1.3f);
    const auto b = Gen::Generate(Defaults(), field, 1.3f);
    EXPECT_EQ(a.GridSize, b.GridSize);
    EXPECT_EQ(a.Hp, b.Hp);
    EXPECT_EQ(a.Kinds, b.Kinds);
    EXPECT_EQ(a.Base, b.Base);
    EXPECT_EQ(a.Flash, b.Flash);
    EXPECT_EQ(a.RockOf, b.RockOf);
    ASSERT_EQ(a.Rocks.size(), b.Rocks.size());
    for (std::size_t i = 0; i < a.Rocks.size(); ++i) EXPECT_EQ(a.Rocks[i].Cells, b.Rocks[i].Cells);
  }
}

// Gold must be chosen without disturbing the other draws. Frequencies 0, 1 and 6 therefore leave
// the explosive cells alone, and going from 1 to 6 changes neither the HP nor the base colours.
TEST(AsteroidFieldGenerator, GoldFrequencyChangesOnlyGold) {
  const auto a = Gen::Generate(Defaults(), 2, 1);
  const auto b = Gen::Generate(Defaults(), 2, 6);
  const auto none = Gen::Generate(Defaults(), 2, 0);
  EXPECT_EQ(a.Hp, b.Hp);
  EXPECT_EQ(a.Base, b.Base);
  int gold_a = 0, gold_b = 0, gold_none = 0, explosive_a = 0, explosive_none = 0;
  for (std::size_t k = 0; k < a.Kinds.size(); ++k) {
    gold_a += a.Kinds[k] == BlockKind::Gold;
    gold_b += b.Kinds[k] == BlockKind::Gold;
    gold_none += none.Kinds[k] == BlockKind::Gold;
    explosive_a += a.Kinds[k] == BlockKind::Explosive;
    explosive_none += none.Kinds[k] == BlockKind::Explosive;
    if (a.Kinds[k] == BlockKind::Explosive) {
      // Gold never takes over a cell that is already explosive, however high the frequency.
      EXPECT_EQ(b.Kinds[k], BlockKind::Explosive);
    }
  }
  EXPECT_GT(gold_b, gold_a);
  EXPECT_EQ(gold_none, 0);
  EXPECT_EQ(explosive_a, explosive_none);
}

TEST(AsteroidFieldGenerator, HpSumsToTheFieldAndGrowsInward) {
  for (std::int32_t field : {1, 10, 12}) {
    const auto r = Gen::Generate(Defaults(), field, 1);
    const double want = Defaults().FieldTotalHp(field).ToDouble();
    // The tolerance is relative, because the field's total grows with its number and a fixed one
    // would not fit them all.
    EXPECT_NEAR(r.TotalHp, want, want * 1e-9) << field;
    int cells = 0;
    double lo = 1e300, hi = 0;
    for (std::size_t k = 0; k < r.Hp.size(); ++k) {
      if (r.RockOf[k] < 0) {
        EXPECT_EQ(r.Hp[k], 0);
        continue;
      }
      ++cells;
      EXPECT_GE(r.Hp[k], 1);
      lo = std::min(lo, r.Hp[k]);
      // The highest HP is taken from the main rock alone, the lowest from all rocks. The ratio
      // checked below is thus the main rock's core against the weakest cell of the field.
      if (r.Rocks[r.RockOf[k]].IsMain) hi = std::max(hi, r.Hp[k]);
    }
    int rock_cells = 0;
    for (const auto& rock : r.Rocks) rock_cells += rock.Cells;
    // The rocks' own counts must add up to the solid cells found in the grid, so no cell is lost
    // or counted for two rocks.
    EXPECT_EQ(rock_cells, cells);
    // The main rock's core against a surface cell.
    EXPECT_NEAR(hi / lo, Defaults().FieldCoreToEdge(field), 1e-6) << field;
    // The loop below visits the four edges. In a grid of 64 with i = 1 these are cells 1, 64, 127
    // and 4033.
    EXPECT_GE(r.GridSize, 64);
    // No rock touches the grid's border.
    for (std::int32_t i = 0; i < r.GridSize; ++i)
      for (std::int32_t k : {i, i * r.GridSize, i * r.GridSize + r.GridSize - 1, (r.GridSize - 1) * r.GridSize + i})
        EXPECT_LT(r.RockOf[k], 0);
  }
}

TEST(AsteroidFieldGenerator, MoonKeepsClearOfEarlierRocks) {
  const auto r = Gen::Generate(Defaults(), 5, 1);  // Ida: a moon field
  std::size_t main = 0;
  while (main < r.Rocks.size() && !r.Rocks[main].IsMain) ++main;
  // Fails both when no main rock was found and when nothing follows it, so the index below is
  // valid.
  ASSERT_LT(main + 1, r.Rocks.size());
  const auto moon = static_cast<std::int32_t>(main + 1);
  EXPECT_EQ(r.Rocks.size(), 7u);  // six rocks and the moon
  // The moon has a minimum radius of 2.1 cells, and the small allowance covers float rounding.
  EXPECT_GE(r.Rocks[moon].Radius, 2 * 1.05f - 1e-4f);
  const std::int32_t n = r.GridSize;
  for (std::int32_t k = 0; k < n * n; ++k) {
    if (r.RockOf[k] != moon) continue;
    const std::int32_t x = k % n, y = k / n;
    for (std::int32_t dy = -1; dy <= 1; ++dy)
      for (std::int32_t dx = -1; dx <= 1; ++dx) {
        // The neighbour index has no bounds check. It relies on rocks keeping off the grid's
        // border, otherwise x + dx could wrap into the next row.
        const std::int32_t o = r.RockOf[(x + dx) + (y + dy) * n];
        // The moon sits right after the main rock in the list. Rocks with a lower index were
        // placed before it and must not touch it, while later ones may.
        EXPECT_TRUE(o < 0 || o >= moon) << "moon cell next to rock " << o;
      }
  }
}

TEST(AsteroidFieldGenerator, RegionsNeedEnoughEntries) {
  AsteroidEventConfigData d;
  d.Fields[1].Regions.resize(1);  // Bennu with one region: no ridge, no crater rim or floor
  const AsteroidEventConfig c(d);
  const auto r = Gen::Generate(c, 2, 1);
  // The flash colour serves as a marker for the region a cell belongs to, so the number of
  // different colours is the number of regions in use. Empty cells are left out.
  std::set<std::tuple<float, float, float>> flashes;
  for (std::size_t k = 0; k < r.Flash.size(); ++k)
    if (r.RockOf[k] >= 0) flashes.insert({r.Flash[k].r, r.Flash[k].g, r.Flash[k].b});
  EXPECT_EQ(flashes.size(), 1u);

  // The same field with its full region list is the contrast: without it, a generator that gave
  // every cell one colour would pass.
  const auto full = Gen::Generate(Defaults(), 2, 1);
  std::set<std::tuple<float, float, float>> all;
  for (std::size_t k = 0; k < full.Flash.size(); ++k)
    if (full.RockOf[k] >= 0) all.insert({full.Flash[k].r, full.Flash[k].g, full.Flash[k].b});
  EXPECT_EQ(all.size(), 4u);  // surface, rim, floor and the ridge
}

TEST(AsteroidFieldGenerator, FieldsBeyondTheListUseTheDeepTemplate) {
  // Field numbers start at 1, so 0 has no entry in the list and must still give a usable field.
  const auto zero = Gen::Generate(Defaults(), 0, 1);
  EXPECT_GT(zero.TotalHp, 0);
  EXPECT_EQ(zero.Rocks.size(), 6u);  // 10000 cells
}

TEST(AsteroidFieldGenerator, IconOfTheMainRock) {
  const auto px = Gen::IconPixels(Defaults(), 1, 32);
  ASSERT_EQ(px.size(), 32u * 32u * 4u);
  // Four bytes per pixel, with alpha last. The centre pixel is number 528, so its alpha is byte
  // 2115, and byte 3 is the alpha of the first corner.
  EXPECT_EQ(px[(16 + 16 * 32) * 4 + 3], 255);  // the centre is rock
  EXPECT_EQ(px[3], 0);                         // a corner is empty
  EXPECT_EQ(Gen::IconPixels(Defaults(), 1, 32), px);
}

}  // namespace
}  // namespace orv::events

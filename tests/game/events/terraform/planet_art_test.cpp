// The planet-art file: the disc, the reader against truncated and absurd files, write-then-read,
// and the run-time read that refuses a bad file once.
#include "game/events/terraform/planet_art.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/log.h"
#include "game/events/terraform/planet_art_files.h"
#include "tests/support/temp_dir.h"

namespace orv::terraform {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds the smallest file the reader can judge: four magic bytes and a planet count, eight bytes
// in all, with no planet behind them.
Bytes Header(std::int32_t count) {
  Bytes b = {'T', 'F', 'A', '1'};
  // The count is written low byte first. It goes through an unsigned type so that the shifts are
  // well defined for negative counts too: -5 becomes FB FF FF FF, and 3 becomes 03 00 00 00.
  for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(count) >> (8 * k)));
  return b;
}

// A planet whose cells carry their own position, so a read that slips a byte shows.
PlanetArtPlanet Numbered(int radius, int stations) {
  PlanetArtPlanet p = PlanetArtPlanet::Blank(radius, stations);
  for (int c = 0; c < p.Cells(); ++c) {
    const auto i = static_cast<std::size_t>(c);
    // The patterns have different periods, so a shifted or swapped field does not match by chance.
    // Narrowing is intended: cell 1772 gives 1772 * 37 + 1 = 65565, which is kept as 29. Both
    // colours have alpha 255 because a record stores three bytes a colour; another alpha could not
    // survive a round trip.
    p.station[i] = static_cast<std::uint8_t>(c % 7);
    p.order[i] = static_cast<std::uint16_t>(c * 37 + 1);
    p.alive[i] = Color32(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8), 200, 255);
    p.dead[i] = Color32(9, static_cast<std::uint8_t>(c * 3), static_cast<std::uint8_t>(255 - c % 256), 255);
  }
  return p;
}

Bytes Write(const std::vector<PlanetArtPlanet>& planets) {
  // The check has to be an EXPECT, since gtest's fatal ASSERT cannot be used in a function that
  // returns a value. A refused write therefore fails the test and goes on with empty bytes instead
  // of reading an empty optional.
  auto bytes = WritePlanetArt(planets);
  EXPECT_TRUE(bytes.has_value());
  return bytes.value_or(Bytes{});
}

// The lookup is compared although the file does not hold it: a record is radius, station count and
// cells, so the reader has to rebuild the lookup from the radius.
void ExpectSame(const PlanetArtPlanet& a, const PlanetArtPlanet& b) {
  EXPECT_EQ(a.radius, b.radius);
  EXPECT_EQ(a.stations, b.stations);
  EXPECT_EQ(a.station, b.station);
  EXPECT_EQ(a.order, b.order);
  EXPECT_EQ(a.alive, b.alive);
  EXPECT_EQ(a.dead, b.dead);
  EXPECT_EQ(a.lookup, b.lookup);
}

TEST(PlanetArtDisc, CellsByRadius) {
  const struct {
    int radius, cells;
  } cases[] = {{0, 1}, {1, 9}, {2, 21}, {3, 37}, {4, 69}, {5, 97}, {10, 349}, {20, 1313}, {40, 5169}, {62, 12281}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.radius);
    EXPECT_EQ(PlanetDiscCells(c.radius), c.cells);
    const PlanetArtPlanet p = PlanetArtPlanet::Blank(c.radius, 1);
    EXPECT_EQ(p.Cells(), c.cells);
    EXPECT_EQ(p.Side(), 2 * c.radius + 1);
    // A planet record is its two header bytes and nine a cell.
    EXPECT_EQ(Write({p}).size(), kPlanetArtHeaderBytes + 2 + 9 * static_cast<std::size_t>(c.cells));
  }
}

TEST(PlanetArtDisc, LookupMatchesTheDiscTest) {
  for (int radius : {0, 1, 2, 3, 7, 20, 33, 56, 62, 63, 127, 200, 255}) {
    SCOPED_TRACE(radius);
    const PlanetArtPlanet p = PlanetArtPlanet::Blank(radius, 1);
    // Counts the disc cells met so far, which is the index the next one must have. The walk has to
    // go row by row with the column innermost, as that is the order in which cells are numbered.
    // Gtest evaluates the operand once, so the increment inside the assertion is sound.
    int next = 0;
    for (int j = 0; j < p.Side(); ++j)
      for (int i = 0; i < p.Side(); ++i) ASSERT_EQ(p.At(j, i), InPlanetDisc(radius, j, i) ? next++ : -1) << j << "," << i;
    EXPECT_EQ(next, PlanetDiscCells(radius));
  }
  // A radius is stored in one byte, so 0 to 255 is the whole range, and a radius on either side of
  // it has no cells.
  EXPECT_EQ(PlanetDiscCells(-1), 0);
  EXPECT_EQ(PlanetDiscCells(256), 0);
}

TEST(PlanetArtDisc, LookupNumbersDiscCellsRowByRow) {
  // Radius 2 leaves out the corners and the cells beside them on the top and bottom rows.
  const PlanetArtPlanet p = PlanetArtPlanet::Blank(2, 1);
  // Four of the 25 entries are -1, so the numbers run from 0 to 20 and agree with the 21 cells
  // counted for radius 2. The empty trailing comments keep the formatter from joining the rows.
  const std::vector<std::int32_t> expected = {-1, 0,  1,  2,  -1,  //
                                              3,  4,  5,  6,  7,   //
                                              8,  9,  10, 11, 12,  //
                                              13, 14, 15, 16, 17,  //
                                              -1, 18, 19, 20, -1};
  EXPECT_EQ(p.lookup, expected);
  EXPECT_EQ(p.At(0, 0), -1);
  EXPECT_EQ(p.At(2, 2), 10);
  // Row and column are each bounded on their own. Row 2, column 5 would be flat index 2 * 5 + 5 =
  // 15, which is a real entry holding 13, the first cell of the next row; a check on the flat
  // index alone would return it.
  EXPECT_EQ(p.At(-1, 2), -1);
  EXPECT_EQ(p.At(2, 5), -1);
}

TEST(PlanetArtRead, ZeroRadiusRecordIsElevenBytes) {
  // Radius 0 still has one cell, so the record is two header bytes and nine cell bytes. Station
  // 255 and order 65535 are the largest values their fields can hold.
  PlanetArtPlanet p = PlanetArtPlanet::Blank(0, 3);
  p.station[0] = 255;
  p.order[0] = 65535;
  p.alive[0] = Color32(1, 2, 3, 255);
  p.dead[0] = Color32(4, 5, 6, 255);
  const Bytes bytes = Write({p});
  ASSERT_EQ(bytes.size(), 8u + 11u);
  // Skips the magic and the count, leaving the record alone. The alpha values do not appear in it.
  const Bytes record(bytes.begin() + 8, bytes.end());
  EXPECT_EQ(record, (Bytes{0, 3, 255, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6}));
  // Station and order are taken as stored, whatever the station count says.
  const PlanetArtRead r = ReadPlanetArt(bytes);
  ASSERT_EQ(r.status, PlanetArtStatus::Ok);
  ASSERT_EQ(r.planets.size(), 1u);
  EXPECT_EQ(r.planets[0].station[0], 255);
  EXPECT_EQ(r.planets[0].order[0], 65535);
  EXPECT_EQ(r.consumed, bytes.size());
}

TEST(PlanetArtRead, RoundTrips) {
  // The sets cover the edges of both header bytes: radius 0 and 255, station count 0 and 255.
  // Planets of different sizes in one file show that each record starts where the one before it
  // ended.
  const std::vector<std::vector<PlanetArtPlanet>> files = {
      {Numbered(0, 1)},
      {Numbered(2, 4), Numbered(5, 7), Numbered(0, 0)},
      {Numbered(62, 10), Numbered(1, 255)},
      {Numbered(255, 3)},
  };
  for (const auto& planets : files) {
    SCOPED_TRACE(planets.size());
    Bytes bytes = Write(planets);
    bytes.push_back(0xAB);  // trailing bytes are not the reader's
    const PlanetArtRead r = ReadPlanetArt(bytes);
    ASSERT_EQ(r.status, PlanetArtStatus::Ok);
    // Fatal, because the loop below indexes both lists by the same number.
    ASSERT_EQ(r.planets.size(), planets.size());
    for (std::size_t k = 0; k < planets.size(); ++k) ExpectSame(r.planets[k], planets[k]);
    // The consumed count stops before the extra byte, so a caller can tell where the art ends.
    EXPECT_EQ(r.consumed, bytes.size() - 1);
  }
}

TEST(PlanetArtRead, RefusesTruncatedAndAbsurdFiles) {
  // The file is 534 bytes long: the first planet ends at byte 199 and the second at 534. The cuts
  // below are placed against these offsets.
  const Bytes good = Write({Numbered(2, 4), Numbered(3, 5)});  // 8 + (2 + 189) + (2 + 333) bytes
  // Copies the first n bytes; n must not exceed the size of the good file.
  auto cut = [&](std::size_t n) { return Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)); };
  Bytes one_more = good;
  // Byte 4 is the low byte of the count, which was 2.
  one_more[4] = 3;  // announces a third planet that is not there
  Bytes wrong_magic = good;
  wrong_magic[3] = '2';
  // The expected status also fixes the order of the checks. The magic comes first, then the count,
  // then the bytes. A count one past the bound is TooManyPlanets even though no planet follows,
  // while the bound itself is allowed and fails only as Truncated. The count is read as signed, so
  // 0x80000000 is the lowest negative number and means no planets, not too many.
  const struct {
    const char* name;
    Bytes bytes;
    PlanetArtStatus status;
  } cases[] = {
      {"empty", {}, PlanetArtStatus::NotTfa1},
      {"three bytes of magic", {'T', 'F', 'A'}, PlanetArtStatus::NotTfa1},
      {"wrong magic", wrong_magic, PlanetArtStatus::NotTfa1},
      {"lower-case magic", {'t', 'f', 'a', '1', 1, 0, 0, 0}, PlanetArtStatus::NotTfa1},
      {"count cut short", cut(6), PlanetArtStatus::Truncated},
      {"count and nothing else", cut(8), PlanetArtStatus::Truncated},
      {"inside the first radius", cut(9), PlanetArtStatus::Truncated},
      {"inside the first planet's cells", cut(8 + 2 + 100), PlanetArtStatus::Truncated},
      {"one byte short of the first planet", cut(8 + 191 - 1), PlanetArtStatus::Truncated},
      {"between the planets", cut(8 + 191), PlanetArtStatus::Truncated},
      {"one byte short of the last cell", cut(good.size() - 1), PlanetArtStatus::Truncated},
      {"a planet more than the bytes", one_more, PlanetArtStatus::Truncated},
      {"the largest count", Header(0x7FFFFFFF), PlanetArtStatus::TooManyPlanets},
      {"one past the planet bound", Header(kPlanetArtMaxPlanets + 1), PlanetArtStatus::TooManyPlanets},
      {"the planet bound in eight bytes", Header(kPlanetArtMaxPlanets), PlanetArtStatus::Truncated},
      {"count 0", Header(0), PlanetArtStatus::NoPlanets},
      {"negative count", Header(-5), PlanetArtStatus::NoPlanets},
      {"the smallest count", Header(std::int32_t(0x80000000)), PlanetArtStatus::NoPlanets},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PlanetArtRead r = ReadPlanetArt(c.bytes);
    EXPECT_EQ(r.status, c.status);
    // This matters most for the cut at 199 bytes, where the first planet is complete and could
    // have been returned.
    EXPECT_TRUE(r.planets.empty());  // never a partial art
    // NoPlanets is the one status in the table that is not a refusal, and it comes without a
    // problem text. The others must explain themselves.
    EXPECT_EQ(r.Refused(), c.status != PlanetArtStatus::NoPlanets);
    EXPECT_EQ(r.problem.empty(), !r.Refused());
  }
}

TEST(PlanetArtWrite, RefusesWhatTheFormatCannotHold) {
  PlanetArtPlanet short_cells = Numbered(3, 2);
  // Only the order list loses an entry, 36 instead of 37, so the writer has to compare that list's
  // length with the disc. The bad planet stands second in its case, so a valid first planet must
  // not lead to a partial file.
  short_cells.order.pop_back();
  PlanetArtPlanet big_radius = Numbered(1, 2);
  // Only the field changes; the cell lists keep the nine entries of radius 1. In one byte 256
  // would become 0, so a writer that merely narrowed it would store a different planet.
  big_radius.radius = 256;
  PlanetArtPlanet many_stations = Numbered(1, 2);
  many_stations.stations = 256;
  const struct {
    const char* name;
    std::vector<PlanetArtPlanet> planets;
  } cases[] = {
      {"cells short of the disc", {Numbered(1, 1), short_cells}},
      {"radius beyond a byte", {big_radius}},
      {"stations beyond a byte", {many_stations}},
      {"more planets than a file holds", std::vector<PlanetArtPlanet>(kPlanetArtMaxPlanets + 1, Numbered(0, 1))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string problem;
    EXPECT_FALSE(WritePlanetArt(c.planets, &problem).has_value());
    // The second argument receives the reason, and a refusal must fill it in.
    EXPECT_FALSE(problem.empty());
  }
}

TEST(PlanetArt, PlanetsByNumber) {
  // Numbers start at 1, so number 1 is the first planet in the list. In the table below, radius -1
  // marks a number that has no planet and must give null.
  const PlanetArt art({Numbered(1, 1), Numbered(2, 2), Numbered(3, 3)});
  const struct {
    int number, radius;
  } cases[] = {{1, 1}, {2, 2}, {3, 3}, {0, -1}, {-3, -1}, {4, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    const PlanetArtPlanet* p = art.Get(c.number);
    if (c.radius < 0) {
      EXPECT_EQ(p, nullptr);
    } else {
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->radius, c.radius);
    }
  }
  EXPECT_EQ(PlanetArt().Get(1), nullptr);
}

// PlanetArtFiles remembers its file in static state that outlives a test, so it is forgotten both
// before and after. The log sink collects the lines each test counts.
class PlanetArtFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlanetArtFiles::Forget();
    log::SetSink([this](log::Level, const std::string& line) { lines.push_back(line); });
  }
  void TearDown() override {
    // The sink holds a pointer to this fixture, so it has to be removed before the fixture is
    // destroyed.
    log::SetSink(nullptr);
    PlanetArtFiles::Forget();
  }
  std::string Put(const std::string& name, const Bytes& bytes) {
    const std::string path = dir.File(name);
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before the path is returned. Opening it also empties an existing file, which the tests
    // use to replace one under the same path.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  test::TempDir dir;
  std::vector<std::string> lines;
};

TEST_F(PlanetArtFilesTest, BadFilesAreRefusedOnceAndKept) {
  Bytes truncated = Write({Numbered(4, 2)});
  // The whole file is 8 + 2 + 9 * 69 = 631 bytes. Dropping five leaves the header and count intact
  // and breaks off inside the last cell.
  truncated.resize(truncated.size() - 5);
  const struct {
    const char* name;
    Bytes bytes;
    bool exists;
  } cases[] = {
      {"truncated", truncated, true},
      {"not the format", {'P', 'K', 3, 4, 0, 0, 0, 0}, true},
      {"absurd count", Header(2000000000), true},
      {"missing", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, the remembered file and the log lines of one case would carry over into the
    // next.
    PlanetArtFiles::Forget();
    lines.clear();
    const std::string path = c.exists ? Put(c.name, c.bytes) : dir.File("absent.tfa");
    const auto first = PlanetArtFiles::For(path);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->refused);
    EXPECT_EQ(first->art.Count(), 0);
    ASSERT_EQ(lines.size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. The size assertion above has to stop the test first if there is no line to index.
    EXPECT_EQ(lines[0].rfind("[TerraformEvent] Planet art: ", 0), 0u) << lines[0];
    // Mended on disk or not, the refusal stands: no second read, no second line.
    if (c.exists) Put(c.name, Write({Numbered(1, 1)}));
    // Equality with the first result shows that the same kept object comes back. A fresh read
    // would now find a valid file with one planet.
    for (int again = 0; again < 3; ++again) EXPECT_EQ(PlanetArtFiles::For(path), first);
    EXPECT_EQ(lines.size(), 1u);
  }
}

TEST_F(PlanetArtFilesTest, GoodFilesAreReadOncePerPath) {
  const std::string a = Put("a.tfa", Write({Numbered(2, 4), Numbered(3, 5)}));
  const std::string b = Put("b.tfa", Write({Numbered(1, 1)}));
  const std::string empty = Put("empty.tfa", Header(0));
  const auto first = PlanetArtFiles::For(a);
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->refused);
  EXPECT_EQ(first->art.Count(), 2);
  EXPECT_EQ(PlanetArtFiles::For(a), first);
  // Another file is read and the first forgotten.
  const auto second = PlanetArtFiles::For(b);
  EXPECT_EQ(second->art.Count(), 1);
  // Only one path is remembered at a time. Asking for b dropped a, so a is read again into a new
  // object, although its bytes are unchanged.
  EXPECT_NE(PlanetArtFiles::For(a), first);
  // No planets is an answer, not a fault: kept without a line.
  const auto none = PlanetArtFiles::For(empty);
  EXPECT_FALSE(none->refused);
  EXPECT_EQ(none->art.Count(), 0);
  EXPECT_EQ(none->art.Get(1), nullptr);
  EXPECT_TRUE(lines.empty());
  // An empty path means no art is configured. That gives null, unlike a failed read, which gives
  // an object marked as refused.
  EXPECT_EQ(PlanetArtFiles::For(""), nullptr);
}

TEST_F(PlanetArtFilesTest, OversizedFileIsRefusedUnread) {
  const std::string path = dir.File("huge.tfa");
  {
    std::ofstream out(path, std::ios::binary);
    // Seeking to the limit and writing one byte makes the file exactly one byte too long without
    // producing its contents here. The inner scope closes the stream, so the size is final before
    // the file is asked for.
    out.seekp(static_cast<std::streamoff>(kPlanetArtMaxFileBytes));
    out.put('\0');
  }
  const auto file = PlanetArtFiles::For(path);
  EXPECT_TRUE(file->refused);
  // Refused and missing are separate answers: the file is there, it is only too large.
  EXPECT_FALSE(file->missing);
  EXPECT_EQ(lines.size(), 1u);
}

TEST_F(PlanetArtFilesTest, AFolderIsRefusedAsAFolder) {
  std::string problem;
  // Load reads directly and hands the reason to the caller, whereas For remembers the result and
  // logs the refusal.
  const PlanetArtFile file = PlanetArtFiles::Load(dir.path(), &problem);
  EXPECT_TRUE(file.refused);
  EXPECT_FALSE(file.missing);
  EXPECT_NE(problem.find("is a folder"), std::string::npos) << problem;
}

// The configuration names its art inside the asset folder; what it names is outside input, so
// nothing leads out of that folder. The shipped art's place falls back to the build tree's file
// only while the asset folder lacks it (a build run from its checkout).
TEST_F(PlanetArtFilesTest, TheConfiguredArtResolvesUnderTheAssetFolder) {
  // Both folders have the same layout, but only the installed one gets an art file. The checkout
  // thus stands for an asset folder that lacks the shipped art.
  const std::string installed = dir.File("installed"), checkout = dir.File("checkout");
  std::filesystem::create_directories(installed + "/events/terraform");
  std::filesystem::create_directories(checkout + "/events/terraform");
  Put("installed/events/terraform/planets.tfa", Write({Numbered(1, 1)}));
  const std::string shipped = std::string("/") + kShippedPlanetArt;
  const std::string built = PlanetArtFiles::BuildTreePath();
  ASSERT_FALSE(built.empty());
  // The operator's own file is never created, yet its path is returned unchanged: the fallback to
  // the build tree belongs to the shipped name. The step out climbs two levels from "events",
  // which ends above the asset folder. Refused names give the shipped art and one warning.
  const struct {
    const char* name;
    std::string configured, assets, path;
    bool warned;
  } cases[] = {
      {"none named, installed", "", installed, installed + shipped, false},
      {"the shipped name, installed", kShippedPlanetArt, installed, installed + shipped, false},
      {"none named, from the checkout", "", checkout, built, false},
      {"an operator's own file", "events/terraform/own.tfa", installed, installed + "/events/terraform/own.tfa", false},
      {"an absolute path", "/etc/passwd", installed, installed + shipped, true},
      {"a step out", "events/../../secret.tfa", installed, installed + shipped, true},
      {"a backslash", "events\\..\\x.tfa", installed, installed + shipped, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    lines.clear();
    // ResolveNow works out each answer afresh, so a warning is expected for every bad name in the
    // table. Resolve, used further down, keeps its answer.
    EXPECT_EQ(PlanetArtFiles::ResolveNow(c.configured, c.assets), c.path);
    EXPECT_EQ(lines.size(), c.warned ? 1u : 0u);
  }
  // Asked again with the same question, the kept answer and no second line.
  lines.clear();
  const std::string first = PlanetArtFiles::Resolve("/etc/passwd", installed);
  EXPECT_EQ(PlanetArtFiles::Resolve("/etc/passwd", installed), first);
  EXPECT_LE(lines.size(), 1u);
}

// Prepared on a worker, then taken.
bool PreparedWithin(const std::string& path, std::chrono::seconds limit = std::chrono::seconds(20)) {
  // The steady clock is not moved by changes to the system time. The limit turns a read that never
  // finishes into a failed test instead of a hang.
  const auto until = std::chrono::steady_clock::now() + limit;
  // The first call starts the read and later calls ask whether it is done, so the same call serves
  // both purposes. The deadline is looked at only after a "not yet", so a finished read is still
  // accepted past it.
  while (!PlanetArtFiles::Prepare(path))
    if (std::chrono::steady_clock::now() > until) return false;
    else std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

// The shipped art read on a worker gives the planets a read on the spot gives, whether the frame
// that needs it comes after the read finished or while it may still run; once taken it is kept
// (mended on disk or not) and never read again.
TEST_F(PlanetArtFilesTest, APreparedFileGivesThePlanetsOfADirectRead) {
  const std::string shipped = PlanetArtFiles::BuildTreePath();
  ASSERT_FALSE(shipped.empty());
  // The reference result comes from Load, which does not go through the prepared read under test.
  const PlanetArtFile direct = PlanetArtFiles::Load(shipped);
  ASSERT_FALSE(direct.refused);
  ASSERT_GT(direct.art.Count(), 0);
  for (const bool wait : {true, false}) {
    SCOPED_TRACE(wait ? "taken after the read" : "taken at once");
    PlanetArtFiles::Forget();
    // Works on a copy in the temporary folder, because the path is overwritten further down and
    // the build tree's file must stay as it is. The lambda is called on the spot to supply the
    // bytes.
    const std::string path = Put("shipped.tfa", [&] {
      std::ifstream in(shipped, std::ios::binary);
      return Bytes(std::istreambuf_iterator<char>(in), {});
    }());
    EXPECT_FALSE(PlanetArtFiles::Prepare(path)) << "megabytes are not read in the asking";
    if (wait) {
      ASSERT_TRUE(PreparedWithin(path));
    }
    // In the second pass the worker may still be reading. For must then still return the complete
    // art, not null or an empty result.
    const auto file = PlanetArtFiles::For(path);
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(file->refused);
    ASSERT_EQ(file->art.Count(), direct.art.Count());
    for (int n = 1; n <= direct.art.Count(); ++n) ExpectSame(*file->art.Get(n), *direct.art.Get(n));
    Put("shipped.tfa", Write({Numbered(1, 1)}));
    // Prepare answers true at once because the taken file is remembered; after the overwrite, a
    // new read would give a single planet.
    EXPECT_TRUE(PlanetArtFiles::Prepare(path));
    EXPECT_EQ(PlanetArtFiles::For(path), file);
  }
  EXPECT_TRUE(lines.empty());
  EXPECT_TRUE(PlanetArtFiles::Prepare("")) << "no art configured: nothing to wait for";
}

// A bad file read on a worker is refused as a read on the spot refuses it: kept, one line, told
// on the thread that takes it.
TEST_F(PlanetArtFilesTest, APreparedBadFileIsRefusedOnceAndKept) {
  Bytes truncated = Write({Numbered(4, 2)});
  truncated.resize(truncated.size() - 5);
  const struct {
    const char* name;
    Bytes bytes;
    bool exists, missing;
  } cases[] = {
      {"truncated", truncated, true, false},
      {"not the format", {'P', 'K', 3, 4, 0, 0, 0, 0}, true, false},
      {"missing", {}, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlanetArtFiles::Forget();
    lines.clear();
    const std::string path = c.exists ? Put(c.name, c.bytes) : dir.File("absent.tfa");
    // True from Prepare means the read has ended, not that it succeeded: a missing file gets there
    // as well.
    ASSERT_TRUE(PreparedWithin(path));
    EXPECT_TRUE(lines.empty()) << "the refusal is told where the file is taken";
    const auto file = PlanetArtFiles::For(path);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->refused);
    // Tells an absent file from one that is present but unreadable; both count as refused.
    EXPECT_EQ(file->missing, c.missing);
    EXPECT_EQ(file->art.Count(), 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("[TerraformEvent] Planet art: ", 0), 0u) << lines[0];
    if (c.exists) Put(c.name, Write({Numbered(1, 1)}));
    EXPECT_EQ(PlanetArtFiles::For(path), file);
    EXPECT_EQ(lines.size(), 1u);
  }
}

// A read given up (the remembered file forgotten, or another path prepared) is not taken: the next
// request reads the file as it is then.
TEST_F(PlanetArtFilesTest, AReadGivenUpIsNotTaken) {
  const std::string a = Put("a.tfa", Write({Numbered(2, 4)}));
  const std::string b = Put("b.tfa", Write({Numbered(3, 5)}));
  ASSERT_TRUE(PreparedWithin(a));
  PlanetArtFiles::Forget();
  // The new contents hold two planets where the prepared read saw one, so the count shows which
  // version was taken.
  Put("a.tfa", Write({Numbered(5, 1), Numbered(6, 1)}));
  EXPECT_EQ(PlanetArtFiles::For(a)->art.Count(), 2);
  PlanetArtFiles::Forget();
  ASSERT_TRUE(PreparedWithin(b));
  // False shows that a new read of a was started, which gives up the finished one of b. Fatal,
  // since the rest of the test depends on that switch.
  ASSERT_FALSE(PlanetArtFiles::Prepare(a));
  const auto file = PlanetArtFiles::For(b);
  ASSERT_EQ(file->art.Count(), 1);
  // Radius 3 belongs to b alone; a holds radii 5 and 6. The pending read of a must not be handed
  // out for b's path.
  EXPECT_EQ(file->art.Get(1)->radius, 3);
}

TEST(PlanetArtShipped, TheBuiltFileReads) {
  std::string problem;
  const PlanetArtFile file = PlanetArtFiles::Load(PlanetArtFiles::BuildTreePath(), &problem);
  ASSERT_FALSE(file.refused) << problem;
  ASSERT_GT(file.art.Count(), 0);
  // Checks the contents rather than just the format, which would also accept a planet with no
  // stations.
  for (const auto& p : file.art.Planets()) {
    EXPECT_GT(p.stations, 0);
    for (const Color32 c : p.alive) EXPECT_EQ(c.a, 255);
  }
}

}  // namespace
}  // namespace orv::terraform

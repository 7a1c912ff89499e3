// The cache evictor's size comes from the kernel's cache description, not a guest's CPUID figure.
#include "bench/shell/cache_size.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace orv::bench {
namespace {

// The parser takes digits, one optional K, M or G in powers of 1024, and a trailing newline:
// "32768K\n" is 32768 x 1024 = 33554432 bytes. Text of another shape gives 0, and so does a number
// too large to hold, so 0 stands for an unreadable size.
TEST(CacheSize, SysfsSizesReadWithTheirUnits) {
  struct Case {
    const char* text;
    std::size_t bytes;
  };
  const Case cases[] = {
      {"32768K\n", std::size_t{32} << 20}, {"1M", std::size_t{1} << 20}, {"512", 512},
      {"1G", std::size_t{1} << 30},        {"", 0},                      {"K", 0},
      {"12KB", 0},                         {"-4K", 0},                   {"99999999999999999999999K", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseCacheSize(c.text), c.bytes) << '"' << c.text << '"';
}

class CacheDir : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep runs and tests that go on at the same time out of
    // each other's directory.
    dir_ = std::filesystem::temp_directory_path() /
           ("orv-cache-size-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Lays out one cache the way the kernel does: a directory indexN with one short file per
  // property, each ending in a newline.
  void Index(int n, const char* level, const char* type, const char* size) {
    const auto d = dir_ / ("index" + std::to_string(n));
    std::filesystem::create_directories(d);
    std::ofstream(d / "level") << level << '\n';
    std::ofstream(d / "type") << type << '\n';
    std::ofstream(d / "size") << size << '\n';
  }
  std::filesystem::path dir_;
};

TEST_F(CacheDir, TheHighestDataOrUnifiedLevelIsTheLastLevel) {
  // This machine's layout: the guest's L3 is 32 MiB while CPUID reports 384 MB.
  Index(0, "1", "Data", "48K");
  Index(1, "1", "Instruction", "32K");
  Index(2, "2", "Unified", "1024K");
  Index(3, "3", "Unified", "32768K");
  EXPECT_EQ(LastLevelCacheBytes(dir_.string()), std::size_t{32} << 20);
}

TEST_F(CacheDir, AnInstructionCacheOrAnUnreadableSizeIsPassedOver) {
  Index(0, "1", "Data", "48K");
  Index(1, "2", "Unified", "2M");
  // Level 3 has no usable size and level 4 holds instructions, so the answer falls back to level 2
  // and its 2 MiB.
  Index(2, "3", "Unified", "lots");
  Index(3, "4", "Instruction", "64M");
  EXPECT_EQ(LastLevelCacheBytes(dir_.string()), std::size_t{2} << 20);
}

TEST_F(CacheDir, AFigureNoCacheHasIsCapped) {
  Index(0, "3", "Unified", "4096M");
  EXPECT_EQ(LastLevelCacheBytes(dir_.string()), kMaxCacheBytes);
}

TEST_F(CacheDir, WithoutTheDescriptionTheSystemsFigureStillIsCapped) {
  // The fallback figure depends on the machine running the test, so just its upper bound can be
  // checked.
  const std::size_t bytes = LastLevelCacheBytes((dir_ / "absent").string());
  EXPECT_LE(bytes, kMaxCacheBytes);
}

}  // namespace
}  // namespace orv::bench

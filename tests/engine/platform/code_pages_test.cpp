#include "engine/platform/code_pages.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace orv::platform {
namespace {

// One mapping's block of smaps text.
std::string Block(const std::string& header, int rss_kb, int anon_kb, int swap_kb = 0) {
  return header + "\nSize:               64 kB\nRss:                " + std::to_string(rss_kb) +
         " kB\nPss:                 4 kB\nAnonymous:          " + std::to_string(anon_kb) +
         " kB\nSwap:               " + std::to_string(swap_kb) + " kB\nVmFlags: rd ex mr mw me\n";
}

TEST(CodePages, OnlyClean_ReadOnly_PrivateFileMappingsAreReleasable) {
  struct Case {
    const char* what;
    std::string block;
    bool releasable;
  };
  const Case cases[] = {
      {"code", Block("7f0000000000-7f0000010000 r-xp 00000000 fe:00 1234   /usr/lib/libfoo.so", 64, 0), true},
      {"constants", Block("7f0000010000-7f0000020000 r--p 00010000 fe:00 1234   /usr/lib/libfoo.so", 8, 0), true},
      {"a path with spaces", Block("7f0000020000-7f0000030000 r--p 0 fe:00 77   /opt/my game/font.ttf", 4, 0), true},
      {"relocated constants (copied on write)",
       Block("7f0000030000-7f0000040000 r--p 00020000 fe:00 1234   /usr/lib/libfoo.so", 8, 4), false},
      {"a copied page swapped out", Block("7f0000040000-7f0000050000 r-xp 0 fe:00 1234   /usr/lib/libfoo.so", 0, 0, 4),
       false},
      {"writable data", Block("7f0000050000-7f0000060000 rw-p 00030000 fe:00 1234   /usr/lib/libfoo.so", 8, 0), false},
      {"shared file", Block("7f0000060000-7f0000070000 r--s 00000000 fe:00 99   /data/prefs.db-shm", 8, 0), false},
      {"anonymous", Block("7f0000070000-7f0000080000 r--p 00000000 00:00 0", 8, 0), false},
      {"vdso", Block("7ffd00000000-7ffd00002000 r-xp 00000000 00:00 0   [vdso]", 8, 0), false},
      {"guard", Block("7f0000080000-7f0000090000 ---p 00040000 fe:00 1234   /usr/lib/libfoo.so", 0, 0), false},
  };
  for (const Case& c : cases) {
    const auto got = ReleasableCodeMappings(c.block);
    EXPECT_EQ(got.size(), c.releasable ? 1u : 0u) << c.what;
  }
  // Several in one text keep their order, ranges, sizes and paths.
  const auto got = ReleasableCodeMappings(cases[0].block + cases[3].block + cases[2].block);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].begin, 0x7f0000000000u);
  EXPECT_EQ(got[0].end, 0x7f0000010000u);
  EXPECT_EQ(got[0].resident_bytes, 64u * 1024);
  EXPECT_EQ(got[0].path, "/usr/lib/libfoo.so");
  EXPECT_EQ(got[1].path, "/opt/my game/font.ttf");
}

TEST(CodePages, DamagedTextKeepsWhatParsedBeforeAndNeverGuesses) {
  const std::string good = Block("7f0000000000-7f0000010000 r-xp 00000000 fe:00 1234   /usr/lib/libfoo.so", 64, 0);
  struct Case {
    const char* what;
    std::string text;
    std::size_t expected;
  };
  const Case cases[] = {
      {"empty", "", 0},
      {"no anonymous count", "7f0000000000-7f0000010000 r-xp 0 fe:00 1 /usr/lib/a.so\nRss: 4 kB\nSwap: 0 kB\n", 0},
      {"bad range", good + Block("7f00zz-7f0000010000 r-xp 0 fe:00 1 /usr/lib/a.so", 4, 0), 1},
      {"end before begin", good + Block("7f0000020000-7f0000010000 r-xp 0 fe:00 1 /usr/lib/a.so", 4, 0), 1},
      {"a count that is no number", good + Block("7f0000020000-7f0000030000 r-xp 0 fe:00 1 /a", 4, 0) + "Rss: lots\n", 1},
      {"an anonymous count without a unit",
       "7f0000000000-7f0000010000 r-xp 0 fe:00 1 /usr/lib/a.so\nAnonymous: 0\nSwap: 0 kB\n", 0},
      {"fields before any mapping", "Rss: 4 kB\n" + good, 0},
      {"a count past the width", "7f0000000000-7f0000010000 r-xp 0 fe:00 1 /a\nRss: 99999999999999999999999 kB\n", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ReleasableCodeMappings(c.text).size(), c.expected) << c.what;
}

// The resident bytes and flags of this process's mapping that starts at `begin`.
struct MappingState {
  bool found = false;
  std::size_t rss_kb = 0;
  std::string flags;
};
MappingState StateOf(const void* begin) {
  std::ifstream in("/proc/self/smaps");
  std::string line;
  MappingState s;
  bool in_it = false;
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, "%lx-", reinterpret_cast<unsigned long>(begin));
  while (std::getline(in, line)) {
    if (line.rfind(prefix, 0) == 0) {
      in_it = s.found = true;
    } else if (in_it && line.rfind("Rss:", 0) == 0) {
      s.rss_kb = std::strtoul(line.c_str() + 4, nullptr, 10);
    } else if (in_it && line.rfind("VmFlags:", 0) == 0) {
      s.flags = line;
      break;
    }
  }
  return s;
}

class CodePagesLive : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/orv_code_pages_XXXXXX";
    fd_ = mkstemp(name);
    ASSERT_GE(fd_, 0);
    unlink(name);
    const std::string page(4096, 'a');
    for (std::size_t at = 0; at < kSize; at += page.size())
      ASSERT_EQ(write(fd_, page.data(), page.size()), static_cast<ssize_t>(page.size()));
  }
  void TearDown() override {
    for (void* m : maps_) munmap(m, kSize);
    if (fd_ >= 0) close(fd_);
  }
  char* Map(int prot) {
    void* m = mmap(nullptr, kSize, prot, MAP_PRIVATE, fd_, 0);
    if (m == MAP_FAILED) return nullptr;
    maps_.push_back(m);
    return static_cast<char*>(m);
  }
  static constexpr std::size_t kSize = 256 * 1024;
  int fd_ = -1;
  std::vector<void*> maps_;
};

TEST_F(CodePagesLive, CleanFilePagesLeaveAndComeBackWhileCopiedPagesStay) {
  // A read-only view of the file, read through: every page resident and identical to the file.
  char* clean = Map(PROT_READ);
  ASSERT_NE(clean, nullptr);
  for (std::size_t i = 0; i < kSize; i += 4096) ASSERT_EQ(static_cast<volatile char*>(clean)[i], 'a');
  ASSERT_GT(StateOf(clean).rss_kb, 0u);

  // A private view written to and made read-only again, as relocated constants are: its written
  // page exists nowhere else, so releasing it would lose the write.
  char* copied = Map(PROT_READ | PROT_WRITE);
  ASSERT_NE(copied, nullptr);
  copied[100] = 'z';
  ASSERT_EQ(mprotect(copied, kSize, PROT_READ), 0);

  const CodePagesReport report = ReleaseIdleCodePages();
  EXPECT_GT(report.mappings, 0u);

  const MappingState after = StateOf(clean);
  ASSERT_TRUE(after.found);
  EXPECT_EQ(after.rss_kb, 0u);
  EXPECT_NE(after.flags.find(" rr"), std::string::npos) << after.flags;  // no fault-around
  // Read again from the page cache.
  EXPECT_EQ(clean[0], 'a');
  EXPECT_EQ(clean[kSize - 1], 'a');
  EXPECT_GT(StateOf(clean).rss_kb, 0u);

  EXPECT_EQ(copied[100], 'z');
  EXPECT_EQ(copied[101], 'a');
  EXPECT_EQ(StateOf(copied).flags.find(" rr"), std::string::npos);
}

TEST_F(CodePagesLive, TheProcessRunsOnAfterItsOwnCodeIsReleased) {
  ReleaseIdleCodePages();
  // Code, constants and the library's tables come back from their files.
  std::ostringstream out;
  out << "pages " << 42 << ' ' << 1.5;
  EXPECT_EQ(out.str(), "pages 42 1.5");
  EXPECT_EQ(std::strlen("constant text"), 13u);
}

}  // namespace
}  // namespace orv::platform

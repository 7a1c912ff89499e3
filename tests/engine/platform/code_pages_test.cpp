#include "engine/platform/code_pages.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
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

TEST(CodePages, OnlyCleanReadOnlyPrivateFileMappingsAreReleasable) {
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
      {"a private huge page",
       Block("7f0000090000-7f00000a0000 r--p 00000000 00:10 55   /dev/hugepages/table", 0, 0) +
           "Private_Hugetlb:    2048 kB\n",
       false},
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
      {"a count that is no number",
       good + Block("7f0000020000-7f0000030000 r-xp 0 fe:00 1 /a", 4, 0) + "Rss: lots\n", 1},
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
  // The kernel pads addresses to eight digits at least (a non-PIE build maps low).
  std::snprintf(prefix, sizeof prefix, "%08lx-", reinterpret_cast<unsigned long>(begin));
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

// Three pages of this program's constants.
alignas(4096) const char kTable[3 * 4096] = {'a', 'b', 'c'};

TEST(CodePagesLive, CleanConstantPagesLeaveWhileACopiedPageStays) {
  // The middle page written through, as the loader does to relocated constants: its copy exists
  // nowhere else, so releasing it would lose the write. It becomes a mapping of its own.
  // An earlier release in this process left its advice on these pages; the copy would inherit it.
  ASSERT_EQ(madvise(const_cast<char*>(kTable), sizeof kTable, MADV_NORMAL), 0);
  char* copied = const_cast<char*>(kTable) + 4096;
  ASSERT_EQ(mprotect(copied, 4096, PROT_READ | PROT_WRITE), 0);
  copied[7] = 'z';
  ASSERT_EQ(mprotect(copied, 4096, PROT_READ), 0);
  const char* clean = kTable + 2 * 4096;
  ASSERT_EQ(static_cast<const volatile char*>(clean)[0], 0);
  ASSERT_GT(StateOf(clean).rss_kb, 0u);

  const CodePagesReport report = ReleaseIdleCodePages();
  EXPECT_GT(report.mappings, 0u);

  const MappingState after = StateOf(clean);
  ASSERT_TRUE(after.found);
  EXPECT_NE(after.flags.find(" rr"), std::string::npos) << after.flags;  // no fault-around
  EXPECT_EQ(StateOf(copied).flags.find(" rr"), std::string::npos) << StateOf(copied).flags;
  EXPECT_EQ(static_cast<const volatile char*>(copied)[7], 'z');
  EXPECT_EQ(static_cast<const volatile char*>(kTable)[1], 'b');
  EXPECT_EQ(static_cast<const volatile char*>(clean)[0], 0);
}

// The process's own maps come back with what the parser reads and without the rest, which would
// make the text several times larger at the moment the process is largest.
TEST(CodePagesLive, OwnMapsKeepOnlyTheFieldsParsed) {
  constexpr std::size_t kPages = 4;
  void* m = mmap(nullptr, kPages * 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(m, MAP_FAILED);
  std::memset(m, 1, kPages * 4096);
  const std::string text = ReadSelfSmaps();
  std::ifstream in("/proc/self/smaps");
  const std::string full((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_LT(text.size() * 2, full.size());
  EXPECT_EQ(text.find("\nPss:"), std::string::npos);
  EXPECT_EQ(text.find("\nSize:"), std::string::npos);
  const auto begin = reinterpret_cast<std::uintptr_t>(m);
  bool found = false;
  for (const SmapsMapping& s : ParseSmaps(text)) {
    if (s.begin > begin || s.end <= begin) continue;
    found = true;
    EXPECT_GE(s.rss_bytes, kPages * 4096);
    EXPECT_GE(s.anonymous_bytes, kPages * 4096);
    EXPECT_TRUE(s.has_anonymous && s.has_swap);
    EXPECT_TRUE(s.HasVmFlag("wr")) << s.vm_flags;
  }
  EXPECT_TRUE(found);
  munmap(m, kPages * 4096);
}

TEST(CodePagesLive, FileMappingsOutsideTheLoadedObjectsStay) {
  // A font or a database mapped by its owner may be unmapped on another thread at any time.
  char name[] = "/tmp/orv_code_pages_XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  unlink(name);
  const std::string page(4096, 'a');
  ASSERT_EQ(write(fd, page.data(), page.size()), static_cast<ssize_t>(page.size()));
  void* m = mmap(nullptr, page.size(), PROT_READ, MAP_PRIVATE, fd, 0);
  ASSERT_NE(m, MAP_FAILED);
  ASSERT_EQ(static_cast<const volatile char*>(m)[0], 'a');
  ReleaseIdleCodePages();
  const MappingState s = StateOf(m);
  EXPECT_EQ(s.rss_kb, 4u);
  EXPECT_EQ(s.flags.find(" rr"), std::string::npos) << s.flags;
  munmap(m, page.size());
  close(fd);
}

TEST(CodePagesLive, TheProcessRunsOnAfterItsOwnCodeIsReleased) {
  ReleaseIdleCodePages();
  // Code, constants and the library's tables come back from their files.
  std::ostringstream out;
  out << "pages " << 42 << ' ' << 1.5;
  EXPECT_EQ(out.str(), "pages 42 1.5");
  EXPECT_EQ(std::strlen("constant text"), 13u);
}

}  // namespace
}  // namespace orv::platform

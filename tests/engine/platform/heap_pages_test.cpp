/*
 * Tests finding the brk heap in smaps text, advising the kernel to back it with huge pages,
 * renewing that advice as the heap grows and faulting in memory ahead of its used top. The parsing
 * and pacing tests work on fixed inputs. The live tests act on the heap of the test process
 * itself, which they share, so each first brings the advice up to date, and they skip where the
 * kernel or allocator lacks what they need.
 */
#include "engine/platform/heap_pages.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/code_pages.h"

namespace orv::platform {
namespace {

// Builds one smaps entry in the kernel's layout. The header comes without its newline, and only
// the flags and the huge-page count vary besides it.
std::string Block(const std::string& header, const std::string& flags = "rd wr mr mw me ac",
                  const std::string& anon_huge = "0 kB") {
  return header + "\nSize:               64 kB\nRss:                 8 kB\nAnonymous:           8 kB\n" +
         "AnonHugePages:      " + anon_huge + "\nSwap:                0 kB\nVmFlags: " + flags + "\n";
}

const std::string kHeap = "55e414285000-55e4142a6000 rw-p 00000000 00:00 0      [heap]";
// Begins exactly where kHeap ends, so the two count as one run.
const std::string kGrown = "55e4142a6000-55e41a6a8000 rw-p 00000000 00:00 0      [heap]";

TEST(HeapPages, SmapsFieldsOfAMapping) {
  const auto got = ParseSmaps(Block(kHeap, "rd wr mr mw me ac hg ", "2048 kB") +
                              Block("7f0000000000-7f0000010000 r-xp 00000000 fe:00 1234   /usr/lib/libfoo.so"));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].begin, 0x55e414285000u);
  EXPECT_EQ(got[0].end, 0x55e4142a6000u);
  EXPECT_EQ(got[0].perms, "rw-p");
  // Backing is judged by the device and inode columns, not by the name: the heap has 00:00 and 0,
  // the library fe:00 and 1234.
  EXPECT_FALSE(got[0].file_backed);
  EXPECT_EQ(got[0].path, "[heap]");
  // The text gives kB and the field holds bytes, so 2048 kB becomes 2097152.
  EXPECT_EQ(got[0].anon_huge_bytes, 2048u * 1024);
  EXPECT_TRUE(got[0].HasVmFlag("hg"));
  EXPECT_FALSE(got[0].HasVmFlag("h"));  // whole flags only
  EXPECT_FALSE(got[1].HasVmFlag("hg"));
  EXPECT_TRUE(got[1].file_backed);
  EXPECT_TRUE(got[1].HasVmFlag("ac"));
}

// The span starts at the first heap mapping and extends only while the next one begins where the
// last ended. Reading stops at the first damaged entry and keeps what came before it: a bad count
// in the grown part leaves the span ending at 0x55e4142a6000, and damage ahead of the heap leaves
// it empty. A file-backed mapping named [heap] does not count.
TEST(HeapPages, TheHeapSpanIsTheRunOfHeapMappingsAndDamagedTextNeverWidensIt) {
  const std::string lib = Block("7f0000000000-7f0000010000 r-xp 00000000 fe:00 1234   /usr/lib/libfoo.so");
  struct Case {
    const char* what;
    std::string text;
    std::uintptr_t begin, end;
  };
  const Case cases[] = {
      {"one mapping", lib + Block(kHeap) + lib, 0x55e414285000u, 0x55e4142a6000u},
      {"grown as a second mapping", Block(kHeap, "rd wr hg") + Block(kGrown), 0x55e414285000u, 0x55e41a6a8000u},
      {"no heap", lib, 0, 0},
      {"empty", "", 0, 0},
      {"a file named like it", Block("55e414285000-55e4142a6000 rw-p 0 fe:00 9 [heap]"), 0, 0},
      {"a later heap mapping apart from the first",
       Block(kHeap) + Block("55e41a000000-55e41a6a8000 rw-p 00000000 00:00 0 [heap]"), 0x55e414285000u,
       0x55e4142a6000u},
      {"a damaged count in the grown part", Block(kHeap) + kGrown + "\nRss: lots\n", 0x55e414285000u,
       0x55e4142a6000u},
      {"a damaged range after the heap", Block(kHeap) + Block("55e4142a6000-zz rw-p 0 00:00 0 [heap]"),
       0x55e414285000u, 0x55e4142a6000u},
      {"a truncated header", "55e414285000-55e4142a6000 rw-p", 0, 0},
      {"damage before the heap", "garbage\n" + Block(kHeap), 0, 0},
      {"a huge-page count without a unit", kHeap + "\nAnonHugePages: 2048\n", 0, 0},
  };
  for (const Case& c : cases) {
    const HeapSpan s = FindHeapSpan(c.text);
    EXPECT_EQ(s.begin, c.begin) << c.what;
    EXPECT_EQ(s.end, c.end) << c.what;
  }
}

// The kernel puts the active mode in brackets, as in "always [madvise] never". If the file cannot
// be read the line stays empty, so neither mode is found and the caller skips.
std::string ThpMode() {
  std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string line;
  std::getline(in, line);
  return line;
}

// Every mapping of the heap carries the advice.
void ExpectHeapAdvised(const char* when) {
  // One snapshot serves both the span and the list of mappings; with two readings the heap could
  // grow in between and the two would disagree.
  const std::string text = ReadSelfSmaps();
  const HeapSpan span = FindHeapSpan(text);
  ASSERT_NE(span.begin, 0u) << when;
  std::size_t heap_mappings = 0;
  for (const SmapsMapping& m : ParseSmaps(text)) {
    if (m.begin < span.begin || m.end > span.end) continue;
    ++heap_mappings;
    // hg is the flag the kernel reports for a mapping advised with MADV_HUGEPAGE.
    EXPECT_TRUE(m.HasVmFlag("hg")) << when << ": " << std::hex << m.begin << " " << m.vm_flags;
  }
  EXPECT_GT(heap_mappings, 0u) << when;
}

TEST(HeapPagesLive, TheHeapKeepsTheAdviceAsItGrowsAndItsMemoryStillWorks) {
  const std::string mode = ThpMode();
  if (mode.find("[always]") == std::string::npos && mode.find("[madvise]") == std::string::npos)
    GTEST_SKIP() << "no transparent huge pages here: " << mode;
  if (FindHeapSpan(ReadSelfSmaps()).begin == 0) GTEST_SKIP() << "no brk heap (another allocator)";

  // The whole live text parses: one mapping per line of the plain list.
  const std::string text = ReadSelfSmaps();
  std::ifstream maps("/proc/self/maps");
  std::size_t lines = 0;
  for (std::string l; std::getline(maps, l);) ++lines;
  // The two files are read at different moments and the reading itself allocates memory, so the
  // counts may differ slightly.
  EXPECT_NEAR(static_cast<double>(ParseSmaps(text).size()), static_cast<double>(lines), 2.0);

  const HeapPagesReport report = AdviseHeapHugePages(4u << 20);
  ASSERT_TRUE(report.advised) << "errno " << report.error;
  EXPECT_GE(report.heap_bytes, 4u << 20);  // the first step is reserved
  ExpectHeapAdvised("after the call");

  // Grow the heap well past the step in blocks too small to be mapped on their own.
  std::vector<char*> blocks;
  // 400 blocks of 64 KiB make 25 MiB, over six times the 4 MiB step, so the heap has to grow
  // repeatedly after the first advice.
  for (int i = 0; i < 400; ++i) {
    char* b = static_cast<char*>(std::malloc(64 * 1024));
    ASSERT_NE(b, nullptr);
    // Each block is filled with a value from its index, so that contents lost or mixed up by the
    // later calls show when its first and last bytes are checked.
    std::memset(b, i & 0xff, 64 * 1024);
    blocks.push_back(b);
  }
  KeepHeapHugePages();
  ExpectHeapAdvised("after growth");
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_EQ(blocks[i][0], static_cast<char>(i & 0xff));
    EXPECT_EQ(blocks[i][64 * 1024 - 1], static_cast<char>(i & 0xff));
  }
  for (char* b : blocks) std::free(b);
  // A second call changes nothing.
  EXPECT_TRUE(AdviseHeapHugePages().advised);
  KeepHeapHugePages();
  ExpectHeapAdvised("after freeing");
}

// Pages of [begin, end) not resident, by mincore.
std::size_t PagesNotResident(HeapSpan span) {
  const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  // mincore needs a page-aligned start, so the first page is counted whole, and the vector size
  // rounds up for a partial last page. With 4096-byte pages, 0x1800 to 0x3001 covers three.
  const std::uintptr_t begin = span.begin & ~(page - 1);
  std::vector<unsigned char> in((span.end - begin + page - 1) / page);
  // A failed call counts each page as missing, so it cannot pass for resident memory.
  if (mincore(reinterpret_cast<void*>(begin), span.end - begin, in.data()) != 0) return in.size();
  std::size_t missing = 0;
  // Only the lowest bit of each byte tells residency; the others are masked off.
  for (unsigned char c : in) missing += (c & 1) ? 0 : 1;
  return missing;
}

TEST(HeapPagesLive, TheCushionAboveTheUsedTopIsFaultedInWithTheHeapsContentsKept) {
  if (FindHeapSpan(ReadSelfSmaps()).begin == 0) GTEST_SKIP() << "no brk heap (another allocator)";
  const HeapPagesReport report = AdviseHeapHugePages(4u << 20);
  if (!report.advised) GTEST_SKIP() << "no transparent huge pages here (errno " << report.error << ")";
  // Blocks each written at their two ends only, so most of the growth stays untouched.
  std::vector<char*> blocks;
  HeapSpan grown;
  KeepHeapHugePages();  // what earlier tests grew
  // Stops at the first reported growth, when the newly reserved room above the used top is still
  // mostly free.
  for (int i = 0; i < 400 && grown.empty(); ++i) {
    char* b = static_cast<char*>(std::malloc(64 * 1024));
    ASSERT_NE(b, nullptr);
    // Counting from 1 keeps the first blocks' marks distinct from the zeros of a fresh page.
    b[0] = b[64 * 1024 - 1] = static_cast<char>(i + 1);
    blocks.push_back(b);
    grown = KeepHeapHugePages();
  }
  ASSERT_FALSE(grown.empty()) << "the heap never grew";
  EXPECT_TRUE(KeepHeapHugePages().empty());  // told once
  const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
  // keepcost is the free space at the top of the heap, so subtracting it from the break gives the
  // address where used memory ends.
  const std::size_t free_top = mallinfo2().keepcost;
  if (free_top == 0 || free_top > end) GTEST_SKIP() << "the allocator tells no free top of the brk heap";
  const std::uintptr_t used_top = end - free_top;
  constexpr std::size_t kCushion = 1u << 20;
  // The cushion takes 1 MiB and rounding up to a huge page less than 2 MiB more, so with 3 MiB
  // free the start of beyond cannot pass the heap's end.
  ASSERT_GE(end - used_top, 3 * kCushion) << "the reserve is smaller than the step";
  const HeapSpan cushion{used_top, used_top + kCushion};
  // From the huge page boundary after the cushion: what populating it may not round up to.
  constexpr std::uintptr_t kHuge = 2u << 20;
  // Rounds the cushion's end up to a 2 MiB boundary: an end at 0x300000 gives 0x400000, and one
  // already on a boundary stays.
  const HeapSpan beyond{(used_top + kCushion + kHuge - 1) & ~(kHuge - 1), end};
  const std::size_t beyond_pages = (beyond.end - beyond.begin) / static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  // Without a missing page at this point, the check after populating would prove nothing.
  EXPECT_GT(PagesNotResident(cushion), 0u) << "the cushion was already resident";
  if (!PopulateHeapAhead(kCushion)) GTEST_SKIP() << "this kernel cannot populate (before Linux 5.14)";
  EXPECT_EQ(PagesNotResident(cushion), 0u);
  // The rest of the free reserve stays out of memory.
  if (!beyond.empty()) {
    // An exact count shows that not even one page past the huge page boundary was faulted in.
    EXPECT_EQ(PagesNotResident(beyond), beyond_pages);
  }
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_EQ(blocks[i][0], static_cast<char>(i + 1));
    EXPECT_EQ(blocks[i][64 * 1024 - 1], static_cast<char>(i + 1));
  }
  for (char* b : blocks) std::free(b);
  // Beyond the heap's end nothing is touched.
  EXPECT_FALSE(PopulateHeapSpan({end + (64u << 20), end + (66u << 20)}));
}

// The top is read again before the heap, climbing at its last pace, has used half the cushion,
// never sooner than every 4 frames and at least every 64.
TEST(HeapPages, TheTopIsReadAgainBeforeHalfTheCushionIsUsedAtTheLastPace) {
  constexpr std::size_t kCushion = 4u << 20;
  constexpr std::uintptr_t kTop = 0x10000000;
  struct Case {
    const char* what;
    std::uintptr_t now;
    unsigned frames;
    unsigned want;
  };
  // Half the cushion is 2 MiB, and dividing it by the climb per frame gives the wait, held between
  // 4 and 64. At 100 KiB a frame that is 20.48, cut to 20; at 16 KiB it is 128, capped at 64; at 1
  // MiB it is 2, raised to 4. No climb or no elapsed frames gives the longest wait.
  const Case cases[] = {
      {"standing still", kTop, 4, 64},
      {"trimmed below the last reading", kTop - (1u << 20), 4, 64},
      {"no frames between the readings", kTop + (1u << 20), 0, 64},
      {"a slow climb, 16 KB a frame", kTop + 64 * (16u << 10), 64, 64},
      {"100 KB a frame", kTop + 10 * (100u << 10), 10, 20},
      {"a scene being built, 1 MB a frame", kTop + 4 * (1u << 20), 4, 4},
      {"a byte a frame", kTop + 64, 64, 64},
  };
  for (const Case& c : cases) {
    const unsigned frames = FramesUntilNextTopReading(kTop, c.now, c.frames, kCushion);
    EXPECT_EQ(frames, c.want) << c.what;
    // A result of 4 is left out because the lower limit may override the bound: 4 frames at 1 MiB
    // use 4 MiB, more than half the cushion.
    if (c.now > kTop && c.frames > 0 && frames > 4) {
      EXPECT_LE(frames * ((c.now - kTop) / c.frames), kCushion / 2) << c.what << ": past half the cushion";
    }
  }
}

}  // namespace
}  // namespace orv::platform

#pragma once
// The resident pages of the process's code. A fault in a file mapping maps the pages around it
// too (the kernel's fault-around, a whole large folio where the page cache holds one), so a
// library of which a frame runs a few functions, LLVM under a software GL driver above all, stays
// resident far beyond what runs. ReleaseIdleCodePages unmaps what boot has mapped of the loaded
// objects' read-only segments (code and constants) and turns fault-around off for them, so later
// faults map only what is touched; the page cache keeps the file, so a page used again comes back
// with a minor fault. Linux and Android; elsewhere it does nothing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv::platform {

// One mapping of /proc/PID/smaps with the fields the platform reads.
struct SmapsMapping {
  std::uintptr_t begin = 0, end = 0;
  std::string perms;  // "r-xp"
  bool file_backed = false;  // a nonzero inode: anonymous memory has none
  std::string path;          // a file, "[heap]", "[stack]", ... or empty
  std::size_t rss_bytes = 0, anonymous_bytes = 0, swap_bytes = 0, private_hugetlb_bytes = 0,
              anon_huge_bytes = 0;
  bool has_anonymous = false, has_swap = false;  // the line was there
  std::string vm_flags;                          // "rd wr mr mw me ac hg"

  bool HasVmFlag(std::string_view flag) const;
};

// The mappings of `smaps` (the text of /proc/PID/smaps) in order. Malformed text yields the
// mappings completed before it.
std::vector<SmapsMapping> ParseSmaps(std::string_view smaps);

// The text of /proc/self/smaps with only the lines ParseSmaps reads (each mapping's header and
// its Rss, Anonymous, Swap, Private_Hugetlb, AnonHugePages and VmFlags); empty where it cannot be
// read or is implausibly large.
std::string ReadSelfSmaps();

// One mapping of /proc/self/smaps that can be unmapped and faulted in again from its file.
struct CodeMapping {
  std::uintptr_t begin = 0, end = 0;
  std::size_t resident_bytes = 0;
  std::string path;
};

// The private, non-writable mappings of regular files in `smaps` (the text of /proc/PID/smaps)
// whose pages all still come from the file. Left out: a mapping holding a page copied on write
// (relocated constants, a patched instruction; anonymous, swapped out or a private huge page),
// and shared, writable and special ([vdso], [heap], ...) mappings. Malformed text yields the
// mappings parsed before it.
std::vector<CodeMapping> ReleasableCodeMappings(std::string_view smaps);

struct CodePagesReport {
  std::size_t mappings = 0;        // mappings released
  std::size_t resident_bytes = 0;  // their resident bytes before
};

// Unmaps the pages of the read-only segments of the objects loaded in this process (the program
// and its libraries, without text relocations) where the maps show them releasable, and turns
// fault-around off for them. Cheap enough to call once after boot; safe from any thread.
CodePagesReport ReleaseIdleCodePages();

}  // namespace orv::platform

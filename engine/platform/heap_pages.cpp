#include "engine/platform/heap_pages.h"

#include "engine/platform/code_pages.h"
#include "engine/platform/task.h"

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <iterator>
#endif

namespace orv::platform {

HeapSpan FindHeapSpan(std::string_view smaps) {
  HeapSpan span;
  for (const SmapsMapping& m : ParseSmaps(smaps)) {
    if (m.path != "[heap]" || m.file_backed) continue;
    if (span.begin == 0) {
      span = {m.begin, m.end};
    } else if (m.begin == span.end) {
      span.end = m.end;
    } else {
      break;  // only the run of mappings that starts the heap
    }
  }
  return span;
}

#if defined(__linux__) && defined(__GLIBC__)
namespace {

// Main thread only, like the calls.
std::uintptr_t g_heap_begin = 0;
std::uintptr_t g_advised_end = 0;

std::uintptr_t HeapEnd() {
  void* end = sbrk(0);  // glibc answers from its own record: no system call
  return end == reinterpret_cast<void*>(-1) ? 0 : reinterpret_cast<std::uintptr_t>(end);
}

bool Advise(std::uintptr_t begin, std::uintptr_t end) {
  const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  begin &= ~(page - 1);
  end = (end + page - 1) & ~(page - 1);
  if (end <= begin) return true;
  return madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE) == 0;
}

}  // namespace

HeapPagesReport AdviseHeapHugePages(std::size_t step_bytes) {
  if (g_heap_begin != 0) {
    // Already followed: bring the advice up to what the heap grew back to since.
    KeepHeapHugePages();
    return {true, g_advised_end - g_heap_begin, 0};
  }
  const HeapSpan span = FindHeapSpan(ReadSelfSmaps());
  // No heap, or one glibc does not grow with brk: nothing to follow.
  if (span.begin == 0 || HeapEnd() < span.end) return {};
  if (!Advise(span.begin, span.end)) {
    // A kernel without THP (EINVAL) or out of mappings: the heap keeps 4 KiB pages.
    HeapPagesReport r;
    r.error = errno;
    return r;
  }
  // Each growth of the heap then reserves a step beyond the request. Taking what is free at the
  // top makes it grow now, in blocks under any mmap threshold (128 KB at the least) so they come
  // from the heap; freed, they go back to the top, which the trim leaves since it keeps the step.
  if (mallopt(M_TOP_PAD, static_cast<int>(step_bytes)) == 1 && mallinfo2().keepcost < step_bytes / 2) {
    constexpr std::size_t kBlock = 64u << 10;
    void* held[128];
    std::size_t n = 0;
    const std::uintptr_t before = HeapEnd();
    while (n < std::size(held) && HeapEnd() == before && (held[n] = malloc(kBlock)) != nullptr) ++n;
    while (n > 0) free(held[--n]);
  }
  g_heap_begin = span.begin;
  g_advised_end = span.end;
  KeepHeapHugePages();
  return {true, g_advised_end - g_heap_begin, 0};
}

HeapSpan KeepHeapHugePages() {
  if (g_heap_begin == 0) return {};
  const std::uintptr_t end = HeapEnd();
  // A trim shrinks the heap; what grows back is a new mapping again.
  if (end < g_advised_end) g_advised_end = end < g_heap_begin ? g_heap_begin : end;
  if (end <= g_advised_end) return {};
  if (!Advise(g_advised_end, end)) return {};
  const HeapSpan grown{g_advised_end, end};
  g_advised_end = end;
  return grown;
}

bool PopulateHeapSpan(HeapSpan span) {
#ifdef MADV_POPULATE_WRITE
  // A huge page at a time: the call holds the address space's lock while it faults, and a
  // mapping change on the main thread waits for it.
  constexpr std::uintptr_t kChunk = 2u << 20;
  const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  std::uintptr_t at = span.begin & ~(page - 1);
  while (at < span.end) {
    // The heap may have been trimmed meanwhile: never past its end as it stands.
    const std::uintptr_t top = std::min(HeapEnd() & ~(page - 1), span.end);
    if (at >= top) return false;
    const std::uintptr_t next = std::min((at + kChunk) & ~(kChunk - 1), top);
    if (madvise(reinterpret_cast<void*>(at), next - at, MADV_POPULATE_WRITE) != 0) return false;
    at = next;
  }
  return true;
#else
  (void)span;
  return false;
#endif
}

namespace {

// The main heap's used top (the start of its free top chunk), or 0 where the allocator tells none.
// mallinfo2 walks the main arena's free lists under its lock (tens of microseconds with a full
// heap), holding any allocation of the main thread meanwhile: read only as often as needed.
std::uintptr_t UsedTop() {
  const std::uintptr_t end = HeapEnd();
  // keepcost is the size of the main heap's top chunk: the free space above everything in use.
  const std::size_t free_top = mallinfo2().keepcost;
  if (g_heap_begin == 0 || free_top == 0 || free_top > end - g_heap_begin) return 0;
  return end - free_top;
}

bool PopulateAbove(std::uintptr_t used_top, std::size_t bytes) {
  return used_top != 0 && PopulateHeapSpan({used_top, std::min(HeapEnd(), used_top + bytes)});
}

std::atomic<bool> g_populating{false};
// The used top at the last reading, written by the worker that read it.
std::atomic<std::uintptr_t> g_read_top{0};

}  // namespace

bool PopulateHeapAhead(std::size_t bytes) { return PopulateAbove(UsedTop(), bytes); }

unsigned FramesUntilNextTopReading(std::uintptr_t top_before, std::uintptr_t top_now, unsigned frames_between,
                                   std::size_t cushion_bytes) {
  constexpr unsigned kFewest = 4, kMost = 64;
  if (top_now <= top_before || frames_between == 0) return kMost;
  // At the pace of the last interval, half the cushion is used by then.
  const std::uintptr_t per_frame = std::max<std::uintptr_t>(1, (top_now - top_before) / frames_between);
  const std::uintptr_t frames = (cushion_bytes / 2) / per_frame;
  return static_cast<unsigned>(std::clamp<std::uintptr_t>(frames, kFewest, kMost));
}

void KeepHeapHugePagesPopulated() {
  // Main thread only. The top is read again at growth, and otherwise after as many frames as the
  // heap took to climb through half the cushion at its last pace: every 4 frames while a scene
  // builds, about once a second in steady play.
  static unsigned since_reading = 0, next_reading = 0;
  static std::uintptr_t top_at_reading = 0;
  static unsigned frames_before_reading = 0;
  const bool grew = !KeepHeapHugePages().empty();
  if (g_heap_begin == 0) return;
  ++since_reading;
  if (!grew && since_reading < next_reading) return;
  if (g_populating.exchange(true)) return;
  // The reading the last renewal made sets the pace.
  const std::uintptr_t top = g_read_top.load();
  next_reading = FramesUntilNextTopReading(top_at_reading, top, frames_before_reading, kHeapCushionBytes);
  top_at_reading = top;
  frames_before_reading = since_reading;
  since_reading = 0;
  detail::RunOnWorkerPool([] {
    const std::uintptr_t used_top = UsedTop();
    PopulateAbove(used_top, kHeapCushionBytes);
    g_read_top = used_top;
    g_populating = false;
  });
}

#else

HeapPagesReport AdviseHeapHugePages(std::size_t) { return {}; }
HeapSpan KeepHeapHugePages() { return {}; }
bool PopulateHeapSpan(HeapSpan) { return false; }
bool PopulateHeapAhead(std::size_t) { return false; }
unsigned FramesUntilNextTopReading(std::uintptr_t, std::uintptr_t, unsigned, std::size_t) { return 64; }
void KeepHeapHugePagesPopulated() {}

#endif

}  // namespace orv::platform

#pragma once
// Transparent huge pages for the malloc heap. A frame touches a few thousand cache lines spread
// over the heap's pages; each frame starts with cold caches and TLB, so 4 KiB pages cost a page
// walk for almost every line, and 2 MiB pages save most of them. The kernel backs memory with
// huge pages only where asked (THP in `madvise` mode); the brk heap loses that advice when it
// grows, since the kernel maps each extension as a mapping of its own, so the advice is renewed
// after growth. Linux with glibc; elsewhere, or where the kernel refuses, nothing happens.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orv::platform {

// Addresses [begin, end).
struct HeapSpan {
  std::uintptr_t begin = 0, end = 0;
  bool empty() const { return end <= begin; }
};

struct HeapPagesReport {
  bool advised = false;  // the kernel took the advice
  std::size_t heap_bytes = 0;  // the heap's span advised, reserve included
  int error = 0;               // errno of a refused advice
};

// Asks for huge pages on the brk heap and makes it grow in steps of `step_bytes`, so that most
// of each step is advised before it is first touched. Grows the heap by one step now, so the
// allocations of start-up land in advised memory; the step stays untouched (no resident
// memory) until used. Call once, early in main, from the main thread; a later call only brings the
// advice up to the heap as it stands (KeepHeapHugePages).
HeapPagesReport AdviseHeapHugePages(std::size_t step_bytes = 8u << 20);

// Renews the advice over what the heap grew by since the last call: one comparison when it has
// not grown. Call once a frame from the thread that called AdviseHeapHugePages. Answers the span
// newly advised (empty when the heap did not grow or was never advised).
HeapSpan KeepHeapHugePages();

// Faults the span's pages in as a write would, leaving what they hold, so that the heap's first
// write there later finds them mapped: a huge page's first fault clears 2 MiB in the kernel, which
// took 4 ms here, longer than a frame. For a worker thread, over heap the main thread may already
// be using; the span is clipped to the heap's end as it goes. False where the kernel cannot
// (before Linux 5.14) or the span left the heap.
bool PopulateHeapSpan(HeapSpan span);

// Populates (PopulateHeapSpan) the `bytes` of heap right above its used top, where the next
// allocations land: a cushion, so that the whole free reserve is not made resident. For a worker
// thread (it reads the allocator's figures under its lock); false where nothing was populated.
inline constexpr std::size_t kHeapCushionBytes = 4u << 20;
bool PopulateHeapAhead(std::size_t bytes = kHeapCushionBytes);

// What a program does after each frame: KeepHeapHugePages, and, when the heap grew and otherwise
// as often as its used top climbs (FramesUntilNextTopReading), the cushion above its used top
// renewed on a worker thread of the shared pool (one renewal at a time). Main thread, after
// AdviseHeapHugePages; nothing without it.
void KeepHeapHugePagesPopulated();

// Frames until the used top is read again, given two readings `frames_between` frames apart: when
// half the cushion would be used at that pace, from 4 frames (a scene being built) to 64 (a top
// standing still or falling). Reading the top takes the allocator's lock.
unsigned FramesUntilNextTopReading(std::uintptr_t top_before, std::uintptr_t top_now, unsigned frames_between,
                                   std::size_t cushion_bytes = kHeapCushionBytes);

// The span of the brk heap in `smaps` (the text of /proc/PID/smaps; the heap may show as several
// adjacent mappings), or begin == end == 0 where there is none.
HeapSpan FindHeapSpan(std::string_view smaps);

}  // namespace orv::platform

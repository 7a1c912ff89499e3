#pragma once
// The room a batch's normalised list is written into, kept on the thread that reads batches: the
// intake takes it for the next list and the store gives it back once it has deflated one. A
// fresh 14 KB string a batch cost a malloc that first consolidated the thread's small free
// chunks, and its free.
#include <cstddef>
#include <string>

namespace orv::server::analytics_room {

// Room beyond this is not kept (a rare large batch's goes back to the heap).
inline constexpr std::size_t kKeptBytes = 64 * 1024;

inline std::string& Spare() {
  thread_local std::string room;
  return room;
}

// Empty, with the kept room when there is one.
inline std::string Take() {
  std::string s;
  s.swap(Spare());
  s.clear();
  return s;
}

inline void Give(std::string&& s) {
  if (s.capacity() <= kKeptBytes && s.capacity() > Spare().capacity()) Spare() = std::move(s);
}

}  // namespace orv::server::analytics_room

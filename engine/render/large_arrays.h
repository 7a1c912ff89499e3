#pragma once
// Big arrays of plain values (particles, their drawn squares) kept when their owner ends, for the
// next owner that grows that far. Freeing or asking for a block of 64 KB or more makes glibc
// consolidate every free small block first, which a frame that destroys a planet's particle
// systems and makes the next one's would otherwise do once for each. Capped: what does not fit is
// freed as before. The arrays' contents are never carried over, only their storage.
#include <algorithm>
#include <cstddef>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

namespace orv::render_detail {

template <class T>
class LargeArrays {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  // glibc's consolidation threshold (its chunk header included) is 64 KB.
  static constexpr std::size_t kLargeBytes = 64 * 1024 - 64;
  static constexpr std::size_t kMaxHeld = 8;
  static constexpr std::size_t kMaxBytes = 4u << 20;

  static bool IsLarge(std::size_t capacity) { return capacity * sizeof(T) >= kLargeBytes; }

  // Makes `v` able to hold `need` values (need > its capacity) as push_back or resize would have
  // grown it: to at least twice its capacity. Where that is a large block, it is one held here
  // when one fits (the smallest), and v's old block, if large, is held in its place.
  static void Grow(std::vector<T>& v, std::size_t need) {
    const std::size_t want = std::max(need, 2 * v.capacity());
    if (!IsLarge(want)) {
      v.reserve(want);
      return;
    }
    std::vector<T> fresh = Take(want);
    if (fresh.capacity() < want) fresh.reserve(want);
    fresh.assign(v.begin(), v.end());
    Give(std::move(v));
    v = std::move(fresh);
  }

  // An empty array with room for n, when one is held (else an empty one without).
  static std::vector<T> Take(std::size_t n) {
    Store& s = Held();
    std::lock_guard lock(s.mutex);
    auto best = s.arrays.end();
    for (auto it = s.arrays.begin(); it != s.arrays.end(); ++it)
      if (it->capacity() >= n && (best == s.arrays.end() || it->capacity() < best->capacity())) best = it;
    if (best == s.arrays.end()) return {};
    std::vector<T> out = std::move(*best);
    s.arrays.erase(best);
    s.bytes -= out.capacity() * sizeof(T);
    return out;
  }

  // Keeps a large array while there is room; `v` is left empty either way.
  static void Give(std::vector<T>&& v) {
    std::vector<T> mine = std::move(v);
    if (!IsLarge(mine.capacity())) return;
    const std::size_t bytes = mine.capacity() * sizeof(T);
    Store& s = Held();
    std::lock_guard lock(s.mutex);
    if (s.arrays.size() >= kMaxHeld || s.bytes + bytes > kMaxBytes) return;  // freed on the way out
    mine.clear();
    s.bytes += bytes;
    s.arrays.push_back(std::move(mine));
  }

  // What is held (tests).
  static std::size_t HeldCount() {
    Store& s = Held();
    std::lock_guard lock(s.mutex);
    return s.arrays.size();
  }
  static std::size_t HeldBytes() {
    Store& s = Held();
    std::lock_guard lock(s.mutex);
    return s.bytes;
  }
  // Frees everything held (tests).
  static void Drop() {
    Store& s = Held();
    std::vector<std::vector<T>> gone;
    std::lock_guard lock(s.mutex);
    gone.swap(s.arrays);
    s.bytes = 0;
  }

 private:
  struct Store {
    std::mutex mutex;
    std::vector<std::vector<T>> arrays;
    std::size_t bytes = 0;
  };
  // Never destroyed: particle systems owned by the scene may end after this file's statics.
  static Store& Held() {
    static Store* s = [] {
      auto* made = new Store();
      made->arrays.reserve(kMaxHeld);
      return made;
    }();
    return *s;
  }
};

// A std::vector whose block, when large, goes to LargeArrays as it ends.
template <class T>
class RecycledVector : public std::vector<T> {
 public:
  RecycledVector() = default;
  RecycledVector(const RecycledVector&) = default;
  RecycledVector(RecycledVector&&) noexcept = default;
  RecycledVector& operator=(const RecycledVector&) = default;
  RecycledVector& operator=(RecycledVector&&) noexcept = default;
  ~RecycledVector() { LargeArrays<T>::Give(std::move(static_cast<std::vector<T>&>(*this))); }

  // Room for n values, through LargeArrays::Grow.
  void Room(std::size_t n) {
    if (n > this->capacity()) LargeArrays<T>::Grow(*this, n);
  }
};

}  // namespace orv::render_detail

#pragma once
// A vector of plain values that keeps its first N in its own storage: the curve and gradient keys
// and the points of a line, which are mostly a handful, live in the object that owns them (one
// allocation fewer each, and read from memory already in the cache) and go to the heap only past N.
#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <new>
#include <span>
#include <type_traits>
#include <vector>

namespace orv {

template <class T, std::size_t N>
class InlineVector {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                "held as bytes: copied with memcpy, never destroyed one by one");
  static_assert(N > 0);

 public:
  using value_type = T;
  using size_type = std::size_t;
  using iterator = T*;
  using const_iterator = const T*;
  static constexpr std::size_t kInline = N;

  InlineVector() noexcept : data_(Inline()) {}
  InlineVector(std::initializer_list<T> values) : InlineVector() { assign(values.begin(), values.end()); }
  explicit InlineVector(const std::vector<T>& values) : InlineVector() { assign(values.begin(), values.end()); }
  InlineVector(const InlineVector& other) : InlineVector() { assign(other.begin(), other.end()); }
  InlineVector(InlineVector&& other) noexcept : InlineVector() { Steal(other); }
  ~InlineVector() { Release(); }

  InlineVector& operator=(const InlineVector& other) {
    if (this != &other) assign(other.begin(), other.end());
    return *this;
  }
  InlineVector& operator=(InlineVector&& other) noexcept {
    if (this != &other) {
      Release();
      data_ = Inline();
      size_ = 0;
      capacity_ = N;
      Steal(other);
    }
    return *this;
  }
  InlineVector& operator=(const std::vector<T>& values) {
    assign(values.begin(), values.end());
    return *this;
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::size_t capacity() const { return capacity_; }
  // Whether the values live in the object itself (tests of the storage).
  bool IsInline() const { return data_ == Inline(); }

  T* data() { return data_; }
  const T* data() const { return data_; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  T& operator[](std::size_t i) {
    assert(i < size_);
    return data_[i];
  }
  const T& operator[](std::size_t i) const {
    assert(i < size_);
    return data_[i];
  }
  T& front() { return (*this)[0]; }
  const T& front() const { return (*this)[0]; }
  T& back() { return (*this)[size_ - 1]; }
  const T& back() const { return (*this)[size_ - 1]; }
  operator std::span<const T>() const { return {data_, size_}; }  // NOLINT: as a vector converts
  operator std::span<T>() { return {data_, size_}; }              // NOLINT

  void clear() { size_ = 0; }
  void reserve(std::size_t n) {
    if (n > capacity_) Grow(n);
  }
  // New values are value-initialised (T's default member values), as a vector's are.
  void resize(std::size_t n) { resize(n, T{}); }
  void resize(std::size_t n, const T& value) {
    reserve(n);
    for (std::size_t i = size_; i < n; ++i) new (data_ + i) T(value);
    size_ = static_cast<std::uint32_t>(n);
  }
  void assign(std::size_t n, const T& value) {
    clear();
    resize(n, value);
  }
  template <class It>
  void assign(It first, It last) {
    const auto n = static_cast<std::size_t>(std::distance(first, last));
    reserve(n);
    std::copy(first, last, data_);
    size_ = static_cast<std::uint32_t>(n);
  }
  void push_back(const T& value) {
    if (size_ == capacity_) {
      const T copy = value;  // may live in this storage
      Grow(NextCapacity(size_ + 1));
      data_[size_++] = copy;
      return;
    }
    data_[size_++] = value;
  }
  void pop_back() {
    assert(size_ > 0);
    --size_;
  }
  T* insert(const T* pos, const T& value) {
    const std::size_t at = static_cast<std::size_t>(pos - data_);
    const T copy = value;
    if (size_ == capacity_) Grow(NextCapacity(size_ + 1));
    std::memmove(static_cast<void*>(data_ + at + 1), data_ + at, (size_ - at) * sizeof(T));
    data_[at] = copy;
    ++size_;
    return data_ + at;
  }
  T* erase(const T* pos) { return erase(pos, pos + 1); }
  T* erase(const T* first, const T* last) {
    const std::size_t at = static_cast<std::size_t>(first - data_), n = static_cast<std::size_t>(last - first);
    std::memmove(static_cast<void*>(data_ + at), data_ + at + n, (size_ - at - n) * sizeof(T));
    size_ -= static_cast<std::uint32_t>(n);
    return data_ + at;
  }

  friend bool operator==(const InlineVector& a, const InlineVector& b) {
    return a.size_ == b.size_ && std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  T* Inline() { return std::launder(reinterpret_cast<T*>(inline_)); }
  const T* Inline() const { return std::launder(reinterpret_cast<const T*>(inline_)); }
  std::size_t NextCapacity(std::size_t need) const { return std::max<std::size_t>(need, 2 * std::size_t{capacity_}); }
  void Release() {
    if (data_ != Inline()) ::operator delete(data_);
  }
  void Grow(std::size_t n) {
    T* fresh = static_cast<T*>(::operator new(n * sizeof(T)));
    if (size_ > 0) std::memcpy(static_cast<void*>(fresh), data_, size_ * sizeof(T));
    Release();
    data_ = fresh;
    capacity_ = static_cast<std::uint32_t>(n);
  }
  // Takes other's values (its heap block when it has one) and leaves it empty and inline.
  void Steal(InlineVector& other) {
    if (other.data_ != other.Inline()) {
      data_ = other.data_;
      capacity_ = other.capacity_;
    } else if (other.size_ > 0) {
      std::memcpy(static_cast<void*>(data_), other.data_, other.size_ * sizeof(T));
    }
    size_ = other.size_;
    other.data_ = other.Inline();
    other.size_ = 0;
    other.capacity_ = N;
  }

  T* data_;
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = N;
  alignas(T) unsigned char inline_[N * sizeof(T)];
};

}  // namespace orv

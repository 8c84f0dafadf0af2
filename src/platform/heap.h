// The program's allocator: every string owned by a table is an exact-length copy made here. An
// allocation can fail, and tests can make the Nth one fail, to reach every memory message.
// Nothing here throws.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace heap {
// nullptr on failure; a request for 0 bytes fails too, as on the PC. Blocks of up to 256 bytes
// are aligned to 8 bytes, larger ones as the C library aligns them.
void* Allocate(size_t bytes);
void* AllocateZeroed(size_t bytes);
// Room for characters only (no alignment): small ones cost less. Released by Release.
char* AllocateText(size_t bytes);
void Release(void* p);

// Test hook: the nth allocation from now (1 = the next) fails; 0 turns failing off.
void FailNth(long n);
// Test hook: every allocation from the nth on fails (until FailNth(0)).
void FailFrom(long n);
long AllocationCount();  // allocations attempted since start
long LiveAllocations();  // allocations not yet released
// The memory the system reports as available, in bytes.
uint64_t FreeMemory();
}  // namespace heap

// An owned heap string of exactly its length plus the terminator. Empty handles hold nothing.
class HeapString {
 public:
  HeapString() = default;
  HeapString(const HeapString&) = delete;
  HeapString& operator=(const HeapString&) = delete;
  HeapString(HeapString&& o) noexcept
      : p_(std::exchange(o.p_, nullptr)), n_(std::exchange(o.n_, 0)) {}
  HeapString& operator=(HeapString&& o) noexcept {
    if (this != &o) {
      Reset();
      p_ = std::exchange(o.p_, nullptr);
      n_ = std::exchange(o.n_, 0);
    }
    return *this;
  }
  ~HeapString() { Reset(); }

  // Replaces the contents by a copy of s (n bytes); false, and empty, when memory ran out.
  bool Assign(const char* s, size_t n) {
    Reset();
    char* q = heap::AllocateText(n + 1);
    if (!q) return false;
    std::memcpy(q, s, n);
    q[n] = 0;
    p_ = q;
    n_ = n;
    return true;
  }
  bool Assign(const char* s) { return Assign(s, std::strlen(s)); }
  void Reset() {
    if (p_) heap::Release(p_);
    p_ = nullptr;
    n_ = 0;
  }
  bool Empty() const { return p_ == nullptr; }
  explicit operator bool() const { return p_ != nullptr; }
  // The text, or "" for an empty handle.
  const char* c_str() const { return p_ ? p_ : ""; }
  char* data() { return p_; }
  size_t size() const { return n_; }

 private:
  char* p_ = nullptr;
  size_t n_ = 0;
};

// An owned heap array of T (trivially copyable T, or movable handles such as HeapString), allocated
// at a size and grown only by Grow.
template <typename T>
class HeapArray {
  // Small blocks are aligned to 8 bytes only.
  static_assert(alignof(T) <= 8);

 public:
  HeapArray() = default;
  HeapArray(const HeapArray&) = delete;
  HeapArray& operator=(const HeapArray&) = delete;
  HeapArray(HeapArray&& o) noexcept
      : p_(std::exchange(o.p_, nullptr)), n_(std::exchange(o.n_, 0)) {}
  HeapArray& operator=(HeapArray&& o) noexcept {
    if (this != &o) {
      Reset();
      p_ = std::exchange(o.p_, nullptr);
      n_ = std::exchange(o.n_, 0);
    }
    return *this;
  }
  ~HeapArray() { Reset(); }
  // Allocates count zero-filled (value-initialised) slots; false when memory ran out.
  bool Allocate(size_t count) {
    Reset();
    void* q = heap::AllocateZeroed(count * sizeof(T));
    if (!q) return false;
    p_ = static_cast<T*>(q);
    for (size_t i = 0; i < count; ++i) new (&p_[i]) T();
    n_ = count;
    return true;
  }
  // Makes the array count slots long, keeping what the slots held (moved) and value-initialising
  // the new ones; false, and unchanged, when memory ran out or count is not larger.
  bool Grow(size_t count) {
    if (count <= n_) return false;
    void* q = heap::AllocateZeroed(count * sizeof(T));
    if (!q) return false;
    T* grown = static_cast<T*>(q);
    for (size_t i = 0; i < n_; ++i) new (&grown[i]) T(std::move(p_[i]));
    for (size_t i = n_; i < count; ++i) new (&grown[i]) T();
    Reset();
    p_ = grown;
    n_ = count;
    return true;
  }
  void Reset() {
    if (p_) {
      for (size_t i = n_; i-- > 0;) p_[i].~T();
      heap::Release(p_);
    }
    p_ = nullptr;
    n_ = 0;
  }
  T& operator[](size_t i) { return p_[i]; }
  const T& operator[](size_t i) const { return p_[i]; }
  T* data() { return p_; }
  size_t size() const { return n_; }
  bool Empty() const { return p_ == nullptr; }

 private:
  T* p_ = nullptr;
  size_t n_ = 0;
};

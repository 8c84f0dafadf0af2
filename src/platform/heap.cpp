#include "platform/heap.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace heap {
namespace {
// Small blocks (the keyword table's strings, the lists' lines, an edited line) come from slabs
// of one size class each, without the C library's header, rounding and call per block: the index
// of 500 notes takes some 8 % fewer instructions, the editor on a long note less memory. A
// released block goes on its class's free list; slabs are kept for reuse. Under the
// address sanitizer every block is the C library's, so that overruns are still caught.
#if defined(__SANITIZE_ADDRESS__) || defined(VINDBAK_NO_SLABS)
constexpr bool kSlabs = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSlabs = false;
#else
constexpr bool kSlabs = true;
#endif
#else
constexpr bool kSlabs = true;
#endif
// Classes of 4-byte steps: text blocks take the nearest, other blocks the nearest multiple of 8,
// which (the slab's base being aligned for anything) keeps them aligned to 8 bytes.
constexpr size_t kGrain = 4;
constexpr size_t kSmallMax = 256;
constexpr size_t kClasses = kSmallMax / kGrain;
constexpr size_t kSlabBytes = 64 * 1024;

struct Slab {
  char* base;
  size_t cls;  // blocks of (cls + 1) * kGrain bytes
};
// A free block holds the next free block's address in its first bytes (copied, as a text block
// may be aligned to 4 bytes only).
void* NextFree(void* block) {
  void* next;
  std::memcpy(&next, block, sizeof next);
  return next;
}
struct SizeClass {
  void* freeList = nullptr;
  char* next = nullptr;  // the unused rest of the class's newest slab
  char* end = nullptr;
};

std::vector<Slab>& Slabs() {
  // Sorted by base. Never destroyed: blocks may be released by other objects' destructors at exit.
  static std::vector<Slab>* slabs = new std::vector<Slab>;
  return *slabs;
}
SizeClass classes[kClasses];

// reserve without exceptions escaping: false when the C library has no memory.
bool TryReserve(std::vector<Slab>& v, size_t n) {
  try {
    v.reserve(n);
    return true;
  } catch (...) {
    return false;
  }
}

// step: 8 for blocks of any type, 4 for text; never less than a free block's link.
void* SmallAllocate(size_t bytes, size_t step) {
  size_t size = (std::max(bytes, sizeof(void*)) + step - 1) / step * step;
  size_t cls = size / kGrain - 1;
  SizeClass& c = classes[cls];
  if (void* f = c.freeList) {
    c.freeList = NextFree(f);
    return f;
  }
  if (c.next == nullptr || static_cast<size_t>(c.end - c.next) < size) {
    std::vector<Slab>& slabs = Slabs();
    char* base = static_cast<char*>(std::malloc(kSlabBytes));
    if (!base) return nullptr;
    Slab slab{base, cls};
    auto at = std::upper_bound(slabs.begin(), slabs.end(), base,
                               [](const char* b, const Slab& s) { return b < s.base; });
    // The table of slabs is the C library's: its growth failing is a failure like any other.
    if (slabs.size() == slabs.capacity()) {
      std::vector<Slab> bigger;
      if (!TryReserve(bigger, slabs.size() * 2 + 16)) {
        std::free(base);
        return nullptr;
      }
      bigger.assign(slabs.begin(), slabs.end());
      slabs.swap(bigger);
      at = std::upper_bound(slabs.begin(), slabs.end(), base,
                            [](const char* b, const Slab& s) { return b < s.base; });
    }
    slabs.insert(at, slab);
    c.next = base;
    c.end = base + kSlabBytes;
  }
  void* p = c.next;
  c.next += size;
  return p;
}

// The slab holding p, or nullptr for a block of the C library's.
const Slab* SlabOf(const void* p) {
  const std::vector<Slab>& slabs = Slabs();
  const char* q = static_cast<const char*>(p);
  auto at = std::upper_bound(slabs.begin(), slabs.end(), q,
                             [](const char* b, const Slab& s) { return b < s.base; });
  if (at == slabs.begin()) return nullptr;
  --at;
  return q < at->base + kSlabBytes ? &*at : nullptr;
}

long allocations = 0;
long live = 0;
long failAt = 0;       // the allocation number that fails (FailNth)
bool failFrom = false; // every allocation from failAt on fails

bool ShouldFail() {
  ++allocations;
  if (failAt == 0) return false;
  if (failFrom) return allocations >= failAt;
  return allocations == failAt;
}
}  // namespace

void* Allocate(size_t bytes) {
  if (ShouldFail() || bytes == 0) return nullptr;
  void* p = kSlabs && bytes <= kSmallMax ? SmallAllocate(bytes, 8) : std::malloc(bytes);
  if (p) ++live;
  return p;
}

char* AllocateText(size_t bytes) {
  if (ShouldFail() || bytes == 0) return nullptr;
  void* p = kSlabs && bytes <= kSmallMax ? SmallAllocate(bytes, 4) : std::malloc(bytes);
  if (p) ++live;
  return static_cast<char*>(p);
}

void* AllocateZeroed(size_t bytes) {
  if (ShouldFail() || bytes == 0) return nullptr;
  void* p;
  if (kSlabs && bytes <= kSmallMax) {
    p = SmallAllocate(bytes, 8);
    if (p) std::memset(p, 0, bytes);
  } else {
    p = std::calloc(1, bytes);
  }
  if (p) ++live;
  return p;
}

void Release(void* p) {
  if (!p) return;
  --live;
  if (kSlabs) {
    if (const Slab* slab = SlabOf(p)) {
      std::memcpy(p, &classes[slab->cls].freeList, sizeof(void*));
      classes[slab->cls].freeList = p;
      return;
    }
  }
  std::free(p);
}

void FailNth(long n) {
  failAt = n > 0 ? allocations + n : 0;
  failFrom = false;
}

void FailFrom(long n) {
  failAt = n > 0 ? allocations + n : 0;
  failFrom = n > 0;
}

long AllocationCount() { return allocations; }
long LiveAllocations() { return live; }

uint64_t FreeMemory() {
  // MemAvailable: what the system can give without swapping.
  if (FILE* f = std::fopen("/proc/meminfo", "r")) {
    char line[256];
    unsigned long long kb = 0;
    while (std::fgets(line, sizeof line, f)) {
      if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) {
        std::fclose(f);
        return static_cast<uint64_t>(kb) * 1024;
      }
    }
    std::fclose(f);
  }
  long pages = sysconf(_SC_AVPHYS_PAGES), size = sysconf(_SC_PAGESIZE);
  return pages > 0 && size > 0 ? static_cast<uint64_t>(pages) * size : 0;
}
}  // namespace heap

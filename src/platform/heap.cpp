#include "platform/heap.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace heap {
namespace {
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
  void* p = std::malloc(bytes);
  if (p) ++live;
  return p;
}

void* AllocateZeroed(size_t bytes) {
  if (ShouldFail() || bytes == 0) return nullptr;
  void* p = std::calloc(1, bytes);
  if (p) ++live;
  return p;
}

void Release(void* p) {
  if (!p) return;
  --live;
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

// The allocator behind every table string: small blocks from slabs, large ones from the C
// library; both must keep their contents apart, be reused after release, come back zeroed when
// asked, and fail on demand.
#include "platform/heap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct Block {
  unsigned char* p;
  size_t n;
  unsigned char mark;
};

bool Intact(const Block& b) {
  for (size_t i = 0; i < b.n; ++i)
    if (b.p[i] != b.mark) return false;
  return true;
}

TEST(Heap, BlocksOfEverySizeStayApartAndAreReused) {
  long liveBefore = heap::LiveAllocations();
  std::vector<Block> blocks;
  // Sizes on both sides of every size class edge and of the small-block limit, many of each, so
  // that several slabs per class are filled.
  const size_t sizes[] = {1, 7, 8, 9, 15, 16, 17, 63, 64, 65, 71, 72, 73, 255, 256, 257, 1000};
  // Text blocks (no alignment) and blocks for any type share the size classes.
  for (int round = 0; round < 600; ++round) {
    for (size_t n : sizes) {
      bool text = round % 2;
      auto* p = text ? reinterpret_cast<unsigned char*>(heap::AllocateText(n))
                     : static_cast<unsigned char*>(heap::Allocate(n));
      ASSERT_NE(p, nullptr) << n;
      if (!text) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u) << n;
      }
      unsigned char mark = static_cast<unsigned char>(blocks.size() * 31 + 1);
      std::memset(p, mark, n);
      blocks.push_back({p, n, mark});
    }
  }
  EXPECT_EQ(heap::LiveAllocations(), liveBefore + static_cast<long>(blocks.size()));
  for (const Block& b : blocks) ASSERT_TRUE(Intact(b)) << b.n;

  // Every other block goes; new ones take their places and come back zeroed when asked.
  std::vector<Block> kept;
  for (size_t i = 0; i < blocks.size(); ++i) {
    if (i % 2)
      heap::Release(blocks[i].p);
    else
      kept.push_back(blocks[i]);
  }
  for (int round = 0; round < 300; ++round) {
    for (size_t n : sizes) {
      auto* p = static_cast<unsigned char*>(heap::AllocateZeroed(n));
      ASSERT_NE(p, nullptr);
      Block b{p, n, 0};
      ASSERT_TRUE(Intact(b)) << "not zeroed, size " << n;
      b.mark = static_cast<unsigned char>(0x80 | (kept.size() & 0x7F));
      std::memset(p, b.mark, n);
      kept.push_back(b);
    }
  }
  for (const Block& b : kept) ASSERT_TRUE(Intact(b)) << b.n;
  for (const Block& b : kept) heap::Release(b.p);
  EXPECT_EQ(heap::LiveAllocations(), liveBefore);
}

TEST(Heap, SmallAndLargeAllocationsFailOnDemand) {
  for (size_t n : {size_t{5}, size_t{256}, size_t{4096}}) {
    SCOPED_TRACE(n);
    long liveBefore = heap::LiveAllocations();
    heap::FailNth(2);
    void* first = heap::Allocate(n);
    void* second = heap::Allocate(n);
    void* third = heap::AllocateZeroed(n);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(third, nullptr);
    heap::FailNth(1);
    EXPECT_EQ(heap::AllocateText(n), nullptr);
    char* text = heap::AllocateText(n);
    EXPECT_NE(text, nullptr);
    heap::FailNth(0);
    heap::Release(first);
    heap::Release(third);
    heap::Release(text);
    EXPECT_EQ(heap::LiveAllocations(), liveBefore);
  }
}

}  // namespace

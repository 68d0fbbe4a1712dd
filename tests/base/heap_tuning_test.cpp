// The heap's tuning takes effect: after it, a block of a few MiB comes from the heap
// instead of a mapping of its own (which the kernel zeroes on every allocation and
// takes back on every free). Sanitizer builds allocate through their own heap, which
// has no such tuning.
#include "platform/core/heap_tuning.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>

namespace {

TEST(HeapTuning, BlocksOfAFewMegabytesComeFromTheHeap) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator has no such tuning";
#else
  vok::platform::tuneHeap();
  const auto mappedBefore = mallinfo2().hblks;
  void* block = std::malloc(4 * 1024 * 1024);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(mallinfo2().hblks, mappedBefore);
  std::free(block);
#endif
}

}  // namespace

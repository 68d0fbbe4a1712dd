#pragma once
// The memory the process's allocations hold at the moment: the portal under test runs in
// the test's own process, so its growth while clients press it is read here (its resident
// size would count what the sanitizers keep of freed blocks, long after).
#include <malloc.h>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace vok::test {

inline long long heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
  const struct mallinfo2 m = mallinfo2();
  return static_cast<long long>(m.uordblks + m.hblkhd);
#endif
}

}  // namespace vok::test

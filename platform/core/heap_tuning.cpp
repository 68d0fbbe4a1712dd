#include "platform/core/heap_tuning.h"

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vok::platform {

namespace {

#if defined(__GLIBC__)
void setUnlessGiven(const char* environmentName, int option, int value) {
  if (const char* given = std::getenv(environmentName); given && *given) return;
  (void)mallopt(option, value);  // 0 only for a value out of range: the default stays
}
#endif

}  // namespace

void tuneHeap() {
#if defined(__GLIBC__)
  constexpr int kMiB = 1024 * 1024;
  setUnlessGiven("MALLOC_TRIM_THRESHOLD_", M_TRIM_THRESHOLD, 64 * kMiB);
  setUnlessGiven("MALLOC_TOP_PAD_", M_TOP_PAD, 16 * kMiB);
  // Fixed at glibc's largest dynamic value: a block is mapped on its own only when it is
  // that big.
  setUnlessGiven("MALLOC_MMAP_THRESHOLD_", M_MMAP_THRESHOLD, 32 * kMiB);
#endif
}

}  // namespace vok::platform

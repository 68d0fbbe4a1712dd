#include "platform/core/heap_tuning.h"

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vok::platform {

void tuneHeap() {
#if defined(__GLIBC__)
  // Blocks up to 16 MiB come from the heap rather than from their own mapping, and the
  // heap's top is given back only beyond 64 MiB free. Setting either fixes both, so the
  // library no longer moves them as it goes. A refusal (a sanitizer's allocator) leaves
  // the defaults, which are merely slower.
  constexpr int kMmapThreshold = 16 * 1024 * 1024;
  constexpr int kTrimThreshold = 64 * 1024 * 1024;
  (void)mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
  (void)mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
#endif
}

}  // namespace vok::platform

#include "Platform/Core/Allocator.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Core {

void TuneAllocatorForLargeBlocks() {
#if defined(__GLIBC__)
  // A fixed threshold also stops glibc raising it after each large free (its default),
  // which would move the pictures of later scenes back into the heap.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 10);
#endif
}

}  // namespace Core

/*
 * Issues process-wide unique keys from one atomic counter, starting at 1.
 */
#include "Platform/Core/Keyed.h"

namespace Core {

uint64_t NextUniqueKey() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace Core

#include "Platform/Framework/MemoryPool.h"

namespace Framework {

std::unordered_map<std::type_index, std::vector<std::unique_ptr<IMemory>>>& MemoryPool::Free() {
  // Never destroyed: objects released during static destruction at exit still find it.
  static auto* free = new std::unordered_map<std::type_index, std::vector<std::unique_ptr<IMemory>>>();
  return *free;
}

}  // namespace Framework

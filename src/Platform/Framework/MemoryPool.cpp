#include "Platform/Framework/MemoryPool.h"

namespace Framework {

std::unordered_map<std::type_index, std::vector<std::unique_ptr<IMemory>>>& MemoryPool::Free() {
  static std::unordered_map<std::type_index, std::vector<std::unique_ptr<IMemory>>> free;
  return free;
}

}  // namespace Framework

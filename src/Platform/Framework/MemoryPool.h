// A pool of reusable framework objects (event subscription sets and the like).
// Acquire hands out a cleared object; Release clears it and keeps it for the next
// Acquire of the same type.
#pragma once

#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace Framework {

class IMemory {
 public:
  virtual ~IMemory() = default;
  // Returns the object to its just-made state.
  virtual void Clear() = 0;
};

class MemoryPool {
 public:
  template <class T>
  static std::unique_ptr<T> Acquire() {
    static_assert(std::is_base_of_v<IMemory, T>, "pooled objects implement IMemory");
    auto& free = Free()[typeid(T)];
    if (!free.empty()) {
      std::unique_ptr<IMemory> obj = std::move(free.back());
      free.pop_back();
      return std::unique_ptr<T>(static_cast<T*>(obj.release()));
    }
    return std::make_unique<T>();
  }

  template <class T>
  static void Release(std::unique_ptr<T> obj) {
    if (!obj) return;
    obj->Clear();
    Free()[typeid(*obj)].push_back(std::unique_ptr<IMemory>(obj.release()));
  }

  template <class T>
  static size_t FreeCount() {
    return Free()[typeid(T)].size();
  }
  static void ClearAll() { Free().clear(); }

 private:
  static std::unordered_map<std::type_index, std::vector<std::unique_ptr<IMemory>>>& Free();
};

}  // namespace Framework

// A generic object pool: create, get, release and destroy callbacks, an optional check
// against releasing an item twice, a default capacity and a maximum number of idle
// items. Items above the maximum are destroyed on release instead of kept.
//
// Items are handles: an idle item whose object was freed meanwhile (its scene was
// unloaded) is skipped by Get.
#pragma once

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <vector>

namespace Engine {

template <class T>
class ObjectPool {
 public:
  ObjectPool(std::function<T()> create, std::function<void(T&)> onGet, std::function<void(T&)> onRelease,
             std::function<void(T&)> onDestroy, bool collectionCheck = true, int defaultCapacity = 10,
             int maxSize = 10000)
      : _create(std::move(create)),
        _onGet(std::move(onGet)),
        _onRelease(std::move(onRelease)),
        _onDestroy(std::move(onDestroy)),
        _collectionCheck(collectionCheck),
        _maxSize(maxSize) {
    if (maxSize <= 0) throw std::invalid_argument("a pool's maximum size must be positive");
    _idle.reserve(static_cast<size_t>(std::max(0, defaultCapacity)));
  }

  T Get() {
    while (!_idle.empty()) {
      T item = std::move(_idle.back());
      _idle.pop_back();
      if (!IsUsable(item)) continue;
      ++_active;
      if (_onGet) _onGet(item);
      return item;
    }
    T item = _create();
    ++_active;
    ++_all;
    if (_onGet) _onGet(item);
    return item;
  }

  void Release(T item) {
    if (_collectionCheck && std::find(_idle.begin(), _idle.end(), item) != _idle.end())
      throw std::logic_error("Trying to release an object that has already been released to the pool.");
    if (_active > 0) --_active;
    if (_onRelease) _onRelease(item);
    if (static_cast<int>(_idle.size()) < _maxSize) {
      _idle.push_back(std::move(item));
    } else {
      --_all;
      if (_onDestroy) _onDestroy(item);
    }
  }

  // Destroys every idle item.
  void Clear() {
    auto idle = std::move(_idle);
    _idle.clear();
    for (auto& item : idle) {
      --_all;
      if (_onDestroy && IsUsable(item)) _onDestroy(item);
    }
  }

  int CountInactive() const { return static_cast<int>(_idle.size()); }
  int CountActive() const { return _active; }
  int CountAll() const { return _all; }
  int MaxSize() const { return _maxSize; }

 private:
  static bool IsUsable(const T& item) {
    if constexpr (requires { item.IsAlive(); }) {
      return item.IsAlive();
    } else {
      return true;
    }
  }

  std::function<T()> _create;
  std::function<void(T&)> _onGet, _onRelease, _onDestroy;
  bool _collectionCheck;
  int _maxSize;
  std::vector<T> _idle;
  int _active = 0;
  int _all = 0;
};

}  // namespace Engine

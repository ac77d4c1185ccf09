// The one listener list every callback container is built on (frame hooks, the event
// bus, the update driver, timers, UI event lists, focus / destroy / cancellation
// callbacks, the sign-in listeners). One rule for changes during dispatch:
//
// - Entries are called in ascending order key, then in the order they were added.
// - An entry added while the list is being dispatched is pending: it is first called by
//   the next dispatch that starts after the outermost one has returned.
// - An entry removed while the list is being dispatched is flagged and never called
//   again, not even later in the same pass; flagged entries are swept when the outermost
//   dispatch returns (depth counter).
// - An entry whose owner is gone (its value has `IsLive()` and answers false, e.g. a
//   Core::Delegate bound to a destroyed Keyed owner) is skipped and swept the same way.
// - The entry being called stays alive until its call returns, even when it removes
//   itself or clears the list; if the call destroys the list itself, the pass stops there.
//
// Identity is a CallbackId (a delegate's owner plus method, or a counter id in Method);
// adding an id that is already there is refused.
#pragma once

#include "Platform/Core/Delegate.h"
#include "Platform/Core/Log.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace Core {

template <class T>
class ListenerList {
 public:
  ListenerList() = default;
  ListenerList(const ListenerList&) = delete;
  ListenerList& operator=(const ListenerList&) = delete;
  ListenerList(ListenerList&& o) noexcept { *this = std::move(o); }
  ListenerList& operator=(ListenerList&& o) noexcept {
    _items = std::move(o._items);
    _pending = std::move(o._pending);
    _depth = std::exchange(o._depth, 0);
    return *this;
  }
  ~ListenerList() {
    if (_alive) *_alive = false;
  }

  // False when an entry with this id is already there.
  bool Add(CallbackId id, T value, int order = 0) {
    if (Contains(id)) return false;
    auto node = std::make_shared<Node>(Node{id, order, std::move(value), false});
    if (_depth > 0) {
      _pending.push_back(std::move(node));
    } else {
      Insert(std::move(node));
    }
    return true;
  }

  // For owners that hand out plain numbers: adds under the next number of this list
  // (1, 2, ...; never reused) and removes by it.
  uint32_t AddNumbered(T value, int order = 0) {
    const uint32_t number = _nextNumber++;
    Add(Numbered(number), std::move(value), order);
    return number;
  }
  bool RemoveNumbered(uint32_t number) { return Remove(Numbered(number)); }
  static constexpr CallbackId Numbered(uint32_t number) { return {0, number}; }

  bool Remove(CallbackId id) {
    return RemoveIf([&](const CallbackId& e, const T&) { return e == id; }) > 0;
  }

  // Removes every entry for which pred(id, value) holds; returns how many.
  template <class Pred>
  size_t RemoveIf(Pred&& pred) {
    size_t n = 0;
    for (auto* list : {&_items, &_pending}) {
      for (auto& node : *list) {
        if (!node->Removed && pred(std::as_const(node->Id), std::as_const(node->Value))) {
          node->Removed = true;
          ++n;
        }
      }
    }
    if (n > 0 && _depth == 0) Sweep();
    return n;
  }

  void Clear() {
    RemoveIf([](const CallbackId&, const T&) { return true; });
  }

  bool Contains(CallbackId id) const { return Find(id) != nullptr; }

  // The live entry with this id, or null. Valid until the list next changes.
  T* Find(CallbackId id) { return const_cast<T*>(std::as_const(*this).Find(id)); }
  const T* Find(CallbackId id) const {
    for (auto* list : {&_items, &_pending})
      for (auto& node : *list)
        if (!node->Removed && node->Id == id && IsLive(node->Value)) return &node->Value;
    return nullptr;
  }

  // Entries that would be called by a dispatch starting now or later.
  size_t Count() const {
    size_t n = 0;
    for (auto* list : {&_items, &_pending})
      for (auto& node : *list) n += !node->Removed && IsLive(node->Value);
    return n;
  }
  bool Empty() const { return Count() == 0; }
  bool Dispatching() const { return _depth > 0; }

  // Calls call(value) for each entry, by the rule above. With a `context`, an exception
  // from one entry is logged under that name and the pass goes on; without, it leaves
  // Dispatch (the list is settled first).
  template <class F>
  void Dispatch(F&& call, std::string_view context = {}) {
    if (!_alive) _alive = std::make_shared<bool>(true);
    std::shared_ptr<bool> alive = _alive;
    ++_depth;
    struct Settle {
      ListenerList* List;
      const std::shared_ptr<bool>& Alive;
      ~Settle() {
        if (*Alive && --List->_depth == 0) List->Sweep();
      }
    } settle{this, alive};
    const size_t count = _items.size();
    for (size_t i = 0; i < count && *alive; ++i) {
      std::shared_ptr<Node> node = _items[i];  // kept alive through its own call
      if (node->Removed) continue;
      if (!IsLive(node->Value)) {
        node->Removed = true;
        continue;
      }
      if (context.empty()) {
        call(node->Value);
        continue;
      }
      try {
        call(node->Value);
      } catch (const std::exception& e) {
        Log::Exception(e, context);
      }
    }
  }

 private:
  struct Node {
    CallbackId Id;
    int Order;
    T Value;
    bool Removed;
  };

  static bool IsLive(const T& value) {
    if constexpr (requires { value.IsLive(); }) {
      return value.IsLive();
    } else {
      return true;
    }
  }

  void Insert(std::shared_ptr<Node> node) {
    auto pos = std::upper_bound(_items.begin(), _items.end(), node->Order,
                                [](int order, const std::shared_ptr<Node>& n) { return order < n->Order; });
    _items.insert(pos, std::move(node));
  }

  void Sweep() {
    std::erase_if(_items, [](const std::shared_ptr<Node>& n) { return n->Removed || !IsLive(n->Value); });
    auto pending = std::move(_pending);
    _pending.clear();
    for (auto& node : pending)
      if (!node->Removed) Insert(std::move(node));
  }

  std::vector<std::shared_ptr<Node>> _items;
  std::vector<std::shared_ptr<Node>> _pending;
  int _depth = 0;
  uint32_t _nextNumber = 1;
  // Created on first dispatch; tells a dispatch in progress that the list was destroyed.
  std::shared_ptr<bool> _alive;
};

// The usual case: a list of delegates keyed by their own identity.
template <class... Args>
class DelegateList {
 public:
  using Listener = Delegate<void(Args...)>;

  bool Add(Listener listener, int order = 0) {
    const CallbackId id = listener.Id();
    return _list.Add(id, std::move(listener), order);
  }
  bool Remove(const Listener& listener) { return _list.Remove(listener.Id()); }
  bool Remove(CallbackId id) { return _list.Remove(id); }
  void Clear() { _list.Clear(); }
  bool Contains(const Listener& listener) const { return _list.Contains(listener.Id()); }
  size_t Count() const { return _list.Count(); }
  bool Empty() const { return _list.Empty(); }

  void Invoke(std::string_view context, Args... args) {
    _list.Dispatch([&](const Listener& l) { l(args...); }, context);
  }

 private:
  ListenerList<Listener> _list;
};

}  // namespace Core

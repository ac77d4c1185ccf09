// Engine objects and generation-checked handles.
//
// Every scene object, transform and component is an Object with a slot in one table.
// A Handle<T> stores the slot index and generation; when the object is freed the slot's
// generation moves on, so a stale handle reads as empty (IsAlive() false) instead of
// pointing at freed memory. Code outside the engine keeps handles, never raw pointers,
// across frames.
#pragma once

#include "Platform/Core/Keyed.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace Engine {

struct ObjectId {
  uint32_t Index = 0;
  uint32_t Generation = 0;
  constexpr bool operator==(const ObjectId&) const = default;
  constexpr bool IsNull() const { return Index == 0; }
};

class Object;

// Slot table behind handles. Index 0 is never used, so a default id is null.
class ObjectTable {
 public:
  static ObjectId Register(Object* object);
  static void Unregister(ObjectId id);
  static Object* Resolve(ObjectId id) {
    auto& slots = Slots();
    if (id.Index == 0 || id.Index >= slots.size()) return nullptr;
    const Slot& s = slots[id.Index];
    return s.Generation == id.Generation ? s.Ptr : nullptr;
  }
  static size_t LiveCount();

 private:
  struct Slot {
    Object* Ptr = nullptr;
    uint32_t Generation = 1;
  };
  static std::vector<Slot>& Slots();
  static std::vector<uint32_t>& FreeList();
};

// Thrown when code dereferences a handle whose object is gone.
class MissingReferenceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Object : public Core::Keyed {
 public:
  Object() : _id(ObjectTable::Register(this)) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  ~Object() override { ObjectTable::Unregister(_id); }

  ObjectId Id() const { return _id; }
  // Destroy() was called; the object is freed at the end of the frame.
  bool IsDestroying() const { return _destroying; }

 protected:
  friend class World;
  bool _destroying = false;

 private:
  ObjectId _id;
};

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* object) : _id(object ? object->Id() : ObjectId{}), _ptr(object) {}
  Handle(T& object) : Handle(&object) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Handle(const Handle<U>& other) : _id(other.Id()), _ptr(other.Get()) {
    if (!_ptr) _id = {};
  }

  // The object, or nullptr once it has been freed.
  T* Get() const { return _ptr && ObjectTable::Resolve(_id) ? _ptr : nullptr; }
  bool IsAlive() const { return Get() != nullptr; }
  explicit operator bool() const { return IsAlive(); }
  T* operator->() const { return &Checked(); }
  T& operator*() const { return Checked(); }
  ObjectId Id() const { return _id; }
  void Reset() { *this = Handle(); }

  template <class U>
  Handle<U> As() const {
    return Handle<U>(dynamic_cast<U*>(Get()));
  }

  bool operator==(const Handle& o) const { return _id == o._id; }
  bool operator==(const T* o) const { return Get() == o; }

 private:
  T& Checked() const {
    T* p = Get();
    if (!p) {
      if (_id.IsNull()) throw MissingReferenceError("This handle was never set to an object");
      throw MissingReferenceError("The object behind this handle has been destroyed");
    }
    return *p;
  }

  ObjectId _id;
  T* _ptr = nullptr;
};

}  // namespace Engine

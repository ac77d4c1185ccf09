// A callable with an identity: (owner key, method id). Two delegates bound to the same
// method of the same object compare equal, so a listener added with Bind<&T::M>(this)
// is removed by another Bind<&T::M>(this). A delegate bound to a Keyed owner does
// nothing once that owner is destroyed. Lambdas get a fresh identity per delegate.
#pragma once

#include "Platform/Core/Keyed.h"

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace Core {

struct CallbackId {
  uint64_t Owner = 0;
  uint64_t Method = 0;
  constexpr bool operator==(const CallbackId&) const = default;
  constexpr bool IsEmpty() const { return Owner == 0 && Method == 0; }
};

namespace Detail {
template <auto Method>
uint64_t MethodId() {
  static const uint64_t id = NextUniqueKey();
  return id;
}
}  // namespace Detail

template <class Signature>
class Delegate;

template <class R, class... Args>
class Delegate<R(Args...)> {
 public:
  Delegate() = default;

  // A lambda or function with its own fresh identity, optionally tied to an owner's life.
  template <class F, class = std::enable_if_t<std::is_invocable_r_v<R, F&, Args...> &&
                                              !std::is_same_v<std::decay_t<F>, Delegate>>>
  Delegate(F&& fn) : _fn(std::forward<F>(fn)), _id{0, NextUniqueKey()} {}

  template <class F>
  static Delegate Owned(const Keyed& owner, F&& fn) {
    Delegate d(std::forward<F>(fn));
    d._id.Owner = owner.Key();
    d._life = owner.LifeToken();
    d._guarded = true;
    return d;
  }

  // Binds a member function; identity is (object, method).
  template <auto Method, class T>
  static Delegate Bind(T* object) {
    static_assert(std::is_base_of_v<Keyed, T>, "Bind needs a Keyed owner");
    Delegate d;
    d._fn = [object](Args... args) -> R { return (object->*Method)(std::forward<Args>(args)...); };
    d._id = {object->Key(), Detail::MethodId<Method>()};
    d._life = object->LifeToken();
    d._guarded = true;
    return d;
  }

  explicit operator bool() const { return static_cast<bool>(_fn); }
  CallbackId Id() const { return _id; }
  bool operator==(const Delegate& o) const { return _id == o._id && !_id.IsEmpty(); }
  // False once a bound owner is gone.
  bool IsLive() const { return _fn && (!_guarded || !_life.expired()); }

  R operator()(Args... args) const {
    if (!IsLive()) {
      if constexpr (std::is_void_v<R>) return;
      else return R{};
    }
    return _fn(std::forward<Args>(args)...);
  }

 private:
  std::function<R(Args...)> _fn;
  CallbackId _id;
  std::weak_ptr<void> _life;
  bool _guarded = false;
};

using Action = Delegate<void()>;

}  // namespace Core

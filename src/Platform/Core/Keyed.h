// Identity for listeners and scheduled callbacks. Every object that owns callbacks
// derives from Keyed: it gets a process-unique 64-bit key (never reused) and a life
// token, so a callback bound to it can tell that its owner is gone instead of
// touching freed memory.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace Core {

uint64_t NextUniqueKey();

class Keyed {
 public:
  Keyed() : _key(NextUniqueKey()), _life(std::make_shared<char>(0)) {}
  // A copy is a different owner: fresh key and token.
  Keyed(const Keyed&) : Keyed() {}
  Keyed& operator=(const Keyed&) { return *this; }
  virtual ~Keyed() = default;

  uint64_t Key() const { return _key; }
  std::weak_ptr<void> LifeToken() const { return _life; }

 private:
  uint64_t _key;
  std::shared_ptr<void> _life;
};

}  // namespace Core

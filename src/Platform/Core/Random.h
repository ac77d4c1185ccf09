// Seeded random source. `Shared()` is the game's one stream, seeded by `--seed` so that
// a run with a fixed frame time is reproducible; components draw from it.
#pragma once

#include <cstdint>
#include <random>

namespace Core {

class Random {
 public:
  explicit Random(uint64_t seed = 0x5EED) : _engine(seed) {}

  void Seed(uint64_t seed) { _engine.seed(seed); }
  // Uniform float in [min, max].
  float Range(float min, float max);
  // Uniform int in [min, maxExclusive); min when the range is empty.
  int Range(int min, int maxExclusive);
  // Uniform float in [0, 1].
  float Value() { return Range(0.0f, 1.0f); }
  // A raw 64-bit draw (seeds of sub-streams).
  uint64_t Next() { return _engine(); }
  // The next raw draw without taking it: a fingerprint of the stream's state.
  uint64_t Peek() const {
    std::mt19937_64 copy = _engine;
    return copy();
  }

  static Random& Shared();

 private:
  std::mt19937_64 _engine;
};

}  // namespace Core

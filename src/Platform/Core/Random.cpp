#include "Platform/Core/Random.h"

namespace Core {

float Random::Range(float min, float max) {
  if (!(max > min)) return min;
  // Closed interval: draw on [0, 1] with 24 bits so that both ends are reachable.
  uint64_t bits = _engine() >> 40;
  float t = static_cast<float>(bits) / static_cast<float>((1u << 24) - 1);
  return min + (max - min) * t;
}

int Random::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  std::uniform_int_distribution<int> dist(min, maxExclusive - 1);
  return dist(_engine);
}

Random& Random::Shared() {
  static Random shared;
  return shared;
}

}  // namespace Core

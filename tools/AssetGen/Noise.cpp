/*
 * Offers two kinds of randomness: a stream whose state moves on with each draw, and noise that
 * depends only on its arguments. Value and Range draw from Next, so adding or reordering calls
 * changes the results that follow. Fbm sums layers of ValueNoise, which blends the Hash2 values of
 * the four surrounding lattice points.
 */
#include "AssetGen/Noise.h"

#include <cmath>

namespace AssetGen {

uint64_t Rng::Next() {
  // SplitMix64.
  uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Keeps the top 24 bits, which a float holds exactly, so the largest result is just below 1 and
// never rounds up to it.
float Rng::Value() { return static_cast<float>(Next() >> 40) / static_cast<float>(1ull << 24); }

int Rng::Range(int lo, int hiExclusive) {
  // An empty range returns `lo` without using up a draw.
  if (hiExclusive <= lo) return lo;
  return lo + static_cast<int>(Next() % static_cast<uint64_t>(hiExclusive - lo));
}

float Hash2(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 0x8DA6B343u ^ static_cast<uint32_t>(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
  h ^= h >> 13;
  h *= 0x5BD1E995u;
  h ^= h >> 15;
  return static_cast<float>(h >> 8) / static_cast<float>(1u << 24);
}

float ValueNoise(float x, float y, uint32_t seed, int periodX, int periodY) {
  int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  float fx = x - static_cast<float>(ix), fy = y - static_cast<float>(iy);
  // `%` keeps the sign of a negative value, hence the second step: -1 with period 4 becomes -1 + 4
  // = 3.
  auto wrap = [](int v, int p) { return p > 0 ? ((v % p) + p) % p : v; };
  int x0 = wrap(ix, periodX), x1 = wrap(ix + 1, periodX), y0 = wrap(iy, periodY), y1 = wrap(iy + 1, periodY);
  // These weights are flat at 0 and 1, so no creases show along the lattice lines.
  float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  float a = Hash2(x0, y0, seed), b = Hash2(x1, y0, seed), c = Hash2(x0, y1, seed), d = Hash2(x1, y1, seed);
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

float Fbm(float x, float y, uint32_t seed, int octaves, int periodX, int periodY) {
  float sum = 0, weight = 0.5f, total = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += ValueNoise(x, y, seed + static_cast<uint32_t>(i) * 101u, periodX, periodY) * weight;
    total += weight;
    x *= 2;
    y *= 2;
    // The periods double with the frequency, so each layer tiles over the same distance; 0 stays
    // 0, meaning no wrap.
    periodX *= 2;
    periodY *= 2;
    weight *= 0.5f;
  }
  // Three octaves weigh 0.5 + 0.25 + 0.125 = 0.875; dividing by that restores the full range.
  return sum / total;
}

}  // namespace AssetGen

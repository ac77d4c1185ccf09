// Deterministic randomness for the generators: a seeded stream and lattice value noise.
// Written out by hand (no standard distributions) so the same seed gives the same
// assets with any standard library.
#pragma once

#include <cstdint>

namespace AssetGen {

class Rng {
 public:
  explicit Rng(uint64_t seed) : _state(seed) {}
  uint64_t Next();
  // Uniform in [0, 1).
  float Value();
  float Range(float lo, float hi) { return lo + (hi - lo) * Value(); }
  int Range(int lo, int hiExclusive);

 private:
  uint64_t _state;
};

// Hash of a lattice point to [0, 1).
float Hash2(int x, int y, uint32_t seed);
// Smooth value noise in [0, 1]; `periodX`/`periodY` > 0 wrap the lattice so the noise tiles.
float ValueNoise(float x, float y, uint32_t seed, int periodX = 0, int periodY = 0);
// Sum of `octaves` noise layers, each twice the frequency and half the weight; in [0, 1].
float Fbm(float x, float y, uint32_t seed, int octaves, int periodX = 0, int periodY = 0);

}  // namespace AssetGen

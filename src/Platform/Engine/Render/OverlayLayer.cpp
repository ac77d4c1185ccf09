/*
 * Compares this frame's running draw hashes with the last frame's to find a stable prefix, stores
 * that prefix's image as tiles and later blends it onto the target. Decide has to run before Keep
 * in a frame, since Keep takes its seed and key from the hashes Decide has just stored.
 * ComposeOnto and Hides work from the tile map and treat a draw count of 0 as no layer.
 */
#include "Platform/Engine/Render/OverlayLayer.h"

#include "Platform/Engine/Render/SoftwareBlend.h"

#include <algorithm>
#include <cstring>

namespace Engine {

OverlayLayer::Plan OverlayLayer::Decide(uint64_t seed, std::vector<uint64_t>& hashes, size_t flattenable) {
  const size_t limit = std::min(hashes.size(), flattenable);
  size_t stable = 0;
  // Another seed leaves `stable` at 0 and fails the validity test below too, so that frame draws
  // everything.
  if (seed == _lastSeed)
    while (stable < limit && stable < _last.size() && hashes[stable] == _last[stable]) ++stable;
  // Only after the comparison: from here `_last` holds this frame's hashes and the caller's vector
  // the older ones.
  _last.swap(hashes);
  _lastSeed = seed;
  // The running hash after the layer's last draw stands for every draw up to it.
  const bool valid = _count > 0 && _seed == seed && _count <= limit && _last[_count - 1] == _key;
  Plan plan;
  // With 3 draws held and 5 stable, the layer is remade with 5; with 2 stable it is used as it is,
  // since the key shows its 3 draws match this frame's.
  if (valid && stable <= _count) {
    plan.FromLayer = _count;
  } else if (stable > 0) {
    // A longer stable prefix, or the old one is gone: remade once it held for two frames.
    plan.FromLayer = stable;
    plan.Rebuild = true;
  }
  if (plan.FromLayer == 0) Unused();
  else _idle = 0;
  return plan;
}

void OverlayLayer::Unused() {
  if (_count > 0 && ++_idle >= kIdleFrames) {
    // The swap gives the memory back, which clear() would not.
    std::vector<uint32_t>().swap(_pixels);
    _count = 0;
  }
}

// Needs a FromLayer of at least 1, as the key is the hash just before that index.
void OverlayLayer::Keep(const uint32_t* pixels, int pitch, int width, int height, const Plan& plan) {
  _width = width;
  _height = height;
  // Rounded up: a width of 100 gives 4 columns, the last one 4 pixels wide.
  _columns = (width + kTile - 1) / kTile;
  _rows = (height + kTile - 1) / kTile;
  const size_t tiles = static_cast<size_t>(_columns) * static_cast<size_t>(_rows);
  _tiles.assign(tiles, kClear);
  _uniform.assign(tiles, 0);
  _offsets.assign(tiles, 0);
  size_t kept = 0;
  for (int ty = 0; ty < _rows; ++ty)
    for (int tx = 0; tx < _columns; ++tx) {
      uint32_t any = 0, all = 0xffffffffu;
      bool same = true;
      const int x0 = tx * kTile, x1 = std::min(width, x0 + kTile);
      const uint32_t first = pixels[static_cast<ptrdiff_t>(ty * kTile) * pitch + x0];
      for (int y = ty * kTile; y < std::min(height, (ty + 1) * kTile); ++y) {
        const uint32_t* row = pixels + static_cast<ptrdiff_t>(y) * pitch;
        for (int x = x0; x < x1; ++x) {
          any |= row[x];
          all &= row[x];
          same &= row[x] == first;
        }
      }
      const size_t i = static_cast<size_t>(ty * _columns + tx);
      // The order matters: an all-zero tile is also uniform, and a one-value opaque tile has to
      // count as uniform to store no pixels. The AND of the pixels has alpha 255 only if each of
      // them does.
      _tiles[i] = any == 0 ? kClear : same ? kUniform : (all >> 24) == 255 ? kOpaque : kMixed;
      _uniform[i] = first;
      if (_tiles[i] == kOpaque || _tiles[i] == kMixed) _offsets[i] = static_cast<uint32_t>(kTilePixels * kept++);
    }
  // Sized exactly, the old image freed first: no second one held at once.
  if (_pixels.size() != kTilePixels * kept) {
    std::vector<uint32_t>().swap(_pixels);
    _pixels.resize(kTilePixels * kept);
  }
  for (size_t i = 0; i < tiles; ++i) {
    if (_tiles[i] != kOpaque && _tiles[i] != kMixed) continue;
    const int x0 = static_cast<int>(i % static_cast<size_t>(_columns)) * kTile, y0 = static_cast<int>(i / static_cast<size_t>(_columns)) * kTile;
    const int w = std::min(width - x0, kTile), h = std::min(height - y0, kTile);
    for (int y = 0; y < h; ++y)
      std::memcpy(&_pixels[_offsets[i] + static_cast<size_t>(y) * kTile], pixels + static_cast<ptrdiff_t>(y0 + y) * pitch + x0,
                  static_cast<size_t>(w) * sizeof(uint32_t));
  }
  _seed = _lastSeed;
  _count = plan.FromLayer;
  _key = _last[_count - 1];
  _idle = 0;
}

void OverlayLayer::ComposeOnto(uint32_t* pixels, int pitch) const {
  if (_count == 0) return;
  for (int ty = 0; ty < _rows; ++ty) {
    const int y0 = ty * kTile, h = std::min(_height - y0, kTile);
    const size_t base = static_cast<size_t>(ty * _columns);
    for (int tx = 0; tx < _columns;) {
      const size_t i = base + static_cast<size_t>(tx);
      const int x0 = tx * kTile;
      uint32_t* to = pixels + static_cast<ptrdiff_t>(y0) * pitch + x0;
      if (_tiles[i] == kUniform) {
        // Neighbouring tiles of the same value in one go.
        int end = tx + 1;
        while (end < _columns && _tiles[base + static_cast<size_t>(end)] == kUniform && _uniform[base + static_cast<size_t>(end)] == _uniform[i]) ++end;
        // At a width of 100, a run over tiles 2 and 3 is min(100, 128) - 64 = 36 pixels wide.
        SoftwareBlend::ComposeOverUniform(_uniform[i], to, pitch, std::min(_width, end * kTile) - x0, h);
        tx = end;
        continue;
      }
      const int w = std::min(_width - x0, kTile);
      const uint32_t* from = _pixels.data() + _offsets[i];
      if (_tiles[i] == kOpaque) {
        for (int y = 0; y < h; ++y)
          std::memcpy(to + static_cast<ptrdiff_t>(y) * pitch, from + static_cast<ptrdiff_t>(y) * kTile,
                      static_cast<size_t>(w) * sizeof(uint32_t));
      } else if (_tiles[i] == kMixed) {
        SoftwareBlend::ComposeOver(from, kTile, to, pitch, w, h);
      }
      ++tx;
    }
  }
}

bool OverlayLayer::Hides(int x0, int y0, int x1, int y1) const {
  if (_count == 0) return false;
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, _width);
  y1 = std::min(y1, _height);
  if (x1 <= x0 || y1 <= y0) return false;  // off the layer: left to culling
  // The far bounds are exclusive, hence the -1: x1 = 64 ends in tile 1, not 2.
  for (int ty = y0 / kTile; ty <= (y1 - 1) / kTile; ++ty)
    for (int tx = x0 / kTile; tx <= (x1 - 1) / kTile; ++tx)
      if (!Opaque(static_cast<size_t>(ty * _columns + tx))) return false;
  return true;
}

// With no hashes left to compare, the next Decide finds nothing stable, so a new layer comes a
// frame later at the earliest.
void OverlayLayer::Forget() {
  std::vector<uint32_t>().swap(_pixels);
  _last.clear();
  _lastSeed = 0;
  _count = 0;
  _idle = 0;
}

}  // namespace Engine

#include "Platform/Engine/Render/OverlayLayer.h"

#include "Platform/Engine/Render/SoftwareBlend.h"

#include <algorithm>
#include <cstring>

namespace Engine {

OverlayLayer::Plan OverlayLayer::Decide(uint64_t seed, std::vector<uint64_t>& hashes, size_t flattenable) {
  const size_t limit = std::min(hashes.size(), flattenable);
  size_t stable = 0;
  if (seed == _lastSeed)
    while (stable < limit && stable < _last.size() && hashes[stable] == _last[stable]) ++stable;
  _last.swap(hashes);
  _lastSeed = seed;
  // The running hash after the layer's last draw stands for every draw up to it.
  const bool valid = _count > 0 && _seed == seed && _count <= limit && _last[_count - 1] == _key;
  Plan plan;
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
    std::vector<uint32_t>().swap(_pixels);
    _count = 0;
  }
}

void OverlayLayer::Keep(const uint32_t* pixels, int pitch, int width, int height, const Plan& plan) {
  _width = width;
  _height = height;
  _columns = (width + kTile - 1) / kTile;
  _rows = (height + kTile - 1) / kTile;
  _pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y)
    std::memcpy(&_pixels[static_cast<size_t>(y) * static_cast<size_t>(width)], pixels + static_cast<ptrdiff_t>(y) * pitch,
                static_cast<size_t>(width) * sizeof(uint32_t));
  _tiles.assign(static_cast<size_t>(_columns) * static_cast<size_t>(_rows), kClear);
  for (int ty = 0; ty < _rows; ++ty)
    for (int tx = 0; tx < _columns; ++tx) {
      uint32_t any = 0, all = 0xffffffffu;
      const int x0 = tx * kTile, x1 = std::min(width, x0 + kTile);
      for (int y = ty * kTile; y < std::min(height, (ty + 1) * kTile); ++y) {
        const uint32_t* row = &_pixels[static_cast<size_t>(y) * static_cast<size_t>(width)];
        for (int x = x0; x < x1; ++x) {
          any |= row[x];
          all &= row[x];
        }
      }
      _tiles[static_cast<size_t>(ty * _columns + tx)] = any == 0 ? kClear : (all >> 24) == 255 ? kOpaque : kMixed;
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
    const uint8_t* tiles = &_tiles[static_cast<size_t>(ty * _columns)];
    for (int tx = 0; tx < _columns;) {
      // Neighbouring tiles of one kind in one go.
      int end = tx + 1;
      while (end < _columns && tiles[end] == tiles[tx]) ++end;
      const int x0 = tx * kTile, w = std::min(_width, end * kTile) - x0;
      const uint32_t* from = &_pixels[static_cast<size_t>(y0) * static_cast<size_t>(_width) + static_cast<size_t>(x0)];
      uint32_t* to = pixels + static_cast<ptrdiff_t>(y0) * pitch + x0;
      if (tiles[tx] == kOpaque) {
        for (int y = 0; y < h; ++y)
          std::memcpy(to + static_cast<ptrdiff_t>(y) * pitch, from + static_cast<ptrdiff_t>(y) * _width,
                      static_cast<size_t>(w) * sizeof(uint32_t));
      } else if (tiles[tx] == kMixed) {
        SoftwareBlend::ComposeOver(from, _width, to, pitch, w, h);
      }
      tx = end;
    }
  }
}

void OverlayLayer::Forget() {
  std::vector<uint32_t>().swap(_pixels);
  _last.clear();
  _lastSeed = 0;
  _count = 0;
  _idle = 0;
}

}  // namespace Engine

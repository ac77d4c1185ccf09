// The image of the overlay passes' leading draws while they stay the same from frame to
// frame (a dialog's dim, panels and texts over a world that keeps moving). It is kept
// premultiplied, as blending those draws onto transparent black leaves it, so a frame is
// the world, one composite of this layer (SoftwareBlend::ComposeOver), then only the
// draws after it. A coarse tile map keeps the composite to where the layer has pixels, and
// to plain copies where it is opaque. Software renderer only; the Renderer drives it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Engine {

class OverlayLayer {
 public:
  struct Plan {
    size_t FromLayer = 0;  // leading draws taken from the layer (0: draw every one)
    bool Rebuild = false;  // draw those into the layer first, on transparent black
  };
  // This frame's draws as running hashes (`seed` stands for what every draw depends on:
  // texture contents, the screen size), of which the first `flattenable` may go into a
  // layer. A layer is made of the draws that were the same in the last frame too.
  Plan Decide(uint64_t seed, std::vector<uint64_t>& hashes, size_t flattenable);
  // A frame that used no layer (drawn plainly or repeated); an idle layer is given up.
  void Unused();
  // Takes the layer from `pixels`, which hold only the planned draws on transparent black.
  void Keep(const uint32_t* pixels, int pitch, int width, int height, const Plan& plan);
  void ComposeOnto(uint32_t* pixels, int pitch) const;
  // Whether the layer hides every pixel of x0 <= x < x1, y0 <= y < y1 (SDL pixels): the
  // world beneath need not be drawn there.
  bool Hides(int x0, int y0, int x1, int y1) const;
  // The rectangles the layer does not hide, a band of tiles at a time: fn(x, y, w, h).
  template <class Fn>
  void ForEachShown(Fn fn) const {
    for (int ty = 0; ty < _rows; ++ty)
      for (int tx = 0; tx < _columns;) {
        int end = tx;
        while (end < _columns && !Opaque(static_cast<size_t>(ty * _columns + end))) ++end;
        if (end > tx) fn(tx * kTile, ty * kTile, std::min(_width, end * kTile) - tx * kTile, std::min(_height - ty * kTile, kTile));
        tx = end + 1;
      }
  }
  // Drops the image and what the last frame drew.
  void Forget();
  size_t Bytes() const { return _pixels.capacity() * sizeof(uint32_t); }

  static constexpr int kTile = 32;
  // Frames without use after which the image is freed.
  static constexpr int kIdleFrames = 90;

 private:
  enum Tile : uint8_t { kClear, kMixed, kOpaque, kUniform };

  bool Opaque(size_t tile) const {
    return _tiles[tile] == kOpaque || (_tiles[tile] == kUniform && (_uniform[tile] >> 24) == 255);
  }

  std::vector<uint64_t> _last;  // last frame's running hashes
  uint64_t _lastSeed = 0;
  // Only tiles with pixels of their own are kept, each kTile × kTile in a row (edge tiles
  // padded): clear and one-value tiles (most of a dim) cost nothing.
  std::vector<uint32_t> _pixels;
  std::vector<uint32_t> _offsets;  // of each kept tile's block in _pixels
  int _width = 0, _height = 0, _columns = 0, _rows = 0;
  std::vector<uint8_t> _tiles;
  std::vector<uint32_t> _uniform;  // the one pixel value of each kUniform tile
  static constexpr size_t kTilePixels = size_t(kTile) * kTile;
  uint64_t _seed = 0, _key = 0;  // what the image holds: the hash after its last draw
  size_t _count = 0;             // how many draws it holds (0: none)
  int _idle = 0;
};

}  // namespace Engine

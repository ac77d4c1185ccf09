// A rendered image on the CPU: RGBA, 8 bits per channel, rows from the top of the
// image down (memory order of every image format). Post-render hooks read one and
// write another; screenshots and test read-backs use it too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

struct Pixel {
  uint8_t R = 0, G = 0, B = 0, A = 0;
  constexpr bool operator==(const Pixel&) const = default;
};

class RenderImage {
 public:
  RenderImage() = default;
  RenderImage(int width, int height) { Resize(width, height); }

  int Width() const { return _width; }
  int Height() const { return _height; }
  int Pitch() const { return _width * 4; }
  bool Empty() const { return _width == 0 || _height == 0; }
  // Keeps nothing of the old contents when the size changes.
  void Resize(int width, int height);

  // R, G, B, A bytes; row y starts at Data() + y * Pitch().
  uint8_t* Data() { return _pixels.data(); }
  const uint8_t* Data() const { return _pixels.data(); }

  // y counted from the top row.
  Pixel At(int x, int y) const;
  void Set(int x, int y, Pixel p);
  // y counted from the bottom row, like Screen coordinates.
  Pixel AtScreen(int x, int y) const { return At(x, _height - 1 - y); }

  // The pass-through: same size and pixels as `source` (one memcpy when sizes match).
  void CopyFrom(const RenderImage& source);
  // Writes a PNG; false (with an Error logged) when it cannot.
  bool SavePng(const std::string& path) const;

 private:
  int _width = 0, _height = 0;
  std::vector<uint8_t> _pixels;
};

}  // namespace Engine

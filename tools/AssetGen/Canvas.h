// A floating-point RGBA image that the texture painters draw into, with anti-aliased
// shape fills driven by signed distances (see Shape.h), gradients and PNG output.
// Pixels are stored premultiplied so that layering is plain "over" compositing.
#pragma once

#include "AssetGen/Shape.h"

#include <functional>
#include <string>
#include <vector>

namespace AssetGen {

// Straight (not premultiplied) colour, components in [0, 1].
struct Color {
  float R = 0, G = 0, B = 0, A = 0;
};

// 0xRRGGBB with an alpha.
Color Hex(uint32_t rgb, float alpha = 1.0f);
Color Mix(Color a, Color b, float t);
Color WithAlpha(Color c, float alpha);
// Brightens towards white (amount > 0) or darkens towards black (amount < 0).
Color Shade(Color c, float amount);

// Colour at a point; the painters pass gradients through this.
using Paint = std::function<Color(float x, float y)>;

Paint Solid(Color c);
// Colour stops along the segment (x0,y0)-(x1,y1); `stops` are (position 0..1, colour) pairs.
Paint Linear(float x0, float y0, float x1, float y1, std::vector<std::pair<float, Color>> stops);
Paint Radial(float cx, float cy, float radius, std::vector<std::pair<float, Color>> stops);

class Canvas {
 public:
  Canvas() = default;
  Canvas(int width, int height);

  int Width() const { return _width; }
  int Height() const { return _height; }

  // Straight colour of a pixel (clamped to the image).
  Color Get(int x, int y) const;
  void Set(int x, int y, Color c);

  // Fills `shape` with `paint`. `feather` widens the edge ramp (1 = crisp anti-aliasing,
  // larger values give soft shadows and glows), `opacity` scales the result.
  void Fill(const Shape& shape, const Paint& paint, float feather = 1.0f, float opacity = 1.0f);
  void Fill(const Shape& shape, Color c, float feather = 1.0f, float opacity = 1.0f);
  // A band of `width` centred on the shape's edge.
  void Stroke(const Shape& shape, float width, Color c, float opacity = 1.0f);
  // The house style: a dark outline of `outline` pixels just inside the edge, then the fill.
  void FillOutlined(const Shape& shape, const Paint& paint, Color outlineColor, float outline);
  void FillOutlined(const Shape& shape, Color c, Color outlineColor, float outline);
  // Draws `src` scaled into the rectangle (x, y, w, h) with bilinear sampling.
  void Draw(const Canvas& src, float x, float y, float w, float h, float opacity = 1.0f);
  // Multiplies colour (not alpha) inside `shape`, for tinting a whole layer.
  void Tint(const Shape& shape, Color multiply);
  // Multiplies every pixel's alpha by `mask` (straight-alpha coverage of another canvas).
  void MaskBy(const Canvas& mask);
  // Blends `c` over every pixel with an opacity from `amount(x, y)`, keeping alpha.
  void Overlay(const std::function<float(float x, float y)>& amount, Color c);

  // Saves as PNG (RGBA); false with a message on failure.
  bool SavePng(const std::string& path, std::string* error) const;
  // 8-bit RGBA bytes, row by row, as they are written.
  std::vector<uint8_t> ToRgba8() const;

 private:
  void Blend(int x, int y, Color c, float coverage);

  int _width = 0;
  int _height = 0;
  std::vector<Color> _pixels;  // premultiplied
};

}  // namespace AssetGen

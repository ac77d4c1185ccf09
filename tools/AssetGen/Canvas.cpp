/*
 * Shapes are drawn as signed distance functions: each pixel centre gets a distance, which becomes
 * edge coverage, and a Paint supplies the colour there. The canvas stores float pixels with colour
 * premultiplied by alpha, while callers pass and receive straight colours; Set, Blend, Get and
 * ToRgba8 convert at that border. Code that writes `_pixels` directly must keep to the
 * premultiplied form. SavePng goes through ToRgba8 to get the 8-bit straight-alpha bytes for the
 * PNG.
 */
#include "AssetGen/Canvas.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace AssetGen {

namespace {
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

float Smoothstep(float e0, float e1, float x) {
  float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3.0f - 2.0f * t);
}

Color Premultiply(Color c) { return {c.R * c.A, c.G * c.A, c.B * c.A, c.A}; }

// Stops must be non-empty and sorted by position; outside their range the end colours hold. Two
// stops at the same position make a hard edge: with B and C both at 0.5, t = 0.5 gives B and
// anything just above starts from C.
Color Sample(const std::vector<std::pair<float, Color>>& stops, float t) {
  if (t <= stops.front().first) return stops.front().second;
  for (size_t i = 1; i < stops.size(); ++i) {
    if (t <= stops[i].first) {
      float span = stops[i].first - stops[i - 1].first;
      return Mix(stops[i - 1].second, stops[i].second, span > 0 ? (t - stops[i - 1].first) / span : 1.0f);
    }
  }
  return stops.back().second;
}
}  // namespace

Color Hex(uint32_t rgb, float alpha) {
  return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
          static_cast<float>(rgb & 0xFF) / 255.0f, alpha};
}

Color Mix(Color a, Color b, float t) {
  t = Clamp01(t);
  return {a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t, a.A + (b.A - a.A) * t};
}

Color WithAlpha(Color c, float alpha) { return {c.R, c.G, c.B, alpha}; }

// The target keeps the alpha, so only the colour moves. An amount of -0.25 takes a channel from
// 0.8 to 0.6; beyond -1 or 1 the result stays black or white.
Color Shade(Color c, float amount) {
  Color target = amount >= 0 ? Color{1, 1, 1, c.A} : Color{0, 0, 0, c.A};
  return Mix(c, target, std::fabs(amount));
}

Paint Solid(Color c) {
  return [c](float, float) { return c; };
}

Paint Linear(float x0, float y0, float x1, float y1, std::vector<std::pair<float, Color>> stops) {
  float dx = x1 - x0, dy = y1 - y0;
  // Projecting onto the axis gives 0 at the first point and 1 at the second: from (0,0) to (10,0),
  // the point (5,7) gives 50 / 100 = 0.5. The floor avoids dividing by zero when both points
  // coincide.
  float len2 = std::max(dx * dx + dy * dy, 1e-6f);
  return [=, stops = std::move(stops)](float x, float y) {
    return Sample(stops, ((x - x0) * dx + (y - y0) * dy) / len2);
  };
}

Paint Radial(float cx, float cy, float radius, std::vector<std::pair<float, Color>> stops) {
  return [=, stops = std::move(stops)](float x, float y) {
    return Sample(stops, std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / radius);
  };
}

Canvas::Canvas(int width, int height)
    : _width(width), _height(height), _pixels(static_cast<size_t>(width) * height) {}

// Reads outside the canvas repeat the nearest edge pixel, whereas Set ignores such coordinates.
// The canvas must not be empty.
Color Canvas::Get(int x, int y) const {
  x = std::clamp(x, 0, _width - 1);
  y = std::clamp(y, 0, _height - 1);
  Color p = _pixels[static_cast<size_t>(y) * _width + x];
  if (p.A <= 0) return {0, 0, 0, 0};
  return {p.R / p.A, p.G / p.A, p.B / p.A, p.A};
}

void Canvas::Set(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= _width || y >= _height) return;
  _pixels[static_cast<size_t>(y) * _width + x] = Premultiply(c);
}

// Source-over blending onto a premultiplied pixel. There is no bounds check, so callers must clip
// first.
void Canvas::Blend(int x, int y, Color c, float coverage) {
  float a = c.A * coverage;
  if (a <= 0) return;
  Color& d = _pixels[static_cast<size_t>(y) * _width + x];
  float k = 1.0f - a;
  d.R = c.R * a + d.R * k;
  d.G = c.G * a + d.G * k;
  d.B = c.B * a + d.B * k;
  d.A = a + d.A * k;
}

void Canvas::Fill(const Shape& shape, const Paint& paint, float feather, float opacity) {
  // The margin leaves room for the soft edge, which reaches half the feather beyond the outline.
  Bounds b = shape.Box.Grow(feather + 1.0f);
  int x0 = std::max(0, static_cast<int>(std::floor(b.MinX))), y0 = std::max(0, static_cast<int>(std::floor(b.MinY)));
  int x1 = std::min(_width - 1, static_cast<int>(std::ceil(b.MaxX))),
      y1 = std::min(_height - 1, static_cast<int>(std::ceil(b.MaxY)));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
      float d = shape.Distance(px, py);
      // Distances are negative inside. A sharp edge fades over one pixel, from full at d = -0.5 to
      // none at 0.5. A feather of 8 spreads the fade from -4 to 4, so d = 2 still gets about 0.16.
      float cov = feather <= 1.0f ? Clamp01(0.5f - d) : 1.0f - Smoothstep(-feather * 0.5f, feather * 0.5f, d);
      if (cov <= 0) continue;
      Blend(x, y, paint(px, py), cov * opacity);
    }
  }
}

void Canvas::Fill(const Shape& shape, Color c, float feather, float opacity) { Fill(shape, Solid(c), feather, opacity); }

void Canvas::Stroke(const Shape& shape, float width, Color c, float opacity) {
  // Taking the absolute distance turns the outline into a band centred on it, half inside and half
  // outside: at width 4 the band ends where d is -2 or 2.
  Shape band{[d = shape.Distance, h = width * 0.5f](float x, float y) { return std::fabs(d(x, y)) - h; },
             shape.Box.Grow(width)};
  Fill(band, c, 1.0f, opacity);
}

void Canvas::FillOutlined(const Shape& shape, const Paint& paint, Color outlineColor, float outline) {
  // The outline colour fills the whole shape first and the paint covers all but the rim, so the
  // order matters. A translucent paint lets the outline colour show through.
  Fill(shape, outlineColor);
  Fill(Offset(shape, -outline), paint);
}

void Canvas::FillOutlined(const Shape& shape, Color c, Color outlineColor, float outline) {
  FillOutlined(shape, Solid(c), outlineColor, outline);
}

void Canvas::Draw(const Canvas& src, float x, float y, float w, float h, float opacity) {
  int x0 = std::max(0, static_cast<int>(std::floor(x))), y0 = std::max(0, static_cast<int>(std::floor(y)));
  int x1 = std::min(_width - 1, static_cast<int>(std::ceil(x + w))),
      y1 = std::min(_height - 1, static_cast<int>(std::ceil(y + h)));
  // Source pixels per destination pixel; `w` and `h` must be above zero.
  float sx = static_cast<float>(src._width) / w, sy = static_cast<float>(src._height) / h;
  // Shrinking by more than 2x would alias with 4 taps, so average a small box per tap.
  int taps = std::max(1, static_cast<int>(std::ceil(std::max(sx, sy) / 2.0f)));
  // Repeats the border pixels, so taps near the edge never read outside the source.
  auto fetch = [&](int ix, int iy) {
    ix = std::clamp(ix, 0, src._width - 1);
    iy = std::clamp(iy, 0, src._height - 1);
    return src._pixels[static_cast<size_t>(iy) * src._width + ix];
  };
  for (int py = y0; py <= y1; ++py) {
    for (int px = x0; px <= x1; ++px) {
      float fx = (static_cast<float>(px) + 0.5f - x), fy = (static_cast<float>(py) + 0.5f - y);
      // Partial coverage of the destination rectangle's edge pixels.
      float cov = Clamp01(std::min({fx + 0.5f, w - fx + 0.5f, 1.0f})) * Clamp01(std::min({fy + 0.5f, h - fy + 0.5f, 1.0f}));
      if (cov <= 0) continue;
      Color acc{0, 0, 0, 0};
      for (int ty = 0; ty < taps; ++ty) {
        for (int tx = 0; tx < taps; ++tx) {
          // Spreads the taps evenly over the destination pixel; the final -0.5 turns a position
          // into an index relative to pixel centres. Shrinking 4 to 1 gives two taps per axis: for
          // the first pixel u is 0.5 and 2.5, blending source columns 0 with 1 and 2 with 3.
          float u = (fx - 0.5f + (static_cast<float>(tx) + 0.5f) / taps) * sx - 0.5f;
          float v = (fy - 0.5f + (static_cast<float>(ty) + 0.5f) / taps) * sy - 0.5f;
          int iu = static_cast<int>(std::floor(u)), iv = static_cast<int>(std::floor(v));
          float au = u - iu, av = v - iv;
          Color c00 = fetch(iu, iv), c10 = fetch(iu + 1, iv), c01 = fetch(iu, iv + 1), c11 = fetch(iu + 1, iv + 1);
          // Interpolates premultiplied values, so transparent neighbours do not bleed their colour
          // into the edges.
          auto lerp = [](Color a, Color b, float t) {
            return Color{a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t, a.A + (b.A - a.A) * t};
          };
          Color c = lerp(lerp(c00, c10, au), lerp(c01, c11, au), av);
          acc.R += c.R;
          acc.G += c.G;
          acc.B += c.B;
          acc.A += c.A;
        }
      }
      // Averages the taps and applies coverage in one factor. The colour is not multiplied by
      // alpha again, as it already carries it.
      float k = cov * opacity / static_cast<float>(taps * taps);
      Color& d = _pixels[static_cast<size_t>(py) * _width + px];
      float a = acc.A * k;
      d.R = acc.R * k + d.R * (1 - a);
      d.G = acc.G * k + d.G * (1 - a);
      d.B = acc.B * k + d.B * (1 - a);
      d.A = a + d.A * (1 - a);
    }
  }
}

void Canvas::Tint(const Shape& shape, Color multiply) {
  Bounds b = shape.Box.Grow(1.0f);
  int x0 = std::max(0, static_cast<int>(std::floor(b.MinX))), y0 = std::max(0, static_cast<int>(std::floor(b.MinY)));
  int x1 = std::min(_width - 1, static_cast<int>(std::ceil(b.MaxX))),
      y1 = std::min(_height - 1, static_cast<int>(std::ceil(b.MaxY)));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      float cov = Clamp01(0.5f - shape.Distance(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
      if (cov <= 0) continue;
      Color& d = _pixels[static_cast<size_t>(y) * _width + x];
      // Moves the factor from 1 towards `multiply` by the coverage: 0.5 at half coverage scales by
      // 0.75. Alpha stays as it was, and the alpha of `multiply` is ignored.
      d.R *= 1 + (multiply.R - 1) * cov;
      d.G *= 1 + (multiply.G - 1) * cov;
      d.B *= 1 + (multiply.B - 1) * cov;
    }
  }
}

void Canvas::MaskBy(const Canvas& mask) {
  for (int y = 0; y < _height; ++y) {
    for (int x = 0; x < _width; ++x) {
      // Get clamps its coordinates, so a smaller mask extends its edge pixels over the rest.
      // Scaling all four channels keeps the pixel premultiplied.
      float m = mask.Get(x, y).A;
      Color& d = _pixels[static_cast<size_t>(y) * _width + x];
      d.R *= m;
      d.G *= m;
      d.B *= m;
      d.A *= m;
    }
  }
}

void Canvas::Overlay(const std::function<float(float x, float y)>& amount, Color c) {
  for (int y = 0; y < _height; ++y) {
    for (int x = 0; x < _width; ++x) {
      Color& d = _pixels[static_cast<size_t>(y) * _width + x];
      if (d.A <= 0) continue;
      float t = Clamp01(amount(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f) * c.A);
      if (t <= 0) continue;
      // The colour is scaled by the pixel's own alpha to match the stored form. Alpha does not
      // change, so the overlay stays within what is already drawn.
      d.R += (c.R * d.A - d.R) * t;
      d.G += (c.G * d.A - d.G) * t;
      d.B += (c.B * d.A - d.B) * t;
    }
  }
}

std::vector<uint8_t> Canvas::ToRgba8() const {
  std::vector<uint8_t> out(_pixels.size() * 4);
  auto q = [](float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)); };
  for (size_t i = 0; i < _pixels.size(); ++i) {
    const Color& p = _pixels[i];
    float a = Clamp01(p.A);
    // Undoes the premultiplication: a stored 0.25 at alpha 0.5 becomes 0.5 and is written as 128.
    // Fully transparent pixels come out as all zeros instead of dividing by zero.
    float inv = a > 0 ? 1.0f / a : 0.0f;
    out[i * 4 + 0] = q(p.R * inv);
    out[i * 4 + 1] = q(p.G * inv);
    out[i * 4 + 2] = q(p.B * inv);
    out[i * 4 + 3] = q(a);
  }
  return out;
}

bool Canvas::SavePng(const std::string& path, std::string* error) const {
  // RGBA32 means the bytes lie in the order R, G, B, A on every platform, which matches ToRgba8.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, _width, _height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    if (error) *error = SDL_GetError();
    return false;
  }
  std::vector<uint8_t> bytes = ToRgba8();
  auto* dst = static_cast<uint8_t*>(surface->pixels);
  for (int y = 0; y < _height; ++y) {
    // Copied row by row because the surface's pitch may be larger than width * 4.
    std::memcpy(dst + static_cast<size_t>(y) * surface->pitch, bytes.data() + static_cast<size_t>(y) * _width * 4,
                static_cast<size_t>(_width) * 4);
  }
  bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
  // The message is copied before the surface is freed, and the surface is released whether or not
  // saving worked.
  if (!ok && error) *error = IMG_GetError();
  SDL_FreeSurface(surface);
  return ok;
}

}  // namespace AssetGen

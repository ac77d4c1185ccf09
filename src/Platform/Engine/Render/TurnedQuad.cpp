#include "Platform/Engine/Render/TurnedQuad.h"

#include <algorithm>
#include <cstdlib>

namespace Engine::TurnedQuad {

namespace {

struct Point {
  int64_t x, y;
};

int64_t Cross(const Point& a, const Point& b, int64_t cx, int64_t cy) {
  return (b.x - a.x) * (cy - a.y) - (b.y - a.y) * (cx - a.x);
}

bool IsTopLeft(const Point& a, const Point& b, bool clockwise) {
  if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
  return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

// Rounded down, for b > 0.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if (a % b != 0 && a < 0) --q;
  return q;
}

// A value linear in the pixel: at the box's first pixel, and per pixel to the right / down.
struct Linear {
  int64_t first = 0, perX = 0, perY = 0;
  int64_t At(int64_t x, int64_t y) const { return first + x * perX + y * perY; }
};

// One triangle the way SDL_SW_BlitTriangle fills it (positions in half pixels): a pixel is
// covered where each edge function plus its top-left bias is not negative, and takes the
// texel (w0 * s0 + w1 * s1 + w2 * s2) / area, truncated and kept on the source.
class Triangle {
 public:
  Triangle(Point d0, Point d1, Point d2, Point s0, Point s1, Point s2) {
    _area = Cross(d0, d1, d2.x, d2.y);
    if (_area == 0) return;
    const int64_t minX = std::min({d0.x, d1.x, d2.x}), maxX = std::max({d0.x, d1.x, d2.x});
    const int64_t minY = std::min({d0.y, d1.y, d2.y}), maxY = std::max({d0.y, d1.y, d2.y});
    _x = minX >> 1, _y = minY >> 1, _w = (maxX - minX) >> 1, _h = (maxY - minY) >> 1;
    // Texel coordinates reach up to the largest one included.
    const int64_t sMaxX = std::max({s0.x, s1.x, s2.x}), sMinX = std::min({s0.x, s1.x, s2.x});
    const int64_t sMaxY = std::max({s0.y, s1.y, s2.y}), sMinY = std::min({s0.y, s1.y, s2.y});
    for (Point* s : {&s0, &s1, &s2}) {
      if (sMaxX > sMinX && s->x == sMaxX) --s->x;
      if (sMaxY > sMinY && s->y == sMaxY) --s->y;
    }
    const bool clockwise = _area > 0;
    const int64_t sign = clockwise ? 1 : -1;
    _area = std::abs(_area);
    const int64_t px = (_x << 1) + 1, py = (_y << 1) + 1;  // the middle of the first pixel
    const Point* ends[3][2] = {{&d1, &d2}, {&d2, &d0}, {&d0, &d1}};
    for (int i = 0; i < 3; ++i) {
      const Point& a = *ends[i][0];
      const Point& b = *ends[i][1];
      _edge[i] = {sign * Cross(a, b, px, py), sign * ((a.y - b.y) << 1), sign * ((b.x - a.x) << 1)};
      _bias[i] = IsTopLeft(a, b, clockwise) ? 0 : -1;
    }
    auto texel = [&](int64_t c0, int64_t c1, int64_t c2) {
      const int64_t a = c0 - c2, b = c1 - c2;
      return Linear{_edge[0].first * a + _edge[1].first * b + c2 * _area, _edge[0].perX * a + _edge[1].perX * b,
                    _edge[0].perY * a + _edge[1].perY * b};
    };
    _s = texel(s0.x, s1.x, s2.x);
    _t = texel(s0.y, s1.y, s2.y);
  }

  bool Empty() const { return _area == 0 || _w <= 0 || _h <= 0; }
  int64_t Top() const { return _y; }
  int64_t Bottom() const { return _y + _h; }

  // The covered pixels of row y, [x0, x1) (empty when x1 <= x0).
  void Row(int64_t y, int64_t& x0, int64_t& x1) const {
    x0 = 1, x1 = 0;
    if (Empty() || y < _y || y >= _y + _h) return;
    const int64_t ry = y - _y;
    int64_t lo = 0, hi = _w - 1;
    for (int i = 0; i < 3; ++i) {
      const int64_t a = _edge[i].first + ry * _edge[i].perY + _bias[i], b = _edge[i].perX;
      if (b > 0) lo = std::max(lo, -FloorDiv(a, b));
      else if (b < 0) hi = std::min(hi, FloorDiv(a, -b));
      else if (a < 0) return;
    }
    x0 = _x + lo, x1 = _x + hi + 1;
  }

  // The texels of the pixels [x0, x0 + count) of row y: the quotient stepped exactly, with its
  // remainder, instead of two divisions a pixel.
  void Texels(const Source& src, int64_t y, int64_t x0, int count, uint32_t* out) const {
    struct Stepper {
      int64_t q, r, dq, dr, area;
      Stepper(const Linear& l, int64_t x, int64_t y, int64_t area) : area(area) {
        const int64_t n = l.At(x, y);
        q = FloorDiv(n, area), r = n - q * area;
        dq = FloorDiv(l.perX, area), dr = l.perX - dq * area;
      }
      // Truncated towards zero, as the division it replaces.
      int64_t Value() const { return q + (q < 0 && r != 0 ? 1 : 0); }
      void Next() {
        q += dq, r += dr;
        const bool carry = r >= area;
        r -= carry ? area : 0;
        q += carry;
      }
    };
    const int64_t rx = x0 - _x, ry = y - _y;
    Stepper s(_s, rx, ry, _area), t(_t, rx, ry, _area);
    const int64_t maxS = src.Width - 1, maxT = src.Height - 1;
    // The quotients only grow or only shrink along a row: when both ends lie on the source,
    // every pixel between does, and nothing needs clamping or the truncation's correction.
    const int64_t lastS = FloorDiv(_s.At(rx + count - 1, ry), _area), lastT = FloorDiv(_t.At(rx + count - 1, ry), _area);
    if (s.q >= 0 && t.q >= 0 && lastS >= 0 && lastT >= 0 && s.q <= maxS && t.q <= maxT && lastS <= maxS &&
        lastT <= maxT) {
      // The texel's offset stepped too: a whole step, plus one texel or one row on a carry.
      const int64_t pitch = src.Pitch, area = _area, drs = s.dr, drt = t.dr;
      const int64_t step = s.dq + t.dq * pitch;
      int64_t rs = s.r, rt = t.r, offset = t.q * pitch + s.q;
      for (int i = 0; i < count; ++i) {
        out[i] = src.Pixels[offset];
        rs += drs, rt += drt;
        const bool cs = rs >= area, ct = rt >= area;
        rs -= cs ? area : 0, rt -= ct ? area : 0;
        offset += step + (cs ? 1 : 0) + (ct ? pitch : 0);
      }
      return;
    }
    for (int i = 0; i < count; ++i, s.Next(), t.Next()) {
      const int64_t sx = std::clamp<int64_t>(s.Value(), 0, maxS), sy = std::clamp<int64_t>(t.Value(), 0, maxT);
      out[i] = src.Pixels[sy * src.Pitch + sx];
    }
  }

 private:
  int64_t _area = 0;
  int64_t _x = 0, _y = 0, _w = 0, _h = 0;
  Linear _edge[3], _s, _t;
  int _bias[3]{};
};

}  // namespace

void Rasterise(const Source& source, const Corners& c, SDL_Rect clip, const Span& span) {
  if (!source.Pixels || source.Width <= 0 || source.Height <= 0 || clip.w <= 0 || clip.h <= 0) return;
  Point d[4], s[4];
  for (int i = 0; i < 4; ++i) {
    d[i] = {int64_t(c.X[i]) * 2, int64_t(c.Y[i]) * 2};
    s[i] = {c.S[i], c.T[i]};
  }
  const Triangle first(d[0], d[1], d[2], s[0], s[1], s[2]), second(d[0], d[2], d[3], s[0], s[2], s[3]);
  const int64_t clipX0 = clip.x, clipX1 = int64_t(clip.x) + clip.w;
  int64_t top = std::min(first.Empty() ? second.Top() : first.Top(), second.Empty() ? first.Top() : second.Top());
  int64_t bottom =
      std::max(first.Empty() ? second.Bottom() : first.Bottom(), second.Empty() ? first.Bottom() : second.Bottom());
  top = std::max<int64_t>(top, clip.y);
  bottom = std::min<int64_t>(bottom, int64_t(clip.y) + clip.h);
  static thread_local std::vector<uint32_t> texels;
  if (texels.size() < size_t(clip.w)) texels.resize(size_t(clip.w));
  auto emit = [&](const Triangle& t, int64_t y, int64_t x0, int64_t x1) {
    x0 = std::max(x0, clipX0), x1 = std::min(x1, clipX1);
    if (x1 <= x0) return;
    const int n = int(x1 - x0);
    t.Texels(source, y, x0, n, texels.data());
    span(int(y), int(x0), n, texels.data());
  };
  for (int64_t y = top; y < bottom; ++y) {
    int64_t a0, a1, b0, b1;
    first.Row(y, a0, a1);
    second.Row(y, b0, b1);
    if (b1 <= b0) {
      emit(first, y, a0, a1);
      continue;
    }
    // The first triangle's pixels the second does not cover, then the second's.
    emit(first, y, a0, std::min(a1, b0));
    emit(first, y, std::max(a0, b1), a1);
    emit(second, y, b0, b1);
  }
}

void Tint(uint32_t* pixels, int count, SDL_Color tint) {
  if (tint.r == 255 && tint.g == 255 && tint.b == 255) return;
  for (int i = 0; i < count; ++i) {
    const uint32_t p = pixels[i];
    const uint32_t r = ((p >> 16) & 255) * tint.r / 255, g = ((p >> 8) & 255) * tint.g / 255,
                   b = (p & 255) * tint.b / 255;
    pixels[i] = (p & 0xff000000u) | (r << 16) | (g << 8) | b;
  }
}

}  // namespace Engine::TurnedQuad

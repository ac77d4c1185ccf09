/*
 * Builds each shape as a distance function together with a box worked out once, when the shape is
 * made. Combining functions copy the distance functions they are given, so a result does not
 * depend on its inputs staying alive. Sets are formed with min, max and negation. Moves and turns
 * map the queried point backwards but the box forwards. A box may be larger than its shape but
 * must not be smaller, or fills would miss pixels.
 */
#include "AssetGen/Shape.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace AssetGen {

namespace {
float Length(float x, float y) { return std::sqrt(x * x + y * y); }

Bounds Merge(const Bounds& a, const Bounds& b) {
  return {std::min(a.MinX, b.MinX), std::min(a.MinY, b.MinY), std::max(a.MaxX, b.MaxX), std::max(a.MaxY, b.MaxY)};
}
Bounds Overlap(const Bounds& a, const Bounds& b) {
  // Boxes that do not meet give a minimum above the maximum: 0..2 with 5..8 becomes 5..2, which is
  // an empty range.
  return {std::max(a.MinX, b.MinX), std::max(a.MinY, b.MinY), std::min(a.MaxX, b.MaxX), std::min(a.MaxY, b.MaxY)};
}
}  // namespace

Shape Circle(float cx, float cy, float r) {
  return {[=](float x, float y) { return Length(x - cx, y - cy) - r; }, {cx - r, cy - r, cx + r, cy + r}};
}

Shape Ellipse(float cx, float cy, float rx, float ry) {
  // Scaled-circle distance corrected by the gradient length: exact on the edge, which is
  // all the anti-aliasing needs.
  return {[=](float x, float y) {
            float px = (x - cx) / rx, py = (y - cy) / ry;
            float k0 = Length(px, py);
            float gx = px / rx, gy = py / ry;
            float g = Length(gx, gy);
            // At the centre both lengths are 0 and the division below would have no value; the
            // nearest edge is one smaller radius away.
            if (g < 1e-6f) return -std::min(rx, ry);
            // With radii 4 and 2, a point 5 to the right of the centre has k0 = 1.25 and g =
            // 0.3125, giving 0.25 * 1.25 / 0.3125 = 1, the true distance.
            return (k0 - 1.0f) * k0 / g;
          },
          {cx - rx, cy - ry, cx + rx, cy + ry}};
}

Shape RoundRect(float x0, float y0, float x1, float y1, float radius) {
  float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
  float hx = (x1 - x0) * 0.5f, hy = (y1 - y0) * 0.5f;
  // Limited to half of the shorter side, so corners cannot overlap: a 10 by 4 box asked for radius
  // 5 gets 2.
  float r = std::min({radius, hx, hy});
  return {[=](float x, float y) {
            // Folds the point into one quarter and measures from the centre of the corner circle.
            // In a box 0..10 with radius 2, the point (5, 1) gives qx = -3 and qy = 1, so the
            // result is 1 + 0 - 2 = -1: one pixel inside.
            float qx = std::fabs(x - cx) - hx + r, qy = std::fabs(y - cy) - hy + r;
            return Length(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
          },
          {x0, y0, x1, y1}};
}

Shape Rect(float x0, float y0, float x1, float y1) { return RoundRect(x0, y0, x1, y1, 0.0f); }

// The value returned is not a length in pixels but 0.5 minus the wanted coverage, so that an edge
// ramp one pixel wide turns it back into that coverage. With peak 1 the centre gives -0.5, and one
// sigma out gives about -0.107.
Shape Gaussian(float cx, float cy, float sigmaX, float sigmaY, float peak) {
  float rx = sigmaX * 3.0f, ry = sigmaY * 3.0f;
  return {[=](float x, float y) {
            float u = (x - cx) / sigmaX, v = (y - cy) / sigmaY;
            float r2 = u * u + v * v;
            // Beyond three sigma the dot is cut, so the bounding box is exact.
            return r2 > 9.0f ? 1.0f : 0.5f - peak * std::exp(-0.5f * r2);
          },
          {cx - rx, cy - ry, cx + rx, cy + ry}};
}

Shape Capsule(float ax, float ay, float bx, float by, float r) {
  return {[=](float x, float y) {
            float pax = x - ax, pay = y - ay, bax = bx - ax, bay = by - ay;
            float len2 = bax * bax + bay * bay;
            // `h` is how far along the segment the nearest point lies. Clamping it makes the ends
            // round, and a segment of no length becomes a circle around a.
            float h = len2 > 0 ? std::clamp((pax * bax + pay * bay) / len2, 0.0f, 1.0f) : 0.0f;
            return Length(pax - bax * h, pay - bay * h) - r;
          },
          {std::min(ax, bx) - r, std::min(ay, by) - r, std::max(ax, bx) + r, std::max(ay, by) + r}};
}

Shape Polygon(std::vector<Vec2> pts) {
  // Starts inside out, so the first point sets all four sides.
  Bounds b{1e9f, 1e9f, -1e9f, -1e9f};
  for (const Vec2& p : pts) b = Merge(b, {p.X, p.Y, p.X, p.Y});
  return {[pts = std::move(pts)](float x, float y) {
            // Distance to the nearest edge, signed by the crossing parity.
            size_t n = pts.size();
            float d = 1e18f;
            bool inside = false;
            // `j` trails `i` by one and starts at the last point, so the closing edge is included.
            // With no points the loop is skipped and everything counts as far outside.
            for (size_t i = 0, j = n - 1; i < n; j = i++) {
              float ex = pts[j].X - pts[i].X, ey = pts[j].Y - pts[i].Y;
              float wx = x - pts[i].X, wy = y - pts[i].Y;
              float len2 = ex * ex + ey * ey;
              float h = len2 > 0 ? std::clamp((wx * ex + wy * ey) / len2, 0.0f, 1.0f) : 0.0f;
              float dx = wx - ex * h, dy = wy - ey * h;
              // Squares are compared here, so one root after the loop is enough.
              d = std::min(d, dx * dx + dy * dy);
              bool c1 = y >= pts[i].Y, c2 = y < pts[j].Y, c3 = ex * wy > ey * wx;
              // Flips for each edge crossed by a level ray from the point. `>=` on one end and `<`
              // on the other count a shared corner once. For the square 0..10 and the point (5,
              // 5), only one upright side flips it, so the point is inside.
              if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) inside = !inside;
            }
            float dist = std::sqrt(d);
            return inside ? -dist : dist;
          },
          b};
}

Shape Arc(float cx, float cy, float r, float t, float from, float to) {
  float mid = (from + to) * 0.5f, half = (to - from) * 0.5f;
  float ex0 = cx + r * std::cos(from), ey0 = cy + r * std::sin(from);
  float ex1 = cx + r * std::cos(to), ey1 = cy + r * std::sin(to);
  float ht = t * 0.5f;
  // The box covers the whole ring whatever the angles; the caps are centred on radius r and reach
  // no further than this.
  float R = r + ht;
  return {[=](float x, float y) {
            float a = std::atan2(y - cy, x - cx) - mid;
            // Folds the difference into -pi..pi, so an arc may cross the place where atan2 jumps:
            // middle 3 and point angle -3 differ by -6, which becomes about 0.283.
            a = std::remainder(a, 6.2831853f);
            if (std::fabs(a) <= half) return std::fabs(Length(x - cx, y - cy) - r) - ht;
            // Past the ends: round caps.
            return std::min(Length(x - ex0, y - ey0), Length(x - ex1, y - ey1)) - ht;
          },
          {cx - R, cy - R, cx + R, cy + R}};
}

Shape Heart(float cx, float cy, float size) {
  // Two lobes and a square turned 45 degrees.
  float r = size * 0.27f;
  float lobeY = cy - size * 0.12f;
  float side = r * 2.0f;  // side of the square
  // Half the square's diagonal, as 0.7071 is half the root of 2. Lobe centres then fall on the
  // middles of the turned square's upper sides, and each side is as long as a lobe is wide. For
  // size 100: r = 27, side = 54, diag = 38.2.
  float diag = side * 0.7071f;
  Shape left = Circle(cx - diag * 0.5f, lobeY, r);
  Shape right = Circle(cx + diag * 0.5f, lobeY, r);
  // Square below the lobes; its two upper sides run into them.
  float sqCy = lobeY + diag * 0.5f;
  Shape square = Rotate(RoundRect(cx - side * 0.5f, sqCy - side * 0.5f, cx + side * 0.5f, sqCy + side * 0.5f, size * 0.03f),
                        cx, sqCy, 0.7853982f);
  return Union({left, right, square});
}

Shape Sparkle(float cx, float cy, float r, float waist) {
  // Radius dips from the tips on the axes to `waist` between them; the power keeps the
  // sides concave so the points read sharp.
  std::vector<Vec2> pts;
  // A multiple of 8, so the four tips and the four waists fall exactly on points.
  const int steps = 128;
  for (int i = 0; i < steps; ++i) {
    float a = 6.2831853f * static_cast<float>(i) / steps;
    // With r = 10 and waist 0.2 the radius is 10 at 0 degrees, 4 at 22.5 and 2 at 45.
    float rr = r * (waist + (1.0f - waist) * std::pow(std::fabs(std::cos(2.0f * a)), 4.0f));
    pts.push_back({cx + std::cos(a) * rr, cy + std::sin(a) * rr});
  }
  return Polygon(std::move(pts));
}

Shape Union(const Shape& a, const Shape& b) {
  return {[da = a.Distance, db = b.Distance](float x, float y) { return std::min(da(x, y), db(x, y)); },
          Merge(a.Box, b.Box)};
}

Shape Union(const std::vector<Shape>& shapes) {
  // The list must hold at least one shape. Starting from its box, not from a default one, keeps
  // the origin from being drawn into the result.
  Bounds b = shapes.front().Box;
  for (const Shape& s : shapes) b = Merge(b, s.Box);
  return {[shapes](float x, float y) {
            float d = 1e18f;
            for (const Shape& s : shapes) d = std::min(d, s.Distance(x, y));
            return d;
          },
          b};
}

Shape Subtract(const Shape& a, const Shape& cut) {
  // Negating `cut` turns it inside out, so this is an intersection with everything outside it.
  // Cutting cannot enlarge `a`, so its box still fits.
  return {[da = a.Distance, dc = cut.Distance](float x, float y) { return std::max(da(x, y), -dc(x, y)); }, a.Box};
}

Shape Intersect(const Shape& a, const Shape& b) {
  return {[da = a.Distance, db = b.Distance](float x, float y) { return std::max(da(x, y), db(x, y)); },
          Overlap(a.Box, b.Box)};
}

Shape Offset(const Shape& s, float d) {
  // The box grows with the shape but is left as it is when shrinking, where it is merely roomier
  // than needed.
  return {[ds = s.Distance, d](float x, float y) { return ds(x, y) - d; }, s.Box.Grow(std::max(d, 0.0f))};
}

Shape Translate(const Shape& s, float dx, float dy) {
  return {[ds = s.Distance, dx, dy](float x, float y) { return ds(x - dx, y - dy); },
          {s.Box.MinX + dx, s.Box.MinY + dy, s.Box.MaxX + dx, s.Box.MaxY + dy}};
}

Shape Clip(const Shape& s, float nx, float ny, float c) {
  float len = Length(nx, ny);
  // Dividing the normal and `c` by the same length keeps the line in place and makes the term a
  // distance in pixels: (0, 2) with c = 10 becomes y - 5. The normal must not be zero.
  return {[ds = s.Distance, nx = nx / len, ny = ny / len, c = c / len](float x, float y) {
            return std::max(ds(x, y), nx * x + ny * y - c);
          },
          s.Box};
}

Shape Rotate(const Shape& s, float cx, float cy, float radians) {
  float c = std::cos(radians), sn = std::sin(radians);
  // Bounds: rotate the four corners of the original box.
  Bounds b{1e9f, 1e9f, -1e9f, -1e9f};
  const float xs[2] = {s.Box.MinX, s.Box.MaxX}, ys[2] = {s.Box.MinY, s.Box.MaxY};
  for (float x : xs) {
    for (float y : ys) {
      float rx = cx + (x - cx) * c - (y - cy) * sn, ry = cy + (x - cx) * sn + (y - cy) * c;
      // An upright box around the turned corners: a 10 by 10 box turned 45 degrees becomes about
      // 14.1 wide.
      b = Merge(b, {rx, ry, rx, ry});
    }
  }
  return {[ds = s.Distance, cx, cy, c, sn](float x, float y) {
            float dx = x - cx, dy = y - cy;
            // Turns the point by the opposite angle, back into the frame of the original shape.
            return ds(cx + dx * c + dy * sn, cy - dx * sn + dy * c);
          },
          b};
}

}  // namespace AssetGen

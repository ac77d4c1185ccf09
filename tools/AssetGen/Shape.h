// Shapes as signed distance functions in pixel coordinates (y grows downwards, pixel
// centres at +0.5): negative inside, positive outside, roughly one unit per pixel near
// the edge so that the canvas can anti-alias any of them the same way. Each shape carries
// a bounding box so fills only visit the pixels it can touch.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace AssetGen {

struct Vec2 {
  float X = 0, Y = 0;
};

struct Bounds {
  float MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
  Bounds Grow(float d) const { return {MinX - d, MinY - d, MaxX + d, MaxY + d}; }
};

struct Shape {
  std::function<float(float x, float y)> Distance;
  Bounds Box;
};

Shape Circle(float cx, float cy, float r);
Shape Ellipse(float cx, float cy, float rx, float ry);
// Axis-aligned box from (x0, y0) to (x1, y1) with rounded corners.
Shape RoundRect(float x0, float y0, float x1, float y1, float radius);
// Segment from a to b with round caps of radius r.
Shape Capsule(float ax, float ay, float bx, float by, float r);
// Any simple polygon (convex or not), points in order.
Shape Polygon(std::vector<Vec2> points);
// Circle ring of centre radius r and thickness t, keeping only the angles (radians,
// y down so positive angles turn clockwise on screen) from `from` to `to`.
Shape Arc(float cx, float cy, float r, float t, float from, float to);
// Heart whose lobes span `size` pixels, centred on (cx, cy).
Shape Heart(float cx, float cy, float size);
// Four-point sparkle: concave star reaching `r` with waist `waist` (fraction of r).
Shape Sparkle(float cx, float cy, float r, float waist);

Shape Union(const Shape& a, const Shape& b);
Shape Union(const std::vector<Shape>& shapes);
Shape Subtract(const Shape& a, const Shape& cut);
Shape Intersect(const Shape& a, const Shape& b);
// Grows (d > 0) or shrinks (d < 0) the shape by d pixels.
Shape Offset(const Shape& s, float d);
Shape Translate(const Shape& s, float dx, float dy);
// Keeps the shape only where the half plane nx*x + ny*y <= c.
Shape Clip(const Shape& s, float nx, float ny, float c);
// Rotates about (cx, cy) by `radians`.
Shape Rotate(const Shape& s, float cx, float cy, float radians);
Shape Rect(float x0, float y0, float x1, float y1);
// A soft dot, not an edge: filled with feather 1 it covers exp(-r^2/2) of each pixel, with
// its own spread along x and y (for stars on a texture that is stretched when drawn).
Shape Gaussian(float cx, float cy, float sigmaX, float sigmaY, float peak = 1.0f);

}  // namespace AssetGen

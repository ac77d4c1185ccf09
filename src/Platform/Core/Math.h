// Core math: 2D/3D vectors, quaternions, 4x4 matrices, colours and rects.
// Value types with no hidden state; angles in the public API are degrees unless a
// name says radians. Conventions follow a left-handed, y-up world viewed along +z.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

namespace Core {

namespace Mathf {
inline constexpr float Pi = 3.14159265358979323846f;
inline constexpr float Deg2Rad = Pi / 180.0f;
inline constexpr float Rad2Deg = 180.0f / Pi;
inline constexpr float Epsilon = 1e-6f;

// The upper bound is applied first and the lower one last, so if lo is greater than hi the result
// is lo.
inline float Clamp(float v, float lo, float hi) { return std::max(lo, std::min(hi, v)); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
// t is clamped, so the result stays between the ends, but t = 1 computes a + (b - a), which
// rounding can leave slightly off b. Don't test for arrival with ==.
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Equal ends would divide by zero, so they give 0. Descending ranges work too: a = 10, b = 0, v =
// 2.5 gives -7.5 / -10 = 0.75.
inline float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }
inline bool Approximately(float a, float b, float eps = 1e-5f) { return std::fabs(a - b) <= eps; }

// Moves `current` towards `target` by at most `maxDelta`, landing exactly on it.
inline float MoveTowards(float current, float target, float maxDelta) {
  // Within reach the target itself is returned, so repeated calls end on it without jitter: 9.5
  // towards 10 by 1 gives 10, not 10.5. A negative maxDelta never passes this test and steps away
  // from the target.
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

// a - floor(a / length) * length, clamped to [0, length].
inline float Repeat(float a, float length) {
  if (length == 0.0f) return 0.0f;
  // floor, unlike fmod, wraps negative input upwards: a = -1, length = 3 gives -1 - (-1 * 3) = 2.
  // The clamp absorbs rounding at the ends, so length itself can be returned for a tiny negative
  // a. A negative length always yields 0.
  return Clamp(a - std::floor(a / length) * length, 0.0f, length);
}
}  // namespace Mathf

struct Vector2 {
  float x = 0, y = 0;

  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

  static constexpr Vector2 Zero() { return {0, 0}; }
  static constexpr Vector2 One() { return {1, 1}; }

  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator-() const { return {-x, -y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
  Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
  Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
  constexpr bool operator==(const Vector2&) const = default;

  float Magnitude() const { return std::sqrt(x * x + y * y); }
  // Needs no square root, so it is cheaper than Magnitude() and usable in constant expressions.
  // Compare it with a squared threshold.
  constexpr float SqrMagnitude() const { return x * x + y * y; }
  static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
  static Vector2 Lerp(Vector2 a, Vector2 b, float t) { t = Mathf::Clamp01(t); return a + (b - a) * t; }
  std::string ToString() const;
};

struct Vector3 {
  float x = 0, y = 0, z = 0;

  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  // Not explicit, so a Vector2 can be passed wherever a Vector3 is expected and lands on the z = 0
  // plane. Going back takes an explicit XY(), since that loses z.
  constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}

  static constexpr Vector3 Zero() { return {0, 0, 0}; }
  static constexpr Vector3 One() { return {1, 1, 1}; }
  static constexpr Vector3 Up() { return {0, 1, 0}; }
  static constexpr Vector3 Right() { return {1, 0, 0}; }
  static constexpr Vector3 Forward() { return {0, 0, 1}; }

  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  // Exact comparison; use Approximately for tolerance.
  constexpr bool operator==(const Vector3&) const = default;

  constexpr Vector2 XY() const { return {x, y}; }
  float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
  Vector3 Normalized() const {
    float m = Magnitude();
    // Vectors of length 1e-5 or less become zero instead of being divided by almost nothing, so
    // the result has length 1 or 0 and callers must allow for both. (0, 3, 4) has length 5 and
    // gives (0, 0.6, 0.8).
    return m > 1e-5f ? *this / m : Zero();
  }

  static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
    // The order of the operands sets the sign: Right x Up gives Forward, Up x Right gives
    // -Forward. Parallel or zero inputs give the zero vector.
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
  static Vector3 Lerp(Vector3 a, Vector3 b, float t) { t = Mathf::Clamp01(t); return a + (b - a) * t; }
  static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
  // Moves towards target by at most maxDistance without overshooting.
  static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistance) {
    Vector3 d = target - current;
    float sq = d.SqrMagnitude();
    // The squared test saves a root when the target is in reach. sq == 0 is checked separately
    // because a negative maxDistance skips the second test, and the division below would then be 0
    // / 0.
    if (sq == 0.0f || (maxDistance >= 0 && sq <= maxDistance * maxDistance)) return target;
    // Unit direction times the step: from the origin to (3, 4, 0) with maxDistance 2, d / 5 * 2
    // gives (1.2, 1.6, 0). A negative maxDistance moves away from the target.
    return current + d / std::sqrt(sq) * maxDistance;
  }
  // Tests the straight-line distance against eps, not each component on its own. Both sides are
  // squared to avoid the root.
  static bool Approximately(Vector3 a, Vector3 b, float eps = 1e-5f) { return (a - b).SqrMagnitude() <= eps * eps; }

  // "(x, y, z)" with two decimals, the usual text form of a vector in logs.
  std::string ToString() const;
};

inline constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }
std::ostream& operator<<(std::ostream& os, const Vector3& v);
std::ostream& operator<<(std::ostream& os, const Vector2& v);

struct Quaternion {
  // w = 1 makes a default quaternion the identity; all zeros would not be a rotation.
  float x = 0, y = 0, z = 0, w = 1;

  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quaternion Identity() { return {0, 0, 0, 1}; }
  // Rotation by z, then x, then y (degrees), the usual order for Euler angles.
  static Quaternion Euler(float xDeg, float yDeg, float zDeg);
  static Quaternion Euler(Vector3 deg) { return Euler(deg.x, deg.y, deg.z); }
  static Quaternion AngleAxis(float angleDeg, Vector3 axis);
  // Rotation whose forward (+z) looks along `forward`, with `up` as the up hint.
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::Up());
  // For unit quaternions this is the cosine of half the angle between the rotations. q and -q are
  // the same rotation, so a negative result does not by itself mean they are far apart.
  static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  // Angle in degrees between two rotations; 0 when |dot| exceeds 0.999999.
  static float Angle(Quaternion a, Quaternion b);
  static Quaternion Slerp(Quaternion a, Quaternion b, float t);
  static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
  static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);
  // This is the conjugate, which equals the inverse only for unit length. Normalize first if q may
  // have drifted.
  static Quaternion Inverse(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }

  Quaternion Normalized() const;
  Vector3 EulerAngles() const;  // degrees in [0, 360)

  Quaternion operator*(Quaternion o) const {
    // The order matters: (1, 0, 0, 0) * (0, 1, 0, 0) gives z = 1, and swapping the two gives z =
    // -1. The product is not renormalized, so rounding error builds up over long chains.
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
            w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  Vector3 operator*(Vector3 v) const;
  // Compares components, so q and -q are unequal although they turn a vector the same way.
  constexpr bool operator==(const Quaternion&) const = default;
  std::string ToString() const;
};

// Column-major affine/projective 4x4 matrix, m[col][row].
struct Matrix4x4 {
  // The first index is the column, so each inner brace is a column, not a row. Translation sits in
  // the last one, m[3][0..2], where GetPosition() reads it. The default is the identity, which
  // Identity() relies on.
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

  static Matrix4x4 Identity() { return {}; }
  static Matrix4x4 TRS(Vector3 t, Quaternion r, Vector3 s);
  static Matrix4x4 Perspective(float fovYDeg, float aspect, float zNear, float zFar);
  static Matrix4x4 Orthographic(float left, float right, float bottom, float top, float zNear, float zFar);

  Matrix4x4 operator*(const Matrix4x4& o) const;
  Vector3 MultiplyPoint(Vector3 p) const;        // with perspective divide
  Vector3 MultiplyPoint3x4(Vector3 p) const;     // affine part only
  Vector3 MultiplyVector(Vector3 v) const;
  Vector3 GetPosition() const { return {m[3][0], m[3][1], m[3][2]}; }
  Matrix4x4 InverseAffine() const;  // valid for TRS matrices with non-zero scale
};

struct Color {
  // Channels are nominally 0 to 1 but are not clamped here; the byte getters clamp when they
  // convert. A default colour is opaque white, the neutral value for operator*.
  float r = 1, g = 1, b = 1, a = 1;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}

  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  static constexpr Color Magenta() { return {1, 0, 1, 1}; }
  static constexpr Color FromBytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }
  // Parses "#RRGGBB" or "#RRGGBBAA" (the '#' optional); false on anything else.
  static bool TryParseHex(const std::string& text, Color& out);

  static Color Lerp(Color a, Color b, float t) {
    t = Mathf::Clamp01(t);
    // Alpha is blended on its own like the other channels, and colour is not weighted by it.
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
  }
  constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  constexpr bool operator==(const Color&) const = default;
  // Clamping comes first because a value outside 0 to 255 would wrap in the cast. Rounding to
  // nearest lets a byte survive FromBytes and back; 0.5 gives 127.5, which rounds to 128.
  uint8_t R8() const { return static_cast<uint8_t>(std::lround(Mathf::Clamp01(r) * 255)); }
  uint8_t G8() const { return static_cast<uint8_t>(std::lround(Mathf::Clamp01(g) * 255)); }
  uint8_t B8() const { return static_cast<uint8_t>(std::lround(Mathf::Clamp01(b) * 255)); }
  uint8_t A8() const { return static_cast<uint8_t>(std::lround(Mathf::Clamp01(a) * 255)); }
  std::string ToString() const;
};

// Axis-aligned rectangle: position is the minimum corner (x grows right, y grows up).
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}

  constexpr float XMin() const { return x; }
  constexpr float YMin() const { return y; }
  constexpr float XMax() const { return x + width; }
  constexpr float YMax() const { return y + height; }
  constexpr Vector2 Position() const { return {x, y}; }
  constexpr Vector2 Size() const { return {width, height}; }
  constexpr Vector2 Center() const { return {x + width / 2, y + height / 2}; }
  // The minimum edges are inside and the maximum edges outside, so a point on the edge shared by
  // two adjoining rects belongs to one of them. Rect(0, 0, 10, 10) contains (0, 0) but not (10,
  // 5). A zero or negative size contains nothing.
  constexpr bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  constexpr bool Overlaps(const Rect& o) const {
    // Strict comparisons, so rects that only touch do not overlap: spans 0..10 and 10..20 fail on
    // 10 < 10. A zero-size rect strictly inside another does count as overlapping, although it
    // contains no point.
    return o.XMax() > x && o.x < XMax() && o.YMax() > y && o.y < YMax();
  }
  constexpr bool operator==(const Rect&) const = default;
};

}  // namespace Core

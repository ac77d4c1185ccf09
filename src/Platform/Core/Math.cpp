/*
 * Implements the rotation, matrix and colour arithmetic behind the math types. Angles are degrees
 * at the interface and radians inside. Matrices are indexed m[column][row] and multiply column
 * vectors, so translation sits in m[3] and the right-hand factor of a product acts first.
 * Quaternion rotation and TRS expect unit quaternions; the builders here return them normalised or
 * from a unit axis. Degenerate input mostly falls back to identity or a default matrix instead of
 * dividing by zero.
 */
#include "Platform/Core/Math.h"

#include <fmt/format.h>

namespace Core {

std::string Vector2::ToString() const { return fmt::format("({:.2f}, {:.2f})", x, y); }
std::string Vector3::ToString() const { return fmt::format("({:.2f}, {:.2f}, {:.2f})", x, y, z); }
std::string Quaternion::ToString() const { return fmt::format("({:.5f}, {:.5f}, {:.5f}, {:.5f})", x, y, z, w); }
std::string Color::ToString() const { return fmt::format("RGBA({:.3f}, {:.3f}, {:.3f}, {:.3f})", r, g, b, a); }

std::ostream& operator<<(std::ostream& os, const Vector3& v) { return os << v.ToString(); }
std::ostream& operator<<(std::ostream& os, const Vector2& v) { return os << v.ToString(); }

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
  // q = qy * qx * qz: z applied first, then x, then y.
  Quaternion qx = AngleAxis(xDeg, {1, 0, 0});
  Quaternion qy = AngleAxis(yDeg, {0, 1, 0});
  Quaternion qz = AngleAxis(zDeg, {0, 0, 1});
  return qy * qx * qz;
}

// A quaternion stores the half angle: 90 degrees about Y gives (0, 0.707, 0, 0.707). An axis that
// normalises to zero gives identity.
Quaternion Quaternion::AngleAxis(float angleDeg, Vector3 axis) {
  Vector3 n = axis.Normalized();
  if (n.SqrMagnitude() == 0) return Identity();
  float half = angleDeg * Mathf::Deg2Rad * 0.5f;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Normalized() const {
  float m = std::sqrt(x * x + y * y + z * z + w * w);
  if (m < 1e-12f) return Identity();
  return {x / m, y / m, z / m, w / m};
}

Vector3 Quaternion::operator*(Vector3 v) const {
  // v' = q v q^-1, expanded.
  Vector3 u{x, y, z};
  // This form holds only for a unit quaternion and saves building a matrix. For 90 degrees about Y
  // and v = (0, 0, 1), t is (1.414, 0, 0), t * w is (1, 0, 0) and the last cross product is (0, 0,
  // -1), so the sum is (1, 0, 0).
  Vector3 t = Vector3::Cross(u, v) * 2.0f;
  return v + t * w + Vector3::Cross(u, t);
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  // q and -q are the same rotation, hence the absolute value; the cap keeps rounding from pushing
  // acos out of its domain.
  float dot = std::min(std::fabs(Dot(a, b)), 1.0f);
  // Angles below about 0.16 degrees count as exactly 0, which RotateTowards relies on as its
  // arrival test.
  if (dot > 0.999999f) return 0.0f;
  return std::acos(dot) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
  float cosom = Dot(a, b);
  // Negating b keeps its rotation but makes the blend take the shorter arc.
  if (cosom < 0) {
    cosom = -cosom;
    b = {-b.x, -b.y, -b.z, -b.w};
  }
  float s0, s1;
  // For nearly equal rotations sin(omega) approaches zero, so plain linear weights are used. A dot
  // rounded above 1 also lands there and never reaches acos.
  if (1.0f - cosom > 1e-6f) {
    float omega = std::acos(cosom);
    float sinom = std::sin(omega);
    s0 = std::sin((1 - t) * omega) / sinom;
    s1 = std::sin(t * omega) / sinom;
  } else {
    s0 = 1 - t;
    s1 = t;
  }
  return Quaternion{s0 * a.x + s1 * b.x, s0 * a.y + s1 * b.y, s0 * a.z + s1 * b.z, s0 * a.w + s1 * b.w}.Normalized();
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
  float angle = Angle(from, to);
  // Returning the target snaps the last tiny step and avoids dividing by zero. Otherwise 90
  // degrees apart with a step of 30 gives t = 1/3. A negative step gives a negative t and turns
  // away from the target.
  if (angle == 0.0f) return to;
  float t = std::min(1.0f, maxDegreesDelta / angle);
  return t >= 1.0f ? to : SlerpUnclamped(from, to, t);
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  Vector3 f = forward.Normalized();
  if (f.SqrMagnitude() == 0) return Identity();
  Vector3 r = Vector3::Cross(up, f);
  if (r.SqrMagnitude() < 1e-10f) {
    // Forward parallel to up: pick any perpendicular right vector.
    r = Vector3::Cross(std::fabs(f.x) < 0.9f ? Vector3{1, 0, 0} : Vector3{0, 0, 1}, f);
  }
  r = r.Normalized();
  // Up is recomputed from the other two axes, so the basis is orthogonal even when the given up is
  // not perpendicular to forward.
  Vector3 u = Vector3::Cross(f, r);
  // Rotation matrix with columns r, u, f converted to a quaternion.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quaternion q;
  // Each branch solves first for a component known to be large, where s is four times that
  // component, so the divisions stay well conditioned. The identity matrix has trace 3, so s = 4
  // and w = 1.
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}

Vector3 Quaternion::EulerAngles() const {
  // Inverse of Euler(): q = qy * qx * qz.
  Quaternion q = Normalized();
  // Sine of the X angle; rounding can take it slightly past 1, where asin would return NaN. As
  // asin covers only -90 to 90, other angles come back in an equivalent form: Euler(100, 0, 0)
  // reads as (80, 180, 180).
  float sinx = 2.0f * (q.w * q.x - q.y * q.z);
  sinx = Mathf::Clamp(sinx, -1.0f, 1.0f);
  float ex = std::asin(sinx);
  float ey, ez;
  if (std::fabs(sinx) < 0.99999f) {
    ey = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
    ez = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
  } else {
    // With X at plus or minus 90 degrees, Y and Z turn about the same axis and only their
    // combination is known, so Y takes all of it and Z is 0.
    ey = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
    ez = 0;
  }
  auto wrap = [](float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360, which would break the [0, 360)
    // range. An ordinary case is -30, which becomes 330.
    return r >= 360.0f ? 0.0f : r;
  };
  return {wrap(ex * Mathf::Rad2Deg), wrap(ey * Mathf::Rad2Deg), wrap(ez * Mathf::Rad2Deg)};
}

// Scales first, then rotates, then translates. The first three columns are the rotated axes, each
// multiplied by its own scale factor.
Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion q, Vector3 s) {
  Matrix4x4 r;
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  r.m[0][0] = (1 - 2 * (yy + zz)) * s.x;
  r.m[0][1] = (2 * (xy + wz)) * s.x;
  r.m[0][2] = (2 * (xz - wy)) * s.x;
  r.m[0][3] = 0;
  r.m[1][0] = (2 * (xy - wz)) * s.y;
  r.m[1][1] = (1 - 2 * (xx + zz)) * s.y;
  r.m[1][2] = (2 * (yz + wx)) * s.y;
  r.m[1][3] = 0;
  r.m[2][0] = (2 * (xz + wy)) * s.z;
  r.m[2][1] = (2 * (yz - wx)) * s.z;
  r.m[2][2] = (1 - 2 * (xx + yy)) * s.z;
  r.m[2][3] = 0;
  r.m[3][0] = t.x;
  r.m[3][1] = t.y;
  r.m[3][2] = t.z;
  r.m[3][3] = 1;
  return r;
}

Matrix4x4 Matrix4x4::Perspective(float fovYDeg, float aspect, float zNear, float zFar) {
  // Left-handed view space (+z into the screen), depth mapped to [0, 1].
  Matrix4x4 r;
  float f = 1.0f / std::tan(fovYDeg * Mathf::Deg2Rad * 0.5f);
  r.m[0][0] = f / aspect;
  r.m[1][1] = f;
  r.m[2][2] = zFar / (zFar - zNear);
  // Copies view z into w for the divide in MultiplyPoint. At z = zNear the depth is 0; at z = zFar
  // both depth and w equal zFar, giving 1.
  r.m[2][3] = 1;
  r.m[3][2] = -zNear * zFar / (zFar - zNear);
  r.m[3][3] = 0;
  return r;
}

// Maps the box to -1..1 in x and y and 0..1 in depth. With left 0 and right 800, x = 200 becomes
// 200 * 2 / 800 - 1 = -0.5.
Matrix4x4 Matrix4x4::Orthographic(float left, float right, float bottom, float top, float zNear, float zFar) {
  Matrix4x4 r;
  r.m[0][0] = 2.0f / (right - left);
  r.m[1][1] = 2.0f / (top - bottom);
  r.m[2][2] = 1.0f / (zFar - zNear);
  r.m[3][0] = -(right + left) / (right - left);
  r.m[3][1] = -(top + bottom) / (top - bottom);
  r.m[3][2] = -zNear / (zFar - zNear);
  return r;
}

// (a * b) applied to a point equals a applied to the result of b.
Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
  Matrix4x4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row)
      r.m[c][row] = m[0][row] * o.m[c][0] + m[1][row] * o.m[c][1] + m[2][row] * o.m[c][2] + m[3][row] * o.m[c][3];
  return r;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  float x = m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0];
  float y = m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1];
  float z = m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2];
  float w = m[0][3] * p.x + m[1][3] * p.y + m[2][3] * p.z + m[3][3];
  // The perspective divide is skipped for affine results, and for w = 0, where the undivided
  // coordinates are returned.
  if (w != 0 && w != 1) return {x / w, y / w, z / w};
  return {x, y, z};
}

// Ignores the w row, so it suits affine matrices such as those from TRS, not projections.
Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
  return {m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0],
          m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1],
          m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2]};
}

// Leaves out the translation column, as directions have no position; scale still applies.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
  return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z, m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
          m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
}

Matrix4x4 Matrix4x4::InverseAffine() const {
  // Inverse of the upper 3x3 by cofactors, then the translation.
  float a = m[0][0], b = m[1][0], c = m[2][0];
  float d = m[0][1], e = m[1][1], f = m[2][1];
  float g = m[0][2], h = m[1][2], i = m[2][2];
  float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
  float det = a * A + b * B + c * C;
  Matrix4x4 r;
  // A collapsed axis has no inverse, so the default matrix is returned. The limit is on the volume
  // scale: a uniform scale of 0.001 has determinant 1e-9 and still passes.
  if (std::fabs(det) < 1e-20f) return r;
  float inv = 1.0f / det;
  float i00 = A * inv, i01 = -(b * i - c * h) * inv, i02 = (b * f - c * e) * inv;
  float i10 = B * inv, i11 = (a * i - c * g) * inv, i12 = -(a * f - c * d) * inv;
  float i20 = C * inv, i21 = -(a * h - b * g) * inv, i22 = (a * e - b * d) * inv;
  r.m[0][0] = i00; r.m[1][0] = i01; r.m[2][0] = i02;
  r.m[0][1] = i10; r.m[1][1] = i11; r.m[2][1] = i12;
  r.m[0][2] = i20; r.m[1][2] = i21; r.m[2][2] = i22;
  Vector3 t = GetPosition();
  // The inverse translation is the old one negated and passed through the inverse 3x3. Scale 2
  // with translation 6 inverts to scale 0.5 with translation -3.
  r.m[3][0] = -(i00 * t.x + i01 * t.y + i02 * t.z);
  r.m[3][1] = -(i10 * t.x + i11 * t.y + i12 * t.z);
  r.m[3][2] = -(i20 * t.x + i21 * t.y + i22 * t.z);
  return r;
}

// Accepts six or eight hex digits in either case, with an optional leading '#'. "#FF8000" gives
// bytes 255, 128, 0 and alpha 255, the default when no fourth pair is present. On failure `out` is
// left untouched, since it is written only after every digit has parsed.
bool Color::TryParseHex(const std::string& text, Color& out) {
  std::string s = text;
  if (!s.empty() && s[0] == '#') s.erase(0, 1);
  if (s.size() != 6 && s.size() != 8) return false;
  uint32_t bytes[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < s.size() / 2; ++i) {
    uint32_t v = 0;
    for (int k = 0; k < 2; ++k) {
      char ch = s[i * 2 + k];
      v <<= 4;
      if (ch >= '0' && ch <= '9') v |= ch - '0';
      else if (ch >= 'a' && ch <= 'f') v |= ch - 'a' + 10;
      else if (ch >= 'A' && ch <= 'F') v |= ch - 'A' + 10;
      else return false;
    }
    bytes[i] = v;
  }
  out = FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
  return true;
}

}  // namespace Core

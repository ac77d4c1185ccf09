/*
 * Converts between world space and screen pixels, and decides which bounds a camera can see.
 * Camera holds the editable settings and is in the renderer's list while enabled; CameraView
 * copies those settings and the transform into a fixed basis, focal length and six frustum planes.
 * The point conversions build a temporary view on each call, so they follow the current transform
 * and screen size. Camera's pixel coordinates start at the bottom left and CameraView::Project's
 * at the top left, so y is flipped between them.
 */
#include "Platform/Engine/Render/Camera.h"

#include "Platform/Engine/FieldReader.h"
#include "Platform/Engine/Render/Renderer.h"
#include "Platform/Engine/Render/WorldRenderer.h"
#include "Platform/Engine/SceneObject.h"
#include "Platform/Engine/Screen.h"

namespace Engine {

Camera* Camera::Main() {
  Renderer* renderer = Renderer::TryCurrent();
  if (!renderer) return nullptr;
  const auto& cameras = renderer->Cameras();
  for (Camera* c : cameras)
    if (c->GetSceneObject().CompareTag("MainCamera")) return c;
  // The list is kept in drawing order, so the front camera is the one drawn first.
  return cameras.empty() ? nullptr : cameras.front();
}

Core::Rect Camera::PixelRect() const {
  float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
  return {Viewport.x * w, Viewport.y * h, Viewport.width * w, Viewport.height * h};
}

float Camera::Aspect() const {
  Core::Rect r = PixelRect();
  return r.height > 0 ? r.width / r.height : 1.0f;
}

Core::Matrix4x4 Camera::WorldToCameraMatrix() const {
  const Transform& t = GetTransform();
  // Built with unit scale so that a scaled parent does not stretch the view; the inverse turns
  // camera-to-world into world-to-camera.
  return Core::Matrix4x4::TRS(t.Position(), t.Rotation(), Core::Vector3::One()).InverseAffine();
}

Core::Vector3 Camera::WorldToScreenPoint(Core::Vector3 world) const {
  float h = static_cast<float>(Screen::Height());
  CameraView view(*this, PixelRect(), h);
  float x, y, depth;
  view.Project(world, x, y, depth);
  // Project measures y from the top, so it is flipped back: on a 1080-pixel-high screen, 100 from
  // the top becomes 980 from the bottom. The depth is negative for a point behind the camera, and
  // callers can tell by it.
  return {x, h - y, depth};
}

Core::Vector3 Camera::ScreenToWorldPoint(Core::Vector3 screen) const {
  CameraView view(*this, PixelRect(), static_cast<float>(Screen::Height()));
  Core::Rect r = view.PixelRect;
  // Maps the pixel to -1..1 across the viewport: x = 1440 in a viewport 1920 wide from 0 gives
  // 0.5. An empty viewport gives the centre instead of dividing by zero.
  float nx = r.width > 0 ? (screen.x - r.x) / r.width * 2.0f - 1.0f : 0.0f;
  float ny = r.height > 0 ? (screen.y - r.y) / r.height * 2.0f - 1.0f : 0.0f;
  float vx, vy;
  if (view.Orthographic) {
    vx = nx * view.OrthographicSize * view.Aspect;
    vy = ny * view.OrthographicSize;
  } else {
    // Undoes the perspective division in CameraView::Project, so the offset from the view axis
    // grows with the depth in screen.z.
    vx = nx * screen.z * view.Aspect / view.Focal;
    vy = ny * screen.z / view.Focal;
  }
  return view.Position + view.Right * vx + view.Up * vy + view.Forward * screen.z;
}

void Camera::Deserialize(FieldReader& f) {
  Orthographic = f.Choice("projection", {"perspective", "orthographic"}, Orthographic ? 1 : 0) == 1;
  FieldOfView = f.Float("fieldOfView", FieldOfView);
  OrthographicSize = f.Float("orthographicSize", OrthographicSize);
  NearClip = f.Float("near", NearClip);
  FarClip = f.Float("far", FarClip);
  Depth = f.Float("depth", Depth);
  ClearFlags = static_cast<CameraClear>(
      f.Choice("clearFlags", {"background", "solidColor", "nothing"}, static_cast<int>(ClearFlags)));
  BackgroundColor = f.Color("backgroundColor", BackgroundColor);
  if (f.Has("cullingMask")) CullingMask = static_cast<uint32_t>(f.Int("cullingMask"));
  if (f.Has("cullingLayers")) {
    // A layer list replaces any cullingMask read above instead of adding to it. Layers [0, 3] give
    // 1 | 8 = 9; a fractional value such as 2.5 is rejected.
    CullingMask = 0;
    for (float layer : f.FloatArray("cullingLayers")) {
      if (layer < 0 || layer > 31 || layer != static_cast<int>(layer)) f.Fail("cullingLayers", "layer numbers 0-31");
      CullingMask |= 1u << static_cast<int>(layer);
    }
  }
  if (f.Has("viewport")) {
    auto v = f.FloatArray("viewport");
    if (v.size() != 4) f.Fail("viewport", "[x, y, width, height] as fractions of the screen");
    Viewport = {v[0], v[1], v[2], v[3]};
  }
  // Checked after both values are read, so a file that sets only one is tested against the other's
  // current value.
  if (NearClip <= 0 || FarClip <= NearClip) f.Fail("far", "0 < near < far");
}

void Camera::OnEnable() { Renderer::Current().AddCamera(this); }

void Camera::OnDisable() {
  // The renderer's list holds raw pointers, so a disabled camera must leave it; with no current
  // renderer there is nothing to leave.
  if (Renderer* r = Renderer::TryCurrent()) r->RemoveCamera(this);
}

// ---- CameraView ----

CameraView::CameraView(const Camera& camera, Core::Rect pixelRect, float outputHeight)
    : PixelRect(pixelRect), OutputHeight(outputHeight) {
  const Transform& t = camera.GetTransform();
  Position = t.Position();
  Core::Quaternion q = t.Rotation();
  Right = q * Core::Vector3::Right();
  Up = q * Core::Vector3::Up();
  Forward = q * Core::Vector3::Forward();
  Orthographic = camera.Orthographic;
  // A 90-degree field of view gives 1 / tan(45°) = 1, and a narrower one gives more. The clamp
  // keeps the tangent above zero and short of its pole at 90 degrees.
  Focal = 1.0f / std::tan(Core::Mathf::Clamp(camera.FieldOfView, 0.01f, 179.0f) * Core::Mathf::Deg2Rad * 0.5f);
  Aspect = pixelRect.height > 0 ? pixelRect.width / pixelRect.height : 1.0f;
  OrthographicSize = std::max(camera.OrthographicSize, 1e-4f);
  Near = camera.NearClip;
  Far = camera.FarClip;

  using V = Core::Vector3;
  // A point p is on the inner side when Dot(N, p) + D >= 0. Position must already be set, since D
  // moves the camera-relative offset into world space.
  auto plane = [&](V n, float offset) { return Plane{n, offset - V::Dot(n, Position)}; };
  _planes[0] = plane(Forward, -Near);
  _planes[1] = plane(-Forward, Far);
  if (Orthographic) {
    float halfH = OrthographicSize, halfW = OrthographicSize * Aspect;
    _planes[2] = plane(Right, halfW);
    _planes[3] = plane(-Right, halfW);
    _planes[4] = plane(Up, halfH);
    _planes[5] = plane(-Up, halfH);
  } else {
    float tanY = 1.0f / Focal, tanX = tanY * Aspect;
    // The side planes pass through the camera position, hence offset 0. With tanX = 2, a point at
    // depth 10 is inside the left plane while its sideways offset is at least -20. The normals are
    // not unit length, which Sees allows for by scaling its radius with the same normal.
    _planes[2] = plane(Right + Forward * tanX, 0);
    _planes[3] = plane(-Right + Forward * tanX, 0);
    _planes[4] = plane(Up + Forward * tanY, 0);
    _planes[5] = plane(-Up + Forward * tanY, 0);
  }
}

bool CameraView::Project(Core::Vector3 world, float& x, float& y, float& depth) const {
  Core::Vector3 d = world - Position;
  float vx = Core::Vector3::Dot(d, Right), vy = Core::Vector3::Dot(d, Up), vz = Core::Vector3::Dot(d, Forward);
  depth = vz;
  float nx, ny;
  bool inFront = true;
  if (Orthographic) {
    nx = vx / (OrthographicSize * Aspect);
    ny = vy / OrthographicSize;
  } else {
    inFront = vz > 1e-5f;
    // The floor on z avoids a division by zero, and stops points behind the camera from coming out
    // mirrored through the centre.
    float z = inFront ? vz : 1e-5f;
    nx = vx * Focal / (Aspect * z);
    ny = vy * Focal / z;
  }
  x = PixelRect.x + (nx + 1.0f) * 0.5f * PixelRect.width;
  y = OutputHeight - (PixelRect.y + (ny + 1.0f) * 0.5f * PixelRect.height);
  return inFront;
}

bool CameraView::Sees(const Bounds& b) const {
  Core::Vector3 c = b.Center(), e = b.Extents();
  for (const Plane& p : _planes) {
    // r is the box's half-size measured along the plane normal, so the test uses the corner
    // furthest inside. With N = (0, 0, 1), D = -0.3, centre z -1 and extent 0.5, the sum is -0.8
    // and the box is rejected. A box outside the frustum but not wholly behind any single plane
    // still passes.
    float r = std::fabs(p.N.x) * e.x + std::fabs(p.N.y) * e.y + std::fabs(p.N.z) * e.z;
    if (Core::Vector3::Dot(p.N, c) + p.D + r < 0) return false;
  }
  return true;
}

}  // namespace Engine

// Cameras. A camera looks along its world +z with y up (the world is a side view in the
// x-y plane, depth along z) and projects with perspective (vertical field of view in
// degrees) or orthographically (size = half the view height in world units). It uses its
// world transform, so it can be parented like any scene object; its scale is ignored.
//
// The renderer draws every enabled, active camera by ascending Depth: a camera clears its
// viewport (to its own colour, to the active scene's background, or not at all) and draws
// the world renderers on the layers of its culling mask (bit n = layer n), back to front.
// With a post-render hook the camera draws into an offscreen image first; the hook gets
// that image and writes the one shown (see SetPostRenderHook).
#pragma once

#include "Platform/Core/Math.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/Render/RenderImage.h"

#include <functional>

namespace Engine {

struct Bounds;

enum class CameraClear { SceneBackground, SolidColor, Nothing };

class Camera : public Component {
 public:
  bool Orthographic = false;
  float FieldOfView = 60.0f;      // degrees, vertical
  float OrthographicSize = 5.0f;  // half the view height, world units
  float NearClip = 0.3f;
  float FarClip = 1000.0f;
  float Depth = 0.0f;
  CameraClear ClearFlags = CameraClear::SceneBackground;
  Core::Color BackgroundColor = Core::Color::Black();
  uint32_t CullingMask = 0xFFFFFFFFu;
  // Part of the screen drawn to, as fractions (origin bottom left).
  Core::Rect Viewport{0, 0, 1, 1};

  // The first enabled camera tagged "MainCamera", else the one drawn first; nullptr if none.
  static Camera* Main();

  bool DrawsLayer(int layer) const { return (CullingMask >> (layer & 31)) & 1u; }
  // The viewport in screen pixels (origin bottom left), and its width / height.
  Core::Rect PixelRect() const;
  float Aspect() const;

  // Screen pixels (origin bottom left) of a world point; z is its depth along the view axis.
  Core::Vector3 WorldToScreenPoint(Core::Vector3 world) const;
  // The world point at screen pixel (x, y) and depth z.
  Core::Vector3 ScreenToWorldPoint(Core::Vector3 screen) const;
  Core::Matrix4x4 WorldToCameraMatrix() const;

  // The hook receives what the camera drew (source) and writes what is shown
  // (destination, already sized like the source). Setting it makes the camera draw into
  // an offscreen target each frame; an empty function removes it.
  using PostRenderHook = std::function<void(const RenderImage& source, RenderImage& destination)>;
  void SetPostRenderHook(PostRenderHook hook) { _hook = std::move(hook); }
  bool HasPostRenderHook() const { return static_cast<bool>(_hook); }
  const PostRenderHook& GetPostRenderHook() const { return _hook; }
  // With a hook: the width in pixels the camera draws its image at (the height follows
  // the viewport's aspect, at least 1 pixel each way); 0 or a width at least the
  // viewport's draws at full size. The hook's images have that size and the result is
  // scaled up to the viewport with nearest sampling: a cheap way to coarse pixels.
  void SetPostRenderWidth(int width) { _hookWidth = width; }
  int PostRenderWidth() const { return _hookWidth; }

  void Deserialize(FieldReader& fields) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  PostRenderHook _hook;
  int _hookWidth = 0;
};

// A camera frozen for one frame: basis, projection and the frustum, for drawing into an
// output of `outputHeight` pixels whose camera rectangle is `pixelRect`.
struct CameraView {
  CameraView(const Camera& camera, Core::Rect pixelRect, float outputHeight);

  // Depth along the view axis.
  float DepthOf(Core::Vector3 world) const { return Core::Vector3::Dot(world - Position, Forward); }
  // SDL pixel position (origin top left) and depth; false behind the near plane.
  bool Project(Core::Vector3 world, float& x, float& y, float& depth) const;
  // Bounds that might be seen (conservative frustum test).
  bool Sees(const Bounds& bounds) const;

  Core::Vector3 Position, Right, Up, Forward;
  bool Orthographic;
  float Focal;  // 1 / tan(fov / 2)
  float Aspect, OrthographicSize, Near, Far;
  Core::Rect PixelRect;
  float OutputHeight;

 private:
  struct Plane {
    Core::Vector3 N;
    float D;
  };
  Plane _planes[6];
};

}  // namespace Engine

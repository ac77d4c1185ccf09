// The renderer: draws the frame at FramePhase::Render and presents it.
//
// Each frame, in this order:
//   1. every enabled, active Camera by ascending Depth (ties in the order they were
//      enabled): clear its viewport, draw the world renderers it sees back to front;
//      a camera with a post-render hook draws offscreen (smaller when it asks, see
//      Camera::SetPostRenderWidth), the hook writes the image shown, scaled to the viewport;
//   2. the overlay passes by ascending order (ties in the order they were added), each
//      with a RenderContext in screen pixels: the UI toolkit draws its canvases in one,
//      the store SDK its overlay above every canvas;
//   3. captures and screenshots due this frame read the finished image;
//   4. present.
// Fog is the active scene's (Settings.Fog, read every frame): a world renderer's colour is
// blended towards the fog colour by depth d along the camera's view axis,
// f = clamp((End - d) / (End - Start)), colour = lerp(fog, colour, f), per vertex.
// Without an open Window nothing is drawn (the world still runs). The renderer is an
// application service, created on first use (the first camera or world renderer).
#pragma once

#include "Platform/Engine/Render/RenderImage.h"

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class Camera;
class CopyCache;
class OverlayLayer;
class RenderContext;
struct CameraView;
struct FogSettings;
class Texture;
class WorldRenderer;

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  static Renderer& Current();
  static Renderer* TryCurrent();

  // Overlay passes, drawn after every camera. A pass may add or remove passes; changes
  // take effect the next frame.
  using PassId = uint32_t;
  PassId AddPass(int order, std::function<void(RenderContext&)> pass);
  void RemovePass(PassId id);

  // Saves the image presented in frame `frame` (Time::FrameCount() while it renders; 0 =
  // the next frame drawn) as a PNG at `path`.
  void RequestScreenshot(const std::string& path, uint64_t frame = 0);
  // Hands the finished image of frame `frame` (0 = next) to `callback` before present.
  void RequestCapture(uint64_t frame, std::function<void(const RenderImage&)> callback);

  // Draws the frame once more as things stand (no time passes) and returns the image, so
  // two ways of drawing can be compared on one state.
  RenderImage DrawNow();
  // On by default. Off, every draw goes to SDL as it is: no cached copies on the software
  // renderer, no flattened layers (the plain path the cached one is checked against).
  // Setting it (either way) also draws the next frame in full rather than repeating one.
  void SetCachedDrawing(bool on);
  bool CachedDrawing() const { return _cachedDrawing; }

  // Enabled, active cameras in drawing order (as of the last frame, plus new ones).
  const std::vector<Camera*>& Cameras();

  struct FrameStats {
    int Cameras = 0;
    int Drawn = 0;   // world renderers drawn, summed over cameras
    int Culled = 0;  // world renderers on a drawn layer but outside the view
    int Quads = 0;
    int DrawCalls = 0;
    int OverlayFromLayer = 0;     // leading overlay draws composed from the overlay layer
    bool OverlayRebuilt = false;  // that layer was drawn anew this frame
    int Hidden = 0;               // world renderers not drawn: the layer hides them
  };
  const FrameStats& LastFrame() const { return _stats; }

  // Registration, done by the components themselves.
  void AddCamera(Camera* camera);
  void RemoveCamera(Camera* camera);
  void AddRenderer(WorldRenderer* renderer);
  void RemoveRenderer(WorldRenderer* renderer);
  size_t RendererCount() const { return _rendererCount; }

 private:
  struct Pass {
    PassId Id;
    int Order;
    std::function<void(RenderContext&)> Fn;
  };
  struct Capture {
    uint64_t Frame;
    std::function<void(const RenderImage&)> Callback;
  };
  struct Offscreen {
    std::shared_ptr<Texture> Target, Shown;
    RenderImage Source, Destination;
  };
  struct Visible {
    WorldRenderer* R;
    long DepthKey;
    int Order;
    uint64_t Serial;
  };

  void Render();
  void RenderCamera(Camera& camera, SDL_Renderer* sdl, int width, int height);
  void RunCaptures(SDL_Renderer* sdl, int width, int height);
  void CollectVisible(const Camera& camera, const CameraView& view);
  // On the software renderer with cached drawing: this frame would be the last one again.
  bool SameAsLastFrame(SDL_Renderer* sdl, int width, int height);
  static uint64_t ViewKey(const CameraView& view, const FogSettings* fog, SDL_Color clear, int width, int height);
  // Draws the leading visible renderers that are as they were last frame from a layer;
  // returns how many (0: none, and nothing was drawn).
  size_t DrawFlattened(Camera& camera, const CameraView& view, const FogSettings* fog, SDL_Color clear,
                       CopyCache& copies, SDL_Renderer* sdl, int width, int height);
  void SortCameras();
  // Runs the overlay passes with `context`; `report` logs what a pass throws.
  void RunPasses(RenderContext& context, bool report);
  // The window's pixels when passes can be drawn and composed there directly.
  static SDL_Surface* OverlayTarget(SDL_Renderer* sdl, int width, int height);

  uint32_t _hook = 0;
  std::vector<Camera*> _cameras;  // in the order they were enabled
  std::vector<Camera*> _sorted;   // drawing order
  bool _camerasDirty = false;
  std::vector<WorldRenderer*> _renderers;  // holes (nullptr) are swept after drawing
  std::vector<uint64_t> _serials;
  size_t _rendererCount = 0;
  uint64_t _nextSerial = 1;
  bool _renderersDirty = false;
  std::vector<Pass> _passes;
  PassId _nextPassId = 1;
  std::vector<Capture> _captures;
  std::map<Camera*, Offscreen> _offscreen;
  std::map<Camera*, std::vector<uint64_t>> _stillKeys;  // prefix keys of the visible renderers last frame
  std::vector<uint64_t> _keys;
  std::vector<Visible> _visible;
  RenderImage _captureImage;
  FrameStats _stats;
  FrameStats _lastDrawn;
  uint64_t _frameKey = 0;  // what the last frame drew (0: not known)
  bool _cachedDrawing = true;
  // The passes as hashed this frame (SameAsLastFrame): running hashes per draw, how many
  // may go into the overlay layer, and what all of them depend on.
  std::vector<uint64_t> _passHashes;
  size_t _passFlattenable = 0;
  uint64_t _passSeed = 0;
  std::unique_ptr<OverlayLayer> _overlay;
  // Set while the cameras draw a frame that composes the overlay layer: what it hides of
  // the world is not drawn.
  const OverlayLayer* _hiding = nullptr;
  int _sinceRebuild = 0;  // frames composed from the overlay layer since it was drawn
  bool HiddenByOverlay(WorldRenderer& r, const CameraView& view) const;
};

}  // namespace Engine

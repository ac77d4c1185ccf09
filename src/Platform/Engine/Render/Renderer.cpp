/*
 * Draws the frame into the open window when the Render phase comes round, and skips as much of
 * that work as it can. Render first asks SameAsLastFrame whether a hash of cameras, visible
 * renderers and pass draws matches the previous one; if so, the image already in the target is
 * presented again. Otherwise RenderCamera draws the list CollectVisible built, taking its
 * unchanged leading part from a layer kept by DrawFlattened, and the passes go on top, their
 * unchanged leading draws coming from the overlay layer. The hashing must come first, since it
 * also fills the pass hashes the overlay decision reads. Renderers and passes removed meanwhile
 * leave holes, swept at the end of a full draw.
 */
#include "Platform/Engine/Render/Renderer.h"
#include "Platform/Engine/Render/WindowSystemWatch.h"

#include "Platform/Core/Log.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/Render/Camera.h"
#include "Platform/Engine/Render/CopyCache.h"
#include "Platform/Engine/Render/OverlayLayer.h"
#include "Platform/Engine/Render/RenderContext.h"
#include "Platform/Engine/Render/SoftwareBlend.h"
#include "Platform/Engine/Render/Texture.h"
#include "Platform/Engine/Render/Window.h"
#include "Platform/Engine/Render/WorldRenderer.h"
#include "Platform/Engine/SceneObject.h"
#include "Platform/Engine/Time.h"
#include "Platform/Engine/World.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace Engine {

namespace {
// Folds v into h so that order counts: the same values mixed in another order give another hash.
void Mix(uint64_t& h, uint64_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); }
// Compares bit patterns, not values: 0.0f and -0.0f hash differently, which costs at most a
// needless redraw.
void MixFloats(uint64_t& h, std::initializer_list<float> values) {
  for (float f : values) Mix(h, std::bit_cast<uint32_t>(f));
}
}  // namespace

Renderer::Renderer() : _overlay(std::make_unique<OverlayLayer>()) {
  _hook = Application::Current().AddHook(FramePhase::Render, [this] { Render(); });
}

// The application may already be gone here, hence TryCurrent. Renderers that outlive this object
// are marked unregistered, so none keeps an index into a vector that no longer exists.
Renderer::~Renderer() {
  if (auto* app = Application::TryCurrent()) app->RemoveHook(_hook);
  for (WorldRenderer* r : _renderers)
    if (r) r->_rendererIndex = -1;
}

void Renderer::SetCachedDrawing(bool on) {
  _cachedDrawing = on;
  // 0 means "not known", and SameAsLastFrame never matches it, so the next frame is drawn in full.
  _frameKey = 0;
  if (!on) _overlay->Forget();
}

Renderer& Renderer::Current() { return Application::Current().Service<Renderer>(); }

Renderer* Renderer::TryCurrent() {
  Application* app = Application::TryCurrent();
  return app ? app->TryService<Renderer>() : nullptr;
}

Renderer::PassId Renderer::AddPass(int order, std::function<void(RenderContext&)> pass) {
  PassId id = _nextPassId++;
  _passes.push_back({id, order, std::move(pass)});
  return id;
}

// Only empties the function, because RunPasses may be walking the vector by index at this moment;
// Render erases the entry after drawing. An unknown id changes nothing.
void Renderer::RemovePass(PassId id) {
  for (auto& p : _passes)
    if (p.Id == id) p.Fn = nullptr;
}

void Renderer::RequestScreenshot(const std::string& path, uint64_t frame) {
  RequestCapture(frame, [path](const RenderImage& image) {
    if (image.SavePng(path)) Core::Log::Info("Screenshot saved to {}", path);
  });
}

void Renderer::RequestCapture(uint64_t frame, std::function<void(const RenderImage&)> callback) {
  _captures.push_back({frame, std::move(callback)});
}

RenderImage Renderer::DrawNow() {
  RenderImage image;
  RequestCapture(0, [&image](const RenderImage& shown) { image.CopyFrom(shown); });
  Render();
  return image;
}

// Adding a camera twice keeps its first place, which settles ties between equal depths.
void Renderer::AddCamera(Camera* camera) {
  if (std::find(_cameras.begin(), _cameras.end(), camera) == _cameras.end()) _cameras.push_back(camera);
  _camerasDirty = true;
}

// Everything keyed by the camera's address goes with it; a later camera allocated at the same
// address would otherwise find the old one's keys and layer. Erasing it from _sorted also tells a
// Render in progress to skip it.
void Renderer::RemoveCamera(Camera* camera) {
  std::erase(_cameras, camera);
  std::erase(_sorted, camera);
  _offscreen.erase(camera);
  _stillKeys.erase(camera);
  if (Window* w = Window::TryCurrent())
    if (CopyCache* copies = w->Copies()) copies->DropLayer(camera);
}

// Sorts again only after a camera was added; a changed Depth alone shows up once Render has
// sorted.
const std::vector<Camera*>& Renderer::Cameras() {
  if (_camerasDirty) SortCameras();
  return _sorted;
}

void Renderer::SortCameras() {
  _sorted = _cameras;
  std::stable_sort(_sorted.begin(), _sorted.end(), [](Camera* a, Camera* b) { return a->Depth < b->Depth; });
  _camerasDirty = false;
}

// _rendererIndex is both the slot in _renderers and the sign of being registered (-1: not), so a
// second call does nothing. _serials runs parallel to _renderers. A renderer that is removed and
// added again gets a new serial and so moves behind its equals.
void Renderer::AddRenderer(WorldRenderer* r) {
  if (r->_rendererIndex >= 0) return;
  r->_rendererIndex = static_cast<int32_t>(_renderers.size());
  _renderers.push_back(r);
  _serials.push_back(_nextSerial++);
  ++_rendererCount;
}

void Renderer::RemoveRenderer(WorldRenderer* r) {
  if (r->_rendererIndex < 0) return;
  // The slot stays as a hole, so the indices of the other renderers remain valid while a frame is
  // being drawn.
  _renderers[static_cast<size_t>(r->_rendererIndex)] = nullptr;
  r->_rendererIndex = -1;
  --_rendererCount;
  _renderersDirty = true;
}

void Renderer::Render() {
  Window* current = Window::TryCurrent();
  SDL_Renderer* sdl = current ? current->SdlRenderer() : nullptr;
  if (!sdl) {
    _stats = {};
    // Whatever was drawn before the window went away cannot be repeated, so the first frame with a
    // window is drawn in full.
    _frameKey = 0;
    return;
  }
  CheckWindowStillThere(current->SdlWindow());
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(sdl, &width, &height);
  SDL_SetRenderTarget(sdl, nullptr);
  SDL_RenderSetClipRect(sdl, nullptr);

  // Cameras may change depth at any time; drawing order is taken fresh each frame.
  SortCameras();
  // Nothing to draw that was not drawn last frame: the target still holds that image.
  Window* window = current;
  const bool cached = window->Copies() && _cachedDrawing;
  if (cached && SameAsLastFrame(sdl, width, height)) {
    _overlay->Unused();
    // The repeated image has the statistics of the frame that drew it, except that no layer was
    // rebuilt this time.
    _stats = _lastDrawn;
    _stats.OverlayRebuilt = false;
    RunCaptures(sdl, width, height);
    window->Present(false);
    window->Copies()->EndFrame();
    return;
  }
  _stats = {};
  // Needed for the plain path too, where SameAsLastFrame has not sorted. With caching a pass
  // function can run up to three times in one frame: for hashing, for rebuilding the layer and for
  // the visible draw. Draws are matched by their position, so a pass must issue the same ones each
  // time.
  std::stable_sort(_passes.begin(), _passes.end(), [](const Pass& a, const Pass& b) { return a.Order < b.Order; });
  // The leading overlay draws that stay as they were come from one layer over the world.
  SDL_Surface* overlayTarget = cached ? OverlayTarget(sdl, width, height) : nullptr;
  OverlayLayer::Plan overlay;
  if (overlayTarget) {
    overlay = _overlay->Decide(_passSeed, _passHashes, _passFlattenable);
  } else if (cached) {
    _overlay->Forget();
  }
  if (overlay.Rebuild) {
    // Drawn before the world, onto the cleared window pixels: the direct paths blend there
    // as they would onto the world, and whatever draws the world covers them next.
    SDL_RenderFlush(sdl);
    if (SDL_MUSTLOCK(overlayTarget)) SDL_LockSurface(overlayTarget);
    SoftwareBlend::Fill(static_cast<uint32_t*>(overlayTarget->pixels), overlayTarget->pitch / 4, width, height, 0);
    if (SDL_MUSTLOCK(overlayTarget)) SDL_UnlockSurface(overlayTarget);
    {
      RenderContext context(sdl, width, height);
      // Only the first FromLayer draws belong in the layer; the rest are drawn over the world
      // further down.
      context.StopAt(overlay.FromLayer);
      // Exceptions stay unreported here because the same passes run again below, where they are
      // logged.
      RunPasses(context, false);
      context.Flush();
      _stats.DrawCalls += context.DrawCalls();
    }
    // A pass may leave a clip rectangle behind, and the camera drawing that follows must not
    // inherit it.
    SDL_RenderSetClipRect(sdl, nullptr);
    SDL_RenderFlush(sdl);
    // Room for the layer: copies of sizes an entrance went through are not drawn again.
    window->Copies()->DropIdle(1);
    if (SDL_MUSTLOCK(overlayTarget)) SDL_LockSurface(overlayTarget);
    _overlay->Keep(static_cast<const uint32_t*>(overlayTarget->pixels), overlayTarget->pitch / 4, width, height,
                   overlay);
    if (SDL_MUSTLOCK(overlayTarget)) SDL_UnlockSurface(overlayTarget);
    _stats.OverlayRebuilt = true;
  }
  const Camera* first = nullptr;
  for (Camera* c : _sorted)
    if (c->IsActiveAndEnabled()) {
      first = c;
      break;
    }
  // The black clear can be skipped only if the first active camera itself fills the whole window.
  // One that does not clear, has a smaller viewport or draws offscreen leaves old pixels, or those
  // of the layer just drawn, around or beneath its image.
  bool covered = first && first->ClearFlags != CameraClear::Nothing && first->Viewport == Core::Rect{0, 0, 1, 1} &&
                 !first->HasPostRenderHook();
  if (!covered && !RenderContext(sdl, width, height).Clear({0, 0, 0, 255})) {
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
    SDL_RenderClear(sdl);
  }
  // Lets the cameras leave out what the overlay layer will cover. It is reset after the passes, so
  // it never outlasts this frame.
  _hiding = overlay.FromLayer > 0 ? _overlay.get() : nullptr;
  // Iterates over a copy, since RemoveCamera erases from _sorted; the lookup in the loop then
  // skips a camera removed by an earlier one.
  auto cameras = _sorted;  // a hook may disable a camera
  for (Camera* c : cameras) {
    if (std::find(_sorted.begin(), _sorted.end(), c) == _sorted.end() || !c->IsActiveAndEnabled()) continue;
    RenderCamera(*c, sdl, width, height);
    ++_stats.Cameras;
  }

  {
    RenderContext context(sdl, width, height);
    if (overlay.FromLayer > 0) {
      SDL_RenderFlush(sdl);  // the world lands first
      if (SDL_MUSTLOCK(overlayTarget)) SDL_LockSurface(overlayTarget);
      _overlay->ComposeOnto(static_cast<uint32_t*>(overlayTarget->pixels), overlayTarget->pitch / 4);
      if (SDL_MUSTLOCK(overlayTarget)) SDL_UnlockSurface(overlayTarget);
      // The layer already supplied these draws. With FromLayer 40 and 50 draws in all, the passes
      // run in full but only the last 10 reach the screen.
      context.SkipDraws(overlay.FromLayer);
      _stats.OverlayFromLayer = static_cast<int>(overlay.FromLayer);
      ++_stats.DrawCalls;
    }
    RunPasses(context, true);
    context.Flush();
    _stats.DrawCalls += context.DrawCalls();
  }
  _hiding = nullptr;
  // Safe only once no pass is running any more, because erasing shifts the indices RunPasses uses.
  std::erase_if(_passes, [](const Pass& p) { return !p.Fn; });
  SDL_RenderSetClipRect(sdl, nullptr);

  RunCaptures(sdl, width, height);
  window->Present();
  if (CopyCache* copies = window->Copies()) {
    // The copies only the layer's draws used are not drawn while it holds: let them go
    // now rather than after the idle time, so the layer costs no memory beside them.
    _sinceRebuild = overlay.Rebuild ? 0 : overlay.FromLayer > 0 ? _sinceRebuild + 1 : -1;
    // Reached once per rebuild: the rebuilding frame sets 0 and the next composed frames count 1,
    // 2, 3. Repeated frames return earlier and do not count.
    if (_sinceRebuild == 3) copies->DropIdle(2);
    copies->EndFrame();
  }
  _lastDrawn = _stats;

  // Closes the holes in place and keeps the order: [A, null, B] with serials [1, 2, 3] becomes [A,
  // B] with [1, 3], and B's index drops from 2 to 1. The write position never passes the read
  // position, so nothing unread is overwritten.
  if (_renderersDirty) {
    size_t w = 0;
    for (size_t i = 0; i < _renderers.size(); ++i) {
      if (!_renderers[i]) continue;
      _renderers[i]->_rendererIndex = static_cast<int32_t>(w);
      _serials[w] = _serials[i];
      _renderers[w++] = _renderers[i];
    }
    _renderers.resize(w);
    _serials.resize(w);
    _renderersDirty = false;
  }
}

void Renderer::RunPasses(RenderContext& context, bool report) {
  // The count is taken beforehand, so passes added during the run wait for the next one. Copying
  // the function keeps it alive if the pass removes itself or the vector reallocates.
  size_t count = _passes.size();
  for (size_t i = 0; i < count; ++i) {
    auto fn = _passes[i].Fn;  // a pass may add passes
    if (!fn) continue;
    try {
      fn(context);
    } catch (const std::exception& e) {
      if (report) Core::Log::Exception(e, "render pass");
    }
  }
}

// Returns the surface only if writing to it equals drawing to the window: 32-bit ARGB pixels, the
// output's exact size, no other render target bound and a viewport starting at the origin.
// Otherwise null, and the passes are drawn without a layer.
SDL_Surface* Renderer::OverlayTarget(SDL_Renderer* sdl, int width, int height) {
  Window* window = Window::TryCurrent();
  SDL_Surface* target = window && window->SdlRenderer() == sdl ? window->SoftwareTarget() : nullptr;
  if (!target || target->format->format != SDL_PIXELFORMAT_ARGB8888 || target->w != width || target->h != height ||
      SDL_GetRenderTarget(sdl))
    return nullptr;
  SDL_Rect viewport;
  SDL_RenderGetViewport(sdl, &viewport);
  return viewport.x == 0 && viewport.y == 0 ? target : nullptr;
}

// Returns true only if both this frame and the last could be hashed and the hashes agree. A
// renderer without a still key, a post-render hook, or a pass that throws or cannot be hashed sets
// the key to 0, so the frame after it is drawn in full as well.
bool Renderer::SameAsLastFrame(SDL_Renderer* sdl, int width, int height) {
  // Everything that would be drawn, as keys: the cameras' views and what they see, and
  // every draw of the passes (run without drawing).
  uint64_t h = CopyCache::ContentGeneration();
  Mix(h, uint64_t(width) << 32 | uint32_t(height));
  World* world = World::TryCurrent();
  Scene* scene = world ? &world->ActiveScene() : nullptr;
  const FogSettings* fog = scene && scene->Settings.Fog.Enabled ? &scene->Settings.Fog : nullptr;
  // CollectVisible adds to Culled, but this check draws nothing, so the count is put back
  // afterwards.
  const int culled = _stats.Culled;
  bool still = true;
  for (Camera* c : _sorted) {
    if (!still) break;
    if (!c->IsActiveAndEnabled()) continue;
    if (c->HasPostRenderHook()) {
      still = false;
      break;
    }
    const Core::Rect& vp = c->Viewport;
    Core::Rect rect{vp.x * width, vp.y * height, vp.width * width, vp.height * height};
    CameraView view(*c, rect, static_cast<float>(height));
    Core::Color clear = c->ClearFlags == CameraClear::SolidColor ? c->BackgroundColor
                        : scene                                  ? scene->Settings.Background
                                                                 : Core::Color::Black();
    Mix(h, reinterpret_cast<uintptr_t>(c));
    Mix(h, static_cast<uint64_t>(c->ClearFlags));
    Mix(h, ViewKey(view, fog, RenderContext::ToSdl(clear), width, height));
    CollectVisible(*c, view);
    for (const Visible& v : _visible) {
      uint64_t key = 0;
      if (!v.R->StillKey(key)) {
        still = false;
        break;
      }
      // The address is mixed in beside the key, so two renderers with equal keys that trade places
      // still change the hash.
      Mix(h, reinterpret_cast<uintptr_t>(v.R));
      Mix(h, key);
    }
  }
  _stats.Culled = culled;
  // The passes are hashed whatever the world does: their leading draws may still be the
  // same as last frame's (see OverlayLayer).
  std::stable_sort(_passes.begin(), _passes.end(), [](const Pass& a, const Pass& b) { return a.Order < b.Order; });
  RenderContext context(sdl, width, height);
  context.BeginHashing();
  bool threw = false;
  size_t count = _passes.size();
  for (size_t i = 0; i < count && context.Hashable(); ++i) {
    auto fn = _passes[i].Fn;
    if (!fn) continue;
    try {
      fn(context);
    } catch (const std::exception&) {
      threw = true;  // reported when the frame is drawn
    }
  }
  _passHashes.swap(context.DrawHashes());
  // After an exception the list of draws may be cut short, so none of them may go into the layer.
  _passFlattenable = threw ? 0 : context.Flattenable();
  // The seed leaves out cameras and world on purpose: the overlay layer can stay valid while the
  // world behind it moves.
  _passSeed = CopyCache::ContentGeneration();
  Mix(_passSeed, uint64_t(width) << 32 | uint32_t(height));
  still = still && !threw && context.Hashable();
  Mix(h, context.Hash());
  const bool same = still && _frameKey != 0 && h == _frameKey;
  // A hash that happens to be 0 reads as "not known" and merely causes one extra full draw.
  _frameKey = still ? h : 0;
  return same;
}

// Rebuilds _visible for one camera, overwriting the previous camera's list, so each list must be
// used before the next call. Renderers without bounds are left out and not counted as culled.
void Renderer::CollectVisible(const Camera& camera, const CameraView& view) {
  // What this camera sees; everything else costs one bounds test.
  _visible.clear();
  const uint32_t mask = camera.CullingMask;
  for (size_t i = 0; i < _renderers.size(); ++i) {
    WorldRenderer* r = _renderers[i];
    if (!r || !((mask >> r->GetSceneObject().Layer()) & 1u)) continue;
    Bounds b;
    if (!r->WorldBounds(b)) continue;
    if (!view.Sees(b)) {
      ++_stats.Culled;
      continue;
    }
    // Depth is rounded to thousandths so that nearly equal depths tie and SortingOrder decides:
    // 5.0004 and 4.9996 both become 5000. Whole numbers also keep the comparison consistent, which
    // a tolerance between floats would not.
    long key = std::lround(static_cast<double>(view.DepthOf(b.Center())) * 1000.0);
    _visible.push_back({r, key, r->SortingOrder, _serials[i]});
  }
  // Far before near, then lower order, then earlier registration. Serials are unique, so the
  // result is fixed without a stable sort.
  std::sort(_visible.begin(), _visible.end(), [](const Visible& a, const Visible& b) {
    if (a.DepthKey != b.DepthKey) return a.DepthKey > b.DepthKey;
    if (a.Order != b.Order) return a.Order < b.Order;
    return a.Serial < b.Serial;
  });
}

void Renderer::RenderCamera(Camera& camera, SDL_Renderer* sdl, int width, int height) {
  const Core::Rect& vp = camera.Viewport;
  Core::Rect rect{vp.x * width, vp.y * height, vp.width * width, vp.height * height};
  int rw = std::max(1, static_cast<int>(std::lround(rect.width)));
  int rh = std::max(1, static_cast<int>(std::lround(rect.height)));
  // Viewports count from the bottom, SDL from the top. For a height of 1080, a viewport with y 0.5
  // and height 0.5 ends at YMax 1080 and gets SDL y 0, the upper half.
  SDL_Rect sdlRect{static_cast<int>(std::lround(rect.x)), static_cast<int>(std::lround(height - rect.YMax())), rw, rh};
  const bool offscreen = camera.HasPostRenderHook();
  Offscreen* off = nullptr;
  // The size the camera draws at for its hook (smaller when the hook asks for coarse pixels).
  int iw = rw, ih = rh;
  // Only a width below the viewport's has an effect. A 1920x1080 viewport with width 480 is drawn
  // at 480x270, keeping its proportions.
  if (offscreen && camera.PostRenderWidth() > 0 && camera.PostRenderWidth() < rw) {
    iw = camera.PostRenderWidth();
    ih = std::max(1, static_cast<int>(std::lround(static_cast<double>(rh) * iw / rw)));
  }
  if (offscreen) {
    off = &_offscreen[&camera];
    if (!off->Target || off->Target->Width() != iw || off->Target->Height() != ih) {
      off->Target = Texture::CreateRenderTarget(iw, ih, "camera image");
      off->Shown = Texture::CreateBlank(iw, ih, "camera output");
      // Nearest filtering keeps the coarse pixels sharp-edged when the image is scaled up to the
      // viewport.
      off->Shown->SetFilterNearest(true);
    }
    SDL_Texture* target = off->Target->GpuTexture(sdl);
    if (!target || SDL_SetRenderTarget(sdl, target) != 0) {
      Core::Log::Error("Camera '{}' could not draw offscreen: {}", camera.GetSceneObject().Name(), SDL_GetError());
      return;
    }
  }

  World* world = World::TryCurrent();
  Scene* scene = world ? &world->ActiveScene() : nullptr;
  Core::Color clear = camera.ClearFlags == CameraClear::SolidColor ? camera.BackgroundColor
                      : scene                                      ? scene->Settings.Background
                                                                   : Core::Color::Black();
  SDL_Color c = RenderContext::ToSdl(clear);
  const bool wholeOutput = sdlRect.x <= 0 && sdlRect.y <= 0 && sdlRect.w >= width && sdlRect.h >= height;
  auto clearView = [&] {
    if (offscreen) {
      // The target still holds the camera's previous image, so it is cleared even here, but to
      // transparent, which lets the result be blended over earlier cameras.
      if (camera.ClearFlags == CameraClear::Nothing) c = {0, 0, 0, 0};
      SDL_SetRenderDrawColor(sdl, c.r, c.g, c.b, c.a);
      SDL_RenderClear(sdl);
      return;
    }
    SDL_RenderSetClipRect(sdl, &sdlRect);
    if (camera.ClearFlags != CameraClear::Nothing) {
      SDL_SetRenderDrawColor(sdl, c.r, c.g, c.b, 255);
      // A clear ignores the clip rectangle but is the fastest fill on every backend.
      if (wholeOutput) {
        if (!RenderContext(sdl, width, height).Clear(c)) SDL_RenderClear(sdl);
      } else {
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
        SDL_RenderFillRect(sdl, &sdlRect);
      }
    }
  };

  Core::Rect viewRect = offscreen ? Core::Rect{0, 0, static_cast<float>(iw), static_cast<float>(ih)} : rect;
  float outputHeight = offscreen ? static_cast<float>(ih) : static_cast<float>(height);
  CameraView view(camera, viewRect, outputHeight);

  CollectVisible(camera, view);

  const FogSettings* fog = scene && scene->Settings.Fog.Enabled ? &scene->Settings.Fog : nullptr;
  size_t flat = 0;
  Window* window = Window::TryCurrent();
  CopyCache* copies = window && window->SdlRenderer() == sdl ? window->Copies() : nullptr;
  // The layer is opaque and covers the whole window, so it can only stand in for a camera that
  // clears and fills all of it. It includes the clear, which is why clearView runs only when
  // nothing was flattened.
  if (copies && _cachedDrawing && !offscreen && wholeOutput && camera.ClearFlags != CameraClear::Nothing)
    flat = DrawFlattened(camera, view, fog, c, *copies, sdl, width, height);
  if (flat == 0) clearView();
  {
    RenderContext context(sdl, offscreen ? iw : width, static_cast<int>(outputHeight));
    WorldDrawContext draw(context, view, fog);
    // The overlay's coverage is in window pixels; an offscreen image has its own coordinates, and
    // its hook receives the complete picture.
    const bool hiding = _hiding && !offscreen;
    for (size_t i = flat; i < _visible.size(); ++i) {
      const Visible& v = _visible[i];
      if (v.R->_rendererIndex < 0) continue;  // disabled by an earlier draw
      if (hiding && HiddenByOverlay(*v.R, view)) {
        ++_stats.Hidden;
        continue;
      }
      try {
        v.R->Draw(draw);
      } catch (const std::exception& e) {
        Core::Log::Exception(e, "drawing '" + v.R->GetSceneObject().Name() + "'");
      }
    }
    context.Flush();
    _stats.Drawn += static_cast<int>(_visible.size());
    _stats.Quads += draw.Quads();
    _stats.DrawCalls += context.DrawCalls();
  }
  SDL_RenderSetClipRect(sdl, nullptr);
  if (!offscreen) return;

  off->Source.Resize(iw, ih);
  // Reads from the bound target, so it must come before the switch back to the window.
  SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGBA32, off->Source.Data(), off->Source.Pitch());
  off->Destination.Resize(iw, ih);
  try {
    camera.GetPostRenderHook()(off->Source, off->Destination);
  } catch (const std::exception& e) {
    Core::Log::Exception(e, "post-render hook of '" + camera.GetSceneObject().Name() + "'");
    // A failing hook may have left half an image, so the camera's unprocessed picture is shown
    // instead.
    off->Destination.CopyFrom(off->Source);
  }
  SDL_SetRenderTarget(sdl, nullptr);
  // The hook receives the image itself and can resize it; the row copy below relies on the size
  // being unchanged.
  if (off->Destination.Width() != iw || off->Destination.Height() != ih) {
    Core::Log::Error("Post-render hook of '{}' resized its destination; the image is not shown",
                     camera.GetSceneObject().Name());
    return;
  }
  SDL_Surface* shown = off->Shown->Surface();
  // Copied row by row because the two pitches may differ; each pixel takes 4 bytes.
  for (int y = 0; y < ih; ++y)
    std::memcpy(static_cast<uint8_t*>(shown->pixels) + y * shown->pitch,
                off->Destination.Data() + y * off->Destination.Pitch(), static_cast<size_t>(iw) * 4);
  off->Shown->MarkPixelsChanged();
  if (SDL_Texture* t = off->Shown->GpuTexture(sdl)) {
    SDL_SetTextureBlendMode(t, camera.ClearFlags == CameraClear::Nothing ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_RenderCopy(sdl, t, nullptr, &sdlRect);
  }
}

// Hashes what affects every renderer of a view alike. The clear colour's alpha is left out because
// the window and the layer are cleared with alpha 255.
uint64_t Renderer::ViewKey(const CameraView& view, const FogSettings* fog, SDL_Color clear, int width, int height) {
  uint64_t h = 0;
  MixFloats(h, {view.Position.x, view.Position.y, view.Position.z, view.Forward.x, view.Forward.y, view.Forward.z,
                view.Up.x, view.Up.y, view.Up.z, view.Focal, view.Aspect, view.OrthographicSize, view.Near, view.Far,
                view.PixelRect.x, view.PixelRect.y, view.PixelRect.width, view.PixelRect.height});
  Mix(h, view.Orthographic);
  Mix(h, uint64_t(clear.r) << 16 | uint64_t(clear.g) << 8 | clear.b);
  if (fog) MixFloats(h, {fog->Color.r, fog->Color.g, fog->Color.b, fog->Start, fog->End});
  Mix(h, uint64_t(width) << 32 | uint32_t(height));
  return h;
}

// Each key also contains all keys before it, so comparing with last frame's list finds the
// unchanged leading part. With A, B, C, D visible and C changed, the keys of A and B match and D's
// no longer does: A and B come from the layer, and the caller draws from C on. Returns 0 on the
// first frame, when there is nothing to compare with.
size_t Renderer::DrawFlattened(Camera& camera, const CameraView& view, const FogSettings* fog, SDL_Color clear,
                               CopyCache& copies, SDL_Renderer* sdl, int width, int height) {
  // Everything the camera and the scene put behind the leading renderers that have not
  // changed since the last frame: those renderers are drawn once into an opaque layer,
  // which is then copied as it is until one of them, the view or the fog changes.
  uint64_t h = ViewKey(view, fog, clear, width, height);
  std::vector<uint64_t>& last = _stillKeys[&camera];
  _keys.clear();
  for (const Visible& v : _visible) {
    uint64_t key = 0;
    if (!v.R->StillKey(key)) break;
    Mix(h, reinterpret_cast<uintptr_t>(v.R));
    Mix(h, key);
    _keys.push_back(h);
  }
  size_t stable = 0;
  while (stable < _keys.size() && stable < last.size() && _keys[stable] == last[stable]) ++stable;
  // Stored before the early returns, so the next frame has something to compare with even if no
  // layer is used now. From here on, last holds this frame's keys.
  last.swap(_keys);
  if (stable == 0) return 0;
  CopyCache::Layer* layer = copies.GetLayer(&camera, width, height);
  if (!layer) return 0;
  // The key of the last stable renderer covers the view and everything before it, so one
  // comparison shows whether the layer still fits.
  if (layer->Key != last[stable - 1] || layer->Count != stable) {
    if (SDL_SetRenderTarget(sdl, layer->Texture) != 0) return 0;
    SDL_RenderSetClipRect(sdl, nullptr);
    SDL_SetRenderDrawColor(sdl, clear.r, clear.g, clear.b, 255);
    SDL_RenderClear(sdl);
    {
      RenderContext context(sdl, width, height);
      WorldDrawContext draw(context, view, fog);
      for (size_t i = 0; i < stable; ++i) {
        try {
          _visible[i].R->Draw(draw);
        } catch (const std::exception& e) {
          Core::Log::Exception(e, "drawing '" + _visible[i].R->GetSceneObject().Name() + "'");
        }
      }
      context.Flush();
      _stats.Quads += draw.Quads();
      _stats.DrawCalls += context.DrawCalls();
    }
    SDL_SetRenderTarget(sdl, nullptr);
    layer->Key = last[stable - 1];
    layer->Count = stable;
  }
  SDL_RenderSetClipRect(sdl, nullptr);
  if (_hiding) {
    // Copies only the parts where the overlay lets the world through. Layer and window are the
    // same size, so one rectangle serves as source and destination.
    _hiding->ForEachShown([&](int x, int y, int w, int h) {
      const SDL_Rect r{x, y, w, h};
      SDL_RenderCopy(sdl, layer->Texture, &r, &r);
      ++_stats.DrawCalls;
    });
  } else {
    SDL_RenderCopy(sdl, layer->Texture, nullptr, nullptr);
    ++_stats.DrawCalls;
  }
  return stable;
}

// Tests the rectangle around the projected corners of the bounds. In doubt the renderer is drawn:
// without bounds, or if a corner cannot be projected, the answer is false.
bool Renderer::HiddenByOverlay(WorldRenderer& r, const CameraView& view) const {
  Bounds b;
  if (!r.WorldBounds(b)) return false;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (int i = 0; i < 8; ++i) {
    // The bits of i pick the corner: i = 5 (binary 101) takes Max.x, Min.y and Max.z.
    const Core::Vector3 corner{i & 1 ? b.Max.x : b.Min.x, i & 2 ? b.Max.y : b.Min.y, i & 4 ? b.Max.z : b.Min.z};
    float x = 0, y = 0, depth = 0;
    if (!view.Project(corner, x, y, depth)) return false;
    x0 = i ? std::min(x0, x) : x;
    x1 = i ? std::max(x1, x) : x;
    y0 = i ? std::min(y0, y) : y;
    y1 = i ? std::max(y1, y) : y;
  }
  // A margin for rounding at the edges.
  constexpr float kMargin = 4;
  // Rounds outwards: x from 10.3 to 50.2 is tested as 6 to 55.
  return _hiding->Hides(static_cast<int>(std::floor(x0 - kMargin)), static_cast<int>(std::floor(y0 - kMargin)),
                        static_cast<int>(std::ceil(x1 + kMargin)), static_cast<int>(std::ceil(y1 + kMargin)));
}

// In frame 120, requests for 0 and 120 are served, one for 100 is dropped with a warning and one
// for 130 stays queued. Due requests are moved out first, so a callback can ask for another
// capture without disturbing the loop.
void Renderer::RunCaptures(SDL_Renderer* sdl, int width, int height) {
  if (_captures.empty()) return;
  uint64_t frame = Time::FrameCount();
  std::vector<Capture> due;
  for (auto it = _captures.begin(); it != _captures.end();) {
    if (it->Frame == 0 || it->Frame == frame) {
      due.push_back(std::move(*it));
      it = _captures.erase(it);
    } else if (it->Frame < frame) {
      Core::Log::Warning("A capture of frame {} was asked for after that frame was drawn", it->Frame);
      it = _captures.erase(it);
    } else {
      ++it;
    }
  }
  if (due.empty()) return;
  _captureImage.Resize(width, height);
  // Read once for all due callbacks. They share this image and the next capture overwrites it, so
  // whoever wants to keep it must copy it.
  if (SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGBA32, _captureImage.Data(), _captureImage.Pitch()) != 0) {
    Core::Log::Error("The frame could not be read back: {}", SDL_GetError());
    return;
  }
  for (auto& c : due) {
    try {
      c.Callback(_captureImage);
    } catch (const std::exception& e) {
      Core::Log::Exception(e, "frame capture");
    }
  }
}

}  // namespace Engine

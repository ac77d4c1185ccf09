/*
 * Keeps an image as an RGBA32 surface in memory and makes SDL textures from it on demand, for one
 * renderer at a time. GpuTexture creates or refreshes the copy; with the software renderer it may
 * then free the surface, and RestoreSurface reads the pixels back when they are needed. Code that
 * changes or destroys a copy also tells CopyCache to forget what was derived from it. Live
 * textures are listed so that ForgetRenderer can drop a renderer's copies, which has to happen
 * while that renderer still exists.
 */
#include "Platform/Engine/Render/Texture.h"

#include "Platform/Core/Log.h"
#include "Platform/Engine/Render/CopyCache.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Engine {

namespace {
// Every live texture, so a renderer going away can drop the copies made for it.
std::vector<Texture*>& LiveTextures() {
  // Created on first use, so it is ready even for a texture made during static initialisation.
  static std::vector<Texture*> live;
  return live;
}
}  // namespace

Texture::Texture() { LiveTextures().push_back(this); }

Texture::~Texture() {
  _software = false;  // no pixels to keep
  DropGpu();
  if (_surface) SDL_FreeSurface(_surface);
  auto& live = LiveTextures();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

// Takes ownership of the surface: it is either kept or freed here, also when conversion fails, so
// the caller must not use or free it afterwards.
std::shared_ptr<Texture> Texture::FromSurface(SDL_Surface* surface, std::string name) {
  if (!surface) return Placeholder(std::move(name));
  SDL_Surface* rgba = surface;
  if (surface->format->format != SDL_PIXELFORMAT_RGBA32) {
    rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    if (!rgba) {
      Core::Log::Error("Texture '{}' could not be converted: {}", name, SDL_GetError());
      return Placeholder(std::move(name));
    }
  }
  auto t = std::shared_ptr<Texture>(new Texture());
  t->_name = std::move(name);
  t->_surface = rgba;
  t->_width = rgba->w;
  t->_height = rgba->h;
  t->_releasable = true;
  return t;
}

// An opaque magenta square that makes a missing image easy to spot. If even this surface cannot be
// made, the size is 0 and GpuTexture returns nullptr.
std::shared_ptr<Texture> Texture::Placeholder(std::string name) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
  if (s) SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 0, 255, 255));
  auto t = std::shared_ptr<Texture>(new Texture());
  t->_name = std::move(name);
  t->_surface = s;
  t->_width = s ? s->w : 0;
  t->_height = s ? s->h : 0;
  t->_placeholder = true;
  t->_nearest = true;
  return t;
}

// Starts out fully transparent, as SDL clears new surfaces. Sizes below 1 become 1.
std::shared_ptr<Texture> Texture::CreateBlank(int width, int height, std::string name) {
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormat(0, std::max(width, 1), std::max(height, 1), 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    Core::Log::Error("Texture '{}' ({}x{}) could not be made: {}", name, width, height, SDL_GetError());
    return Placeholder(std::move(name));
  }
  auto t = FromSurface(s, std::move(name));
  t->_releasable = false;  // its owner draws into the surface
  return t;
}

// Has no surface; the SDL texture is made at the first GpuTexture call. What was drawn into it is
// lost in DropGpu, since there is nothing to restore it from.
std::shared_ptr<Texture> Texture::CreateRenderTarget(int width, int height, std::string name) {
  auto t = std::shared_ptr<Texture>(new Texture());
  t->_name = std::move(name);
  t->_width = std::max(width, 1);
  t->_height = std::max(height, 1);
  t->_target = true;
  return t;
}

// May bring back a released surface, which then stays in memory beside the texture. Returns
// nullptr for a render target.
SDL_Surface* Texture::Surface() const {
  if (!_surface) RestoreSurface();
  return _surface;
}

// Relies on the software renderer's streaming texture showing its current pixels when locked. With
// other renderers the surface is not released, so there is nothing to restore.
void Texture::RestoreSurface() const {
  if (_surface || !_gpu || !_software) return;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, _width, _height, 32, SDL_PIXELFORMAT_RGBA32);
  void* pixels = nullptr;
  int pitch = 0;
  if (!s || SDL_LockTexture(_gpu, nullptr, &pixels, &pitch) != 0) {
    if (s) SDL_FreeSurface(s);
    return;
  }
  SDL_ConvertPixels(_width, _height, SDL_PIXELFORMAT_ARGB8888, pixels, pitch, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch);
  SDL_UnlockTexture(_gpu);
  _surface = s;
}

void Texture::WritePixels(SDL_Surface* pixels, const SDL_Rect& at) {
  // The surface has been released, so only the changed rectangle is written into the texture,
  // without bringing the whole image back.
  if (!_surface && _gpu && _software) {
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(pixels, SDL_PIXELFORMAT_ARGB8888, 0);
    void* dst = nullptr;
    int pitch = 0;
    SDL_Rect r{at.x, at.y, std::min(at.w, argb ? argb->w : 0), std::min(at.h, argb ? argb->h : 0)};
    if (argb && r.w > 0 && r.h > 0 && SDL_LockTexture(_gpu, &r, &dst, &pitch) == 0) {
      // Copied row by row because the two pitches may differ.
      for (int y = 0; y < r.h; ++y)
        std::memcpy(static_cast<uint8_t*>(dst) + y * pitch, static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch,
                    static_cast<size_t>(r.w) * 4);
      SDL_UnlockTexture(_gpu);
      CopyCache::ForgetSource(_gpu);
      ++_version;
    }
    if (argb) SDL_FreeSurface(argb);
    return;
  }
  SDL_Surface* surface = Surface();
  if (!surface) return;
  SDL_BlendMode mode = SDL_BLENDMODE_NONE;
  SDL_GetSurfaceBlendMode(pixels, &mode);
  // Without blending the source's alpha is copied as it is; blending would mix it with what the
  // surface already holds. The caller's mode is put back afterwards.
  SDL_SetSurfaceBlendMode(pixels, SDL_BLENDMODE_NONE);
  // A copy, because SDL_BlitSurface writes the clipped rectangle back into it.
  SDL_Rect r = at;
  SDL_BlitSurface(pixels, nullptr, surface, &r);
  SDL_SetSurfaceBlendMode(pixels, mode);
  MarkPixelsChanged();
}

void Texture::DropGpu() {
  // Must come before the texture is destroyed: after a release it holds the only copy of the
  // pixels.
  RestoreSurface();
  CopyCache::ForgetSource(_gpu);
  CopyCache::ForgetSource(_silhouette);
  if (_gpu) SDL_DestroyTexture(_gpu);
  if (_silhouette) SDL_DestroyTexture(_silhouette);
  _gpu = _silhouette = nullptr;
  _gpuOwner = nullptr;
}

// Call this before the renderer is destroyed, as SDL destroys a renderer's textures along with it
// and DropGpu still reads and frees them.
void Texture::ForgetRenderer(SDL_Renderer* renderer) {
  for (Texture* t : LiveTextures())
    if (t->_gpuOwner == renderer) t->DropGpu();
}

void Texture::SetFilterNearest(bool nearest) {
  if (_nearest != nearest) {
    // Copies made with the old filter would go on showing it.
    CopyCache::ForgetSource(_gpu);
    CopyCache::ForgetSource(_silhouette);
  }
  _nearest = nearest;
  SDL_ScaleMode mode = nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
  if (_gpu) SDL_SetTextureScaleMode(_gpu, mode);
  if (_silhouette) SDL_SetTextureScaleMode(_silhouette, mode);
}

// Needs both _gpu and _surface. The software path converts to the ARGB8888 its texture was created
// with; the other copies directly because both sides are RGBA32.
void Texture::Upload() {
  if (!_software) {
    SDL_UpdateTexture(_gpu, nullptr, _surface->pixels, _surface->pitch);
    return;
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(_gpu, nullptr, &pixels, &pitch) != 0) return;
  SDL_ConvertPixels(_width, _height, SDL_PIXELFORMAT_RGBA32, _surface->pixels, _surface->pitch,
                    SDL_PIXELFORMAT_ARGB8888, pixels, pitch);
  SDL_UnlockTexture(_gpu);
}

SDL_Texture* Texture::GpuTexture(SDL_Renderer* renderer) {
  if (!renderer) return nullptr;
  // Another renderer cannot use the old copies. Dropping them also restores a released surface,
  // from which the new texture is made below.
  if (_gpuOwner != renderer) DropGpu();
  if (_gpu) {
    // Changes gather in the surface and go up in one upload at the next use, however many there
    // were.
    if (_pixelsChanged && _surface) {
      CopyCache::ForgetSource(_gpu);
      Upload();
      _pixelsChanged = false;
    }
    return _gpu;
  }
  if (_target) {
    _gpu = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, _width, _height);
  } else if (_surface) {
    SDL_RendererInfo info{};
    _software = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // Elsewhere explicitly RGBA32, so re-uploads of the surface (SDL_UpdateTexture) keep
    // their channel order on every backend; SDL converts where a backend lacks the format.
    _gpu = _software ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, _width, _height)
                     : SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, _width, _height);
    if (_gpu) {
      Upload();
      // Saves holding the image twice: for a 1024 x 256 page the surface alone is 1 MB.
      if (_software && _releasable) {
        SDL_FreeSurface(_surface);
        _surface = nullptr;
      }
    }
  } else {
    return nullptr;
  }
  _pixelsChanged = false;
  // _gpu stays null after a failure, so the next call tries again.
  if (!_gpu) {
    Core::Log::Error("Texture '{}' could not be uploaded: {}", _name, SDL_GetError());
    return nullptr;
  }
  _gpuOwner = renderer;
  SDL_SetTextureBlendMode(_gpu, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(_gpu, _nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  return _gpu;
}

// A white image with the texture's alpha, made once and kept until DropGpu. GpuTexture runs first
// because it drops a silhouette that belongs to another renderer.
SDL_Texture* Texture::SilhouetteTexture(SDL_Renderer* renderer) {
  if (!GpuTexture(renderer)) return nullptr;
  if (_silhouette) return _silhouette;
  // Restores the pixels if they were released; a render target has none and gets no silhouette.
  if (!Surface()) return nullptr;
  SDL_Surface* white = SDL_CreateRGBSurfaceWithFormat(0, _surface->w, _surface->h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!white) return nullptr;
  // RGBA32 is R,G,B,A in memory on every platform.
  for (int y = 0; y < _surface->h; ++y) {
    auto* src = static_cast<const uint8_t*>(_surface->pixels) + y * _surface->pitch;
    auto* dst = static_cast<uint8_t*>(white->pixels) + y * white->pitch;
    for (int x = 0; x < _surface->w; ++x) {
      dst[4 * x + 0] = dst[4 * x + 1] = dst[4 * x + 2] = 255;
      dst[4 * x + 3] = src[4 * x + 3];
    }
  }
  _silhouette = SDL_CreateTextureFromSurface(renderer, white);
  SDL_FreeSurface(white);
  if (!_silhouette) return nullptr;
  // Additive, so the shape brightens what lies beneath it in proportion to its alpha.
  SDL_SetTextureBlendMode(_silhouette, SDL_BLENDMODE_ADD);
  SDL_SetTextureScaleMode(_silhouette, _nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  return _silhouette;
}

}  // namespace Engine

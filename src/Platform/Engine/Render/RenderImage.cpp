/*
 * Implements a CPU image as one tightly packed byte vector, sized by Resize, reached pixel by
 * pixel with bounds checks, and handed to SDL_image for saving.
 */
#include "Platform/Engine/Render/RenderImage.h"

#include "Platform/Core/Log.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace Engine {

// Negative sizes become 0. An unchanged size returns early and keeps the old pixels; otherwise all
// bytes become 0, transparent black.
void RenderImage::Resize(int width, int height) {
  width = width > 0 ? width : 0;
  height = height > 0 ? height : 0;
  if (width == _width && height == _height) return;
  _width = width;
  _height = height;
  _pixels.assign(static_cast<size_t>(width) * height * 4, 0);
}

Pixel RenderImage::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= _width || y >= _height) return {};
  // Four bytes per pixel, row by row: in an image 4 wide, (1, 2) starts at byte (2 * 4 + 1) * 4 =
  // 36.
  const uint8_t* p = &_pixels[(static_cast<size_t>(y) * _width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

void RenderImage::Set(int x, int y, Pixel c) {
  if (x < 0 || y < 0 || x >= _width || y >= _height) return;
  uint8_t* p = &_pixels[(static_cast<size_t>(y) * _width + x) * 4];
  p[0] = c.R;
  p[1] = c.G;
  p[2] = c.B;
  p[3] = c.A;
}

void RenderImage::CopyFrom(const RenderImage& source) {
  Resize(source._width, source._height);
  if (!_pixels.empty()) std::memcpy(_pixels.data(), source._pixels.data(), _pixels.size());
}

bool RenderImage::SavePng(const std::string& path) const {
  // The surface borrows _pixels, so freeing it later leaves them alone. RGBA32 means R, G, B, A in
  // memory on either byte order.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(_pixels.data()), _width, _height, 32,
                                                      Pitch(), SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    Core::Log::Error("Screenshot {} could not be prepared: {}", path, SDL_GetError());
    return false;
  }
  bool ok = IMG_SavePNG(s, path.c_str()) == 0;
  if (!ok) Core::Log::Error("Screenshot {} could not be written: {}", path, IMG_GetError());
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace Engine

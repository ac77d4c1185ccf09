#include "Platform/Engine/Render/Texture.h"

#include "Platform/Core/Log.h"

namespace Engine {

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
  return t;
}

std::shared_ptr<Texture> Texture::Placeholder(std::string name) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
  if (s) SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 0, 255, 255));
  auto t = std::shared_ptr<Texture>(new Texture());
  t->_name = std::move(name);
  t->_surface = s;
  t->_width = s ? s->w : 0;
  t->_height = s ? s->h : 0;
  t->_placeholder = true;
  return t;
}

Texture::~Texture() {
  if (_gpu) SDL_DestroyTexture(_gpu);
  if (_surface) SDL_FreeSurface(_surface);
}

SDL_Texture* Texture::GpuTexture(SDL_Renderer* renderer) {
  if (!renderer || !_surface) return nullptr;
  if (_gpu && _gpuOwner == renderer) return _gpu;
  if (_gpu) SDL_DestroyTexture(_gpu);
  _gpu = SDL_CreateTextureFromSurface(renderer, _surface);
  _gpuOwner = renderer;
  if (!_gpu) {
    Core::Log::Error("Texture '{}' could not be uploaded: {}", _name, SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(_gpu, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(_gpu, _nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  return _gpu;
}

}  // namespace Engine

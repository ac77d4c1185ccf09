// Textures: pixels on the CPU (an SDL surface, kept for reading and re-upload) and,
// once a renderer exists, the GPU copy made from them on first use.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

namespace Engine {

class Texture {
 public:
  // Takes ownership of `surface` (converted to RGBA32).
  static std::shared_ptr<Texture> FromSurface(SDL_Surface* surface, std::string name);
  // A visible stand-in for a texture that could not be had: magenta.
  static std::shared_ptr<Texture> Placeholder(std::string name);

  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  const std::string& Name() const { return _name; }
  int Width() const { return _width; }
  int Height() const { return _height; }
  bool IsPlaceholder() const { return _placeholder; }
  // RGBA32 pixels; nullptr only for render targets.
  SDL_Surface* Surface() const { return _surface; }
  // The GPU texture for `renderer`, made on first use; nullptr when it cannot be made.
  SDL_Texture* GpuTexture(SDL_Renderer* renderer);
  // Tiled line textures need repeat sampling on the CPU side; linear or nearest.
  void SetFilterNearest(bool nearest) { _nearest = nearest; }

 private:
  Texture() = default;
  std::string _name;
  int _width = 0, _height = 0;
  bool _placeholder = false;
  bool _nearest = false;
  SDL_Surface* _surface = nullptr;
  SDL_Texture* _gpu = nullptr;
  SDL_Renderer* _gpuOwner = nullptr;
};

}  // namespace Engine

// Textures: pixels on the CPU (an SDL surface, kept for reading and re-upload) and,
// once a renderer exists, the GPU copy made from them on first use.
//
// On SDL's software renderer the copy is kept in the target's pixel format (ARGB8888), the
// only one its fast blitters take, as a streaming texture the copy cache can read.
//
// Every GPU copy belongs to one SDL renderer. The window calls ForgetRenderer before it
// destroys its renderer, so a texture that outlives the renderer (cached assets do)
// never touches a freed SDL texture. Render targets have no CPU pixels.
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
  // A blank RGBA32 texture (all zero) whose pixels the caller fills, then MarkPixelsChanged.
  static std::shared_ptr<Texture> CreateBlank(int width, int height, std::string name);
  // A GPU-only texture that a renderer can draw into (offscreen camera images).
  static std::shared_ptr<Texture> CreateRenderTarget(int width, int height, std::string name);

  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  const std::string& Name() const { return _name; }
  int Width() const { return _width; }
  int Height() const { return _height; }
  bool IsPlaceholder() const { return _placeholder; }
  bool IsRenderTarget() const { return _target; }
  // RGBA32 pixels; nullptr only for render targets. A loaded picture on the software
  // renderer keeps its pixels there alone once uploaded; asking for them makes the
  // surface again.
  SDL_Surface* Surface() const;
  // The surface changed: the GPU copy is refreshed on its next use.
  void MarkPixelsChanged() {
    _pixelsChanged = true;
    ++_version;
  }
  // Copies `pixels` (any format, unblended) into the texture at `at`; on the software
  // renderer straight into its copy when the surface is not kept.
  void WritePixels(SDL_Surface* pixels, const SDL_Rect& at);
  // A blank texture written only through WritePixels need not keep its surface either.
  void SetPixelsReleasable() { _releasable = true; }
  // Counts pixel changes, for caches of what was drawn from the texture.
  uint64_t Version() const { return _version; }

  // The GPU texture for `renderer`, made on first use; nullptr when it cannot be made.
  SDL_Texture* GpuTexture(SDL_Renderer* renderer);
  // White with this texture's alpha: the additive pass of fog draws the fog colour
  // through it. nullptr for render targets.
  SDL_Texture* SilhouetteTexture(SDL_Renderer* renderer);

  // Nearest sampling keeps hard texel edges (pixel art, tiled patterns); default linear.
  void SetFilterNearest(bool nearest);
  bool FilterNearest() const { return _nearest; }

  // Drops every GPU copy made for `renderer` (called before the renderer goes).
  static void ForgetRenderer(SDL_Renderer* renderer);

 private:
  Texture();
  void DropGpu();
  void Upload();
  void RestoreSurface() const;

  std::string _name;
  int _width = 0, _height = 0;
  bool _placeholder = false;
  bool _target = false;
  bool _nearest = false;
  bool _pixelsChanged = false;
  bool _software = false;  // _gpu is ARGB8888 on a software renderer
  uint64_t _version = 0;
  bool _releasable = false;  // a loaded picture: its surface goes once the software copy holds it
  mutable SDL_Surface* _surface = nullptr;
  SDL_Texture* _gpu = nullptr;
  SDL_Texture* _silhouette = nullptr;
  SDL_Renderer* _gpuOwner = nullptr;
};

}  // namespace Engine

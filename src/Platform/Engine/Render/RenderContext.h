// What an overlay pass draws with. The renderer hands one RenderContext to every pass
// (Renderer::AddPass) after the cameras have drawn the world; the UI toolkit draws its
// canvases through it, the store SDK its overlay.
//
// Coordinates are screen pixels with the origin at the bottom left, x right, y up (see
// Screen.h); texture coordinates have their origin at the texture's bottom left too.
// Quads are batched: consecutive draws with the same texture become one
// SDL_RenderGeometry call. Sdl() flushes the batch first, so a pass may mix these helpers
// with its own SDL calls. Clipping is a stack of rectangles, each intersected with the
// one below; it is empty (no clipping) when a pass starts and must be balanced by the pass.
#pragma once

#include "Platform/Core/Math.h"
#include "Platform/Engine/Render/CopyCache.h"

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace Engine {

class CopyCache;
class Texture;
struct Sprite;
class Font;
struct TextStyle;

struct ScreenVertex {
  Core::Vector2 Position;  // screen pixels, origin bottom left
  Core::Color Color = Core::Color::White();
  Core::Vector2 Uv;  // fraction of the texture, origin bottom left
};

class RenderContext {
 public:
  RenderContext(SDL_Renderer* renderer, int width, int height);
  ~RenderContext();
  RenderContext(const RenderContext&) = delete;
  RenderContext& operator=(const RenderContext&) = delete;

  // The SDL renderer, with every batched draw sent.
  SDL_Renderer* Sdl();
  // The same renderer without flushing, for texture look-ups (Texture::GpuTexture).
  SDL_Renderer* Device() const { return _renderer; }
  // Size of what is drawn to, in pixels (the screen for passes).
  int Width() const { return _width; }
  int Height() const { return _height; }

  void FillRect(Core::Rect rect, Core::Color color);
  // The whole target in one opaque colour, ignoring the clip (as SDL_RenderClear), straight
  // into the software target with cached drawing; false when that is not the case (the
  // caller clears through SDL).
  bool Clear(SDL_Color color);
  // `uv` is the part of the texture shown, as fractions (whole texture by default).
  void DrawTexture(Texture& texture, Core::Rect rect, Core::Color tint = Core::Color::White(),
                   Core::Rect uv = {0, 0, 1, 1});
  void DrawSprite(const Sprite& sprite, Core::Rect rect, Core::Color tint = Core::Color::White(), bool flipX = false,
                  bool flipY = false);
  // Any triangles (rotated quads, nine-slices); `texture` may be null for plain colour.
  void DrawTriangles(Texture* texture, std::span<const ScreenVertex> vertices, std::span<const int> indices);

  // Text through the glyph cache (TextRenderer); a null font draws nothing.
  void DrawText(Font* font, std::string_view utf8, Core::Rect rect, const TextStyle& style);

  void PushClip(Core::Rect rect);
  void PopClip();
  // The current clip rectangle, or none.
  std::optional<Core::Rect> Clip() const;

  // Hashing instead of drawing: every draw only goes into Hash(), so the renderer can tell
  // whether the passes would draw what they drew last frame. A pass that asks for Sdl()
  // makes the frame unhashable.
  void BeginHashing() { _hashing = true; }
  uint64_t Hash() const { return _hash; }
  bool Hashable() const { return !_unhashable; }
  // While hashing: the running hash after each draw (each Submit; clip changes count
  // towards the next one), and how many leading draws a premultiplied layer can hold (a
  // draw with a blend mode other than none, blend or add ends them).
  std::vector<uint64_t>& DrawHashes() { return _drawHashes; }
  size_t Flattenable() const { return _unhashable ? 0 : _flattenable; }

  // Drawing only part of the passes: the first `skip` draws are left out (they come from a
  // layer) and none from `stop` on (the layer's own run). Clips are kept throughout.
  void SkipDraws(size_t skip) { _skip = skip; }
  void StopAt(size_t stop) { _stop = stop; }

  // Batches sent so far through this context.
  int DrawCalls() const { return _drawCalls; }

  // Low level, used by the world renderers: SDL pixel coordinates (origin top left);
  // textured draws blend with the texture's own blend mode, plain ones alpha-blend.
  void Submit(SDL_Texture* texture, const SDL_Vertex* vertices, int vertexCount, const int* indices, int indexCount);
  void SubmitQuad(SDL_Texture* texture, const SDL_Vertex (&corners)[4]);
  // One whole picture (a sprite) that may be turned: on the software renderer a turned one
  // is rasterised straight into the window's pixels, or else drawn from a cached turned copy.
  void SubmitPictureQuad(SDL_Texture* texture, const SDL_Vertex (&corners)[4]);
  // A textured quad plus `fogAdd` through its silhouette (see WorldDrawContext) in one
  // cached copy. False when it is not a plain copy: then draw both quads.
  bool SubmitFoggedQuad(SDL_Texture* texture, const SDL_Vertex (&corners)[4], SDL_Color fogAdd);
  void Flush();
  float ToSdlY(float screenY) const { return static_cast<float>(_height) - screenY; }
  static SDL_Color ToSdl(Core::Color c);

 private:
  void ApplyClip();
  bool TryCopy(SDL_Texture* texture, const SDL_Vertex* corners, SDL_Color fogAdd = {0, 0, 0, 0});
  bool TryCopyTurned(SDL_Texture* texture, const SDL_Vertex* corners);
  bool TurnedDirect(SDL_Texture* texture, const SDL_Vertex* corners);
  bool CopyCached(SDL_Texture* texture, SDL_Rect src, SDL_FRect dst, bool flipX, bool flipY, SDL_Color tint,
                  SDL_Color fogAdd);
  // Copies at least this big may be drawn from a copy a pixel larger or smaller (NearSizeCopy).
  static constexpr size_t kNearSizeBytes = 256u << 10;
  // Copies up to this size get their tint as they are drawn, not baked in.
  static constexpr size_t kTintedWhenDrawnBytes = 16u << 10;
  CopyCache::Copy NearSizeCopy(const CopyCache::Request& request, SDL_Rect& to);
  void FillSdlRect(const SDL_FRect& rect, SDL_Color color);
  bool FillDirect(const SDL_FRect& rect, SDL_Color color);
  // Straight into the window's software target; false when the draw must go to SDL.
  SDL_Surface* DirectTarget(SDL_Rect& rect);
  bool BlendCopyDirect(SDL_Texture* texture, const SDL_Rect* from, SDL_Rect to, SDL_Color modulation);
  void SubmitClipped(SDL_Texture* texture, const SDL_Vertex* vertices, const int* indices, int indexCount);

  SDL_Renderer* _renderer;
  int _width, _height;
  SDL_Texture* _batchTexture = nullptr;
  std::vector<SDL_Vertex> _vertices;
  std::vector<int> _indices;
  std::vector<Core::Rect> _clips;
  int _drawCalls = 0;
  bool _software = false;  // SDL's software renderer: upright quads go out as copies
  CopyCache* _copies = nullptr;  // the window's, on the software renderer
  bool _turnedCopies = false;    // inside SubmitPictureQuad
  bool _hashing = false, _unhashable = false;
  uint64_t _hash = 0;
  std::vector<uint64_t> _drawHashes;
  size_t _flattenable = SIZE_MAX;
  size_t _draws = 0, _skip = 0, _stop = SIZE_MAX;
  void HashBytes(const void* data, size_t size);
};

}  // namespace Engine

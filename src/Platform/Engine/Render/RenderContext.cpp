#include "Platform/Engine/Render/RenderContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Platform/Engine/Render/CopyCache.h"
#include "Platform/Engine/Render/Renderer.h"
#include "Platform/Engine/Render/SoftwareBlend.h"
#include "Platform/Engine/Render/Sprite.h"
#include "Platform/Engine/Render/Text.h"
#include "Platform/Engine/Render/Texture.h"
#include "Platform/Engine/Render/TurnedQuad.h"
#include "Platform/Engine/Render/Window.h"

#include <cmath>

namespace Engine {

RenderContext::RenderContext(SDL_Renderer* renderer, int width, int height)
    : _renderer(renderer), _width(width), _height(height) {
  _vertices.reserve(256);
  _indices.reserve(384);
  SDL_RendererInfo info{};
  if (_renderer && SDL_GetRendererInfo(_renderer, &info) == 0) _software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  if (_software)
    if (Window* w = Window::TryCurrent(); w && w->SdlRenderer() == _renderer)
      if (Renderer* r = Renderer::TryCurrent(); !r || r->CachedDrawing()) _copies = w->Copies();
}

RenderContext::~RenderContext() {
  if (_hashing) return;
  Flush();
  if (!_clips.empty() && _renderer) SDL_RenderSetClipRect(_renderer, nullptr);
}

void RenderContext::HashBytes(const void* data, size_t size) {
  // Eight bytes a step: every frame's passes are hashed, draw by draw. Only a change of
  // what is drawn has to show, nobody picks the bytes against it.
  const auto* p = static_cast<const unsigned char*>(data);
  uint64_t h = _hash == 0 ? 1469598103934665603ull : _hash;
  auto step = [&h](uint64_t w) {
    h = (h ^ w) * 0x9e3779b97f4a7c15ull;
    h ^= h >> 29;
  };
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    step(w);
  }
  uint64_t tail = size;
  for (; i < size; ++i) tail = tail << 8 | p[i];
  step(tail);
  _hash = h;
}

SDL_Renderer* RenderContext::Sdl() {
  if (_hashing) _unhashable = true;
  Flush();
  return _renderer;
}

SDL_Color RenderContext::ToSdl(Core::Color c) {
  auto b = [](float v) { return static_cast<Uint8>(Core::Mathf::Clamp01(v) * 255.0f + 0.5f); };
  return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

namespace {
bool SameColor(const SDL_Color& a, const SDL_Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
}  // namespace

bool RenderContext::CopyCached(SDL_Texture* texture, SDL_Rect src, SDL_FRect dst, bool flipX, bool flipY,
                               SDL_Color c, SDL_Color fogAdd) {
  // Whole pixels the way SDL's software renderer takes them (truncated); the size does not
  // depend on the position, so a copy moving by fractions of a pixel stays the same copy.
  const int w = static_cast<int>(dst.w), h = static_cast<int>(dst.h);
  if (w <= 0 || h <= 0) return true;
  SDL_Rect to{static_cast<int>(dst.x), static_cast<int>(dst.y), w, h};
  const bool fog = fogAdd.r || fogAdd.g || fogAdd.b;
  SDL_Texture* drawn = texture;
  const SDL_Rect* from = &src;
  bool opaque = false;
  CopyCache::Copy copy;
  if (w != src.w || h != src.h || flipX || flipY || fog) {
    // A small picture's tint is applied as it is drawn rather than baked in: particles change
    // colour every frame and would need a new copy each time.
    const bool white = c.r == 255 && c.g == 255 && c.b == 255;
    const bool tintWhenDrawn = !fog && !white && size_t(w) * size_t(h) * 4 <= kTintedWhenDrawnBytes;
    CopyCache::Request request{texture, src, w, h, flipX, flipY, c, fogAdd};
    if (tintWhenDrawn) request.Tint = {255, 255, 255, 255};
    if (size_t(w) * size_t(h) * 4 >= kNearSizeBytes) copy = NearSizeCopy(request, to);
    if (!copy.Texture) copy = _copies->Get(request);
    if (!copy.Texture) return false;
    drawn = copy.Texture;
    from = &copy.Region;
    opaque = copy.Opaque;
    if (!tintWhenDrawn) c.r = c.g = c.b = 255;
  }
  Flush();
  SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
  SDL_GetTextureBlendMode(texture, &mode);
  if (drawn != texture) {
    const bool white = c.r == 255 && c.g == 255 && c.b == 255;
    if (opaque && white && c.a == 255 && mode == SDL_BLENDMODE_BLEND) mode = SDL_BLENDMODE_NONE;
    SDL_SetTextureBlendMode(drawn, mode);
  }
  if (mode == SDL_BLENDMODE_BLEND && BlendCopyDirect(drawn, from, to, c)) {
    ++_drawCalls;
    return true;
  }
  SDL_SetTextureColorMod(drawn, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(drawn, c.a);
  SDL_RenderCopy(_renderer, drawn, from, &to);
  SDL_SetTextureColorMod(drawn, 255, 255, 255);
  SDL_SetTextureAlphaMod(drawn, 255);
  ++_drawCalls;
  return true;
}

CopyCache::Copy RenderContext::NearSizeCopy(const CopyCache::Request& request, SDL_Rect& to) {
  // A big picture whose rounded edges flip its size by a pixel as it moves (the backdrop
  // while the camera rises) would be stretched anew at every flip: where the edges that
  // differ lie past the target's right or bottom side, the copy kept at the neighbouring
  // size is drawn instead. What shows moves by at most a pixel's fraction.
  if (CopyCache::Copy exact = _copies->Peek(request); exact.Texture) return exact;
  const int right = to.x + to.w, bottom = to.y + to.h;
  for (int dw : {0, -1, 1})
    for (int dh : {0, -1, 1}) {
      if ((dw == 0 && dh == 0) || (dw != 0 && std::min(right, right + dw) < _width) ||
          (dh != 0 && std::min(bottom, bottom + dh) < _height))
        continue;
      CopyCache::Request near = request;
      near.Width += dw;
      near.Height += dh;
      if (near.Width <= 0 || near.Height <= 0) continue;
      if (CopyCache::Copy copy = _copies->Peek(near); copy.Texture) {
        to.w = near.Width;
        to.h = near.Height;
        return copy;
      }
    }
  return {};
}

SDL_Surface* RenderContext::DirectTarget(SDL_Rect& r) {
  // The window's own pixels, when this context draws there, and `r` cut to what the
  // target and SDL's clip rectangle let through (empty: nothing to draw).
  Window* window = Window::TryCurrent();
  SDL_Surface* target = window && window->SdlRenderer() == _renderer ? window->SoftwareTarget() : nullptr;
  if (!target || target->format->format != SDL_PIXELFORMAT_ARGB8888 || SDL_GetRenderTarget(_renderer)) return nullptr;
  SDL_Rect viewport;
  SDL_RenderGetViewport(_renderer, &viewport);
  if (viewport.x != 0 || viewport.y != 0) return nullptr;
  SDL_Rect bounds{0, 0, target->w, target->h};
  if (!SDL_IntersectRect(&r, &bounds, &r)) r.w = r.h = 0;
  if (SDL_RenderIsClipEnabled(_renderer)) {
    SDL_Rect clip;
    SDL_RenderGetClipRect(_renderer, &clip);
    if (!SDL_IntersectRect(&r, &clip, &r)) r.w = r.h = 0;
  }
  return target;
}

bool RenderContext::FillDirect(const SDL_FRect& rect, SDL_Color c) {
  // SDL blends a fill pixel by pixel with three multiplications and divisions per channel,
  // and stores an opaque one past the cache (so what is blended onto it next comes from
  // memory); the same sums four or eight pixels at a time, and plain stores.
  // Whole pixels as SDL takes them: truncated, at least one each way.
  SDL_Rect r{static_cast<int>(rect.x), static_cast<int>(rect.y), std::max(static_cast<int>(rect.w), 1),
             std::max(static_cast<int>(rect.h), 1)};
  SDL_Surface* target = DirectTarget(r);
  if (!target) return false;
  if (r.w <= 0 || r.h <= 0) return true;
  SDL_RenderFlush(_renderer);  // what SDL has queued lands first
  if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
  auto* first = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target->pixels) + r.y * target->pitch) + r.x;
  if (c.a == 255)
    SoftwareBlend::Fill(first, target->pitch / 4, r.w, r.h, SDL_MapRGBA(target->format, c.r, c.g, c.b, c.a));
  else
    SoftwareBlend::BlendFill(first, target->pitch / 4, r.w, r.h, c);
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  return true;
}

bool RenderContext::Clear(SDL_Color c) {
  if (!_copies || _hashing) return false;
  // A clear ignores the clip, as SDL's does; the clip is left as it was.
  SDL_Rect clip{};
  const bool clipped = SDL_RenderIsClipEnabled(_renderer);
  if (clipped) SDL_RenderGetClipRect(_renderer, &clip);
  SDL_RenderSetClipRect(_renderer, nullptr);
  c.a = 255;
  const bool done = FillDirect({0, 0, static_cast<float>(_width), static_cast<float>(_height)}, c);
  SDL_RenderSetClipRect(_renderer, clipped ? &clip : nullptr);
  return done;
}

bool RenderContext::BlendCopyDirect(SDL_Texture* texture, const SDL_Rect* from, SDL_Rect to, SDL_Color mod) {
  // An unscaled blended copy: SDL blends it a pixel at a time (with a colour or alpha
  // modulation through its generic path); the same sums eight at a time.
  Uint32 format = 0;
  int access = 0, tw = 0, th = 0;
  if (SDL_QueryTexture(texture, &format, &access, &tw, &th) != 0 || format != SDL_PIXELFORMAT_ARGB8888 ||
      access != SDL_TEXTUREACCESS_STREAMING)
    return false;
  SDL_Rect src = from ? *from : SDL_Rect{0, 0, tw, th};
  if (src.w != to.w || src.h != to.h) return false;
  // The source cut to the texture, the destination with it (as SDL's blit does).
  SDL_Rect whole{0, 0, tw, th}, cut;
  if (!SDL_IntersectRect(&src, &whole, &cut)) return true;
  to = {to.x + cut.x - src.x, to.y + cut.y - src.y, cut.w, cut.h};
  src = cut;
  SDL_Rect r = to;
  SDL_Surface* target = DirectTarget(r);
  if (!target) return false;
  if (r.w <= 0 || r.h <= 0) return true;
  src.x += r.x - to.x;
  src.y += r.y - to.y;
  SDL_RenderFlush(_renderer);
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return false;
  if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
  SoftwareBlend::BlendCopy(reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(pixels) + src.y * pitch) + src.x,
                           pitch / 4,
                           reinterpret_cast<Uint32*>(static_cast<Uint8*>(target->pixels) + r.y * target->pitch) + r.x,
                           target->pitch / 4, r.w, r.h, mod);
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  SDL_UnlockTexture(texture);
  return true;
}

void RenderContext::FillSdlRect(const SDL_FRect& rect, SDL_Color c) {
  Flush();
  if (_copies && c.a != 0 && FillDirect(rect, c)) {
    ++_drawCalls;
    return;
  }
  // Opaque fills are plain stores; blending costs several times more per pixel.
  SDL_SetRenderDrawBlendMode(_renderer, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(_renderer, c.r, c.g, c.b, c.a);
  SDL_RenderFillRectF(_renderer, &rect);
  ++_drawCalls;
}

bool RenderContext::TryCopy(SDL_Texture* texture, const SDL_Vertex* v, SDL_Color fogAdd) {
  // An upright rectangle with one colour is a plain (scaled) copy; SDL's software
  // renderer does those many times faster than textured triangles.
  float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
  for (int i = 1; i < 4; ++i) {
    x0 = std::min(x0, v[i].position.x);
    x1 = std::max(x1, v[i].position.x);
    y0 = std::min(y0, v[i].position.y);
    y1 = std::max(y1, v[i].position.y);
    if (!SameColor(v[i].color, v[0].color)) return false;
  }
  if (x1 - x0 < 0.5f || y1 - y0 < 0.5f) return false;
  constexpr float eps = 0.01f;
  float uAtX0 = 0, uAtX1 = 0, vAtY0 = 0, vAtY1 = 0;
  bool seen[4] = {false, false, false, false};
  for (int i = 0; i < 4; ++i) {
    bool left = std::fabs(v[i].position.x - x0) < eps, right = std::fabs(v[i].position.x - x1) < eps;
    bool top = std::fabs(v[i].position.y - y0) < eps, bottom = std::fabs(v[i].position.y - y1) < eps;
    if ((!left && !right) || (!top && !bottom)) return false;
    int corner = (right ? 1 : 0) + (bottom ? 2 : 0);
    if (seen[corner]) return false;
    seen[corner] = true;
    (left ? uAtX0 : uAtX1) = v[i].tex_coord.x;
    (top ? vAtY0 : vAtY1) = v[i].tex_coord.y;
  }
  // Texture coordinates must follow the axes too (u with x, v with y, at every corner).
  for (int i = 0; i < 4; ++i) {
    bool left = std::fabs(v[i].position.x - x0) < eps, top = std::fabs(v[i].position.y - y0) < eps;
    if (std::fabs(v[i].tex_coord.x - (left ? uAtX0 : uAtX1)) > 1e-5f) return false;
    if (std::fabs(v[i].tex_coord.y - (top ? vAtY0 : vAtY1)) > 1e-5f) return false;
  }
  SDL_FRect dst{x0, y0, x1 - x0, y1 - y0};
  const SDL_Color& c = v[0].color;
  const bool fog = fogAdd.r || fogAdd.g || fogAdd.b;
  if (!texture) {
    FillSdlRect(dst, c);
    return true;
  }
  if (_copies && !fog) {
    // A texture of one colour stretched is a fill (plain UI quads, wipe bars).
    if (auto u = _copies->UniformColor(texture)) {
      // Every pixel whose centre it covers, as its stretched copy would have been drawn.
      const float left = std::round(dst.x), top = std::round(dst.y);
      FillSdlRect({left, top, std::round(dst.x + dst.w) - left, std::round(dst.y + dst.h) - top},
                  {Uint8(u->r * c.r / 255), Uint8(u->g * c.g / 255), Uint8(u->b * c.b / 255), Uint8(u->a * c.a / 255)});
      return true;
    }
  }
  int w = 0, h = 0;
  SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
  float u0 = std::min(uAtX0, uAtX1), u1 = std::max(uAtX0, uAtX1);
  float t0 = std::min(vAtY0, vAtY1), t1 = std::max(vAtY0, vAtY1);
  // Source rectangles are whole pixels; keep the fast path only when the region is.
  float sx = u0 * w, sy = t0 * h, sw = (u1 - u0) * w, sh = (t1 - t0) * h;
  if (std::fabs(sx - std::round(sx)) > 0.01f || std::fabs(sy - std::round(sy)) > 0.01f ||
      std::fabs(sw - std::round(sw)) > 0.01f || std::fabs(sh - std::round(sh)) > 0.01f || sw < 1 || sh < 1)
    return false;
  bool flipX = uAtX0 > uAtX1, flipY = vAtY0 > vAtY1;
  // SDL truncates a copy's position and size separately, so two sprites meeting at an edge
  // could share a row (drawn twice: a dark seam between the star skies) or leave one
  // empty; rounding both edges gives neighbours the same boundary, on every path alike.
  auto roundEdges = [](SDL_FRect& r) {
    const float left = std::round(r.x), right = std::round(r.x + r.w);
    const float top = std::round(r.y), bottom = std::round(r.y + r.h);
    if (right > left && bottom > top) r = {left, top, right - left, bottom - top};
  };
  roundEdges(dst);
  if (_copies && static_cast<long>(dst.w) * static_cast<long>(dst.h) * 4 <= static_cast<long>(CopyCache::kMaxCopyBytes)) {
    SDL_Rect whole{static_cast<int>(std::round(sx)), static_cast<int>(std::round(sy)), static_cast<int>(std::round(sw)),
                   static_cast<int>(std::round(sh))};
    if (CopyCached(texture, whole, dst, flipX, flipY, c, fogAdd)) return true;
  }
  // Only the part on screen is scaled: a sprite far taller than the screen (the star
  // skies) would otherwise be stretched whole into a temporary image every frame.
  float viewX0 = 0, viewY0 = 0, viewX1 = static_cast<float>(_width), viewY1 = static_cast<float>(_height);
  if (!_clips.empty()) {
    const Core::Rect& c = _clips.back();
    viewX0 = std::max(viewX0, c.x);
    viewX1 = std::min(viewX1, c.XMax());
    viewY0 = std::max(viewY0, ToSdlY(c.YMax()));
    viewY1 = std::min(viewY1, ToSdlY(c.y));
  }
  float visX0 = std::max(dst.x, viewX0), visX1 = std::min(dst.x + dst.w, viewX1);
  float visY0 = std::max(dst.y, viewY0), visY1 = std::min(dst.y + dst.h, viewY1);
  if (visX1 <= visX0 || visY1 <= visY0) return true;  // nothing of it is on screen
  const float pxPerSrcX = dst.w / sw, pxPerSrcY = dst.h / sh;
  // Source span of the visible part (measured from the side the source starts at).
  float a0 = flipX ? (dst.x + dst.w - visX1) : (visX0 - dst.x);
  float a1 = flipX ? (dst.x + dst.w - visX0) : (visX1 - dst.x);
  float b0 = flipY ? (dst.y + dst.h - visY1) : (visY0 - dst.y);
  float b1 = flipY ? (dst.y + dst.h - visY0) : (visY1 - dst.y);
  float s0 = std::floor(a0 / pxPerSrcX), s1 = std::ceil(a1 / pxPerSrcX);
  float t0s = std::floor(b0 / pxPerSrcY), t1s = std::ceil(b1 / pxPerSrcY);
  SDL_Rect src{static_cast<int>(std::round(sx) + s0), static_cast<int>(std::round(sy) + t0s),
               static_cast<int>(s1 - s0), static_cast<int>(t1s - t0s)};
  // The destination of exactly those source pixels.
  float d0 = s0 * pxPerSrcX, d1 = s1 * pxPerSrcX, e0 = t0s * pxPerSrcY, e1 = t1s * pxPerSrcY;
  dst = {flipX ? dst.x + dst.w - d1 : dst.x + d0, flipY ? dst.y + dst.h - e1 : dst.y + e0, d1 - d0, e1 - e0};
  roundEdges(dst);
  // Too big to keep whole (the star skies): the part on screen is kept while the view stays.
  if (_copies && CopyCached(texture, src, dst, flipX, flipY, c, fogAdd)) return true;
  if (fog) return false;
  Flush();
  int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
  SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(texture, c.a);
  // The flipping variant makes a temporary surface per call in software; only flips need it.
  if (flip)
    SDL_RenderCopyExF(_renderer, texture, &src, &dst, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
  else
    SDL_RenderCopyF(_renderer, texture, &src, &dst);
  SDL_SetTextureColorMod(texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(texture, 255);
  ++_drawCalls;
  return true;
}

namespace {
SDL_Vertex Mix(const SDL_Vertex& a, const SDL_Vertex& b, float t) {
  auto lerp = [t](float x, float y) { return x + (y - x) * t; };
  auto lerp8 = [t](Uint8 x, Uint8 y) { return static_cast<Uint8>(std::lround(x + (y - x) * t)); };
  return {{lerp(a.position.x, b.position.x), lerp(a.position.y, b.position.y)},
          {lerp8(a.color.r, b.color.r), lerp8(a.color.g, b.color.g), lerp8(a.color.b, b.color.b),
           lerp8(a.color.a, b.color.a)},
          {lerp(a.tex_coord.x, b.tex_coord.x), lerp(a.tex_coord.y, b.tex_coord.y)}};
}

// One edge of the clip rectangle: keeps the side where `inside` holds.
template <class Inside, class Cross>
std::vector<SDL_Vertex> ClipEdge(const std::vector<SDL_Vertex>& poly, Inside inside, Cross crossing) {
  std::vector<SDL_Vertex> out;
  for (size_t i = 0; i < poly.size(); ++i) {
    const SDL_Vertex& a = poly[i];
    const SDL_Vertex& b = poly[(i + 1) % poly.size()];
    bool ia = inside(a), ib = inside(b);
    if (ia) out.push_back(a);
    if (ia != ib) out.push_back(Mix(a, b, crossing(a, b)));
  }
  return out;
}
}  // namespace

void RenderContext::SubmitClipped(SDL_Texture* texture, const SDL_Vertex* vertices, const int* indices,
                                  int indexCount) {
  // SDL's software rasteriser misdraws (or reads outside the texture for) triangles
  // reaching far off the target, so those are cut to the target first.
  const float x0 = -1, y0 = -1, x1 = static_cast<float>(_width) + 1, y1 = static_cast<float>(_height) + 1;
  for (int t = 0; t + 2 < indexCount; t += 3) {
    const SDL_Vertex* tri[3] = {&vertices[indices[t]], &vertices[indices[t + 1]], &vertices[indices[t + 2]]};
    bool inside = true;
    for (auto* v : tri)
      inside &= v->position.x >= x0 && v->position.x <= x1 && v->position.y >= y0 && v->position.y <= y1;
    std::vector<SDL_Vertex> poly{*tri[0], *tri[1], *tri[2]};
    if (!inside) {
      poly = ClipEdge(poly, [&](const SDL_Vertex& v) { return v.position.x >= x0; },
                      [&](const SDL_Vertex& a, const SDL_Vertex& b) { return (x0 - a.position.x) / (b.position.x - a.position.x); });
      poly = ClipEdge(poly, [&](const SDL_Vertex& v) { return v.position.x <= x1; },
                      [&](const SDL_Vertex& a, const SDL_Vertex& b) { return (x1 - a.position.x) / (b.position.x - a.position.x); });
      poly = ClipEdge(poly, [&](const SDL_Vertex& v) { return v.position.y >= y0; },
                      [&](const SDL_Vertex& a, const SDL_Vertex& b) { return (y0 - a.position.y) / (b.position.y - a.position.y); });
      poly = ClipEdge(poly, [&](const SDL_Vertex& v) { return v.position.y <= y1; },
                      [&](const SDL_Vertex& a, const SDL_Vertex& b) { return (y1 - a.position.y) / (b.position.y - a.position.y); });
      if (poly.size() < 3) continue;
    }
    int base = static_cast<int>(_vertices.size());
    _vertices.insert(_vertices.end(), poly.begin(), poly.end());
    for (int k = 1; k + 1 < static_cast<int>(poly.size()); ++k) {
      _indices.push_back(base);
      _indices.push_back(base + k);
      _indices.push_back(base + k + 1);
    }
  }
}

namespace {
// Two triangles that cover the four corners, split along a diagonal (either winding).
bool IsSplitQuad(const SDL_Vertex* v, const int* indices) {
  int count[4] = {0, 0, 0, 0};
  for (int i = 0; i < 6; ++i) {
    if (indices[i] < 0 || indices[i] > 3) return false;
    ++count[indices[i]];
  }
  int shared[2], n = 0;
  for (int i = 0; i < 4; ++i) {
    if (count[i] == 0 || count[i] > 2) return false;
    if (count[i] == 2) shared[n++] = i;
  }
  if (n != 2) return false;
  for (int t = 0; t < 6; t += 3)
    if (indices[t] == indices[t + 1] || indices[t] == indices[t + 2] || indices[t + 1] == indices[t + 2]) return false;
  const SDL_FPoint& a = v[shared[0]].position;
  const SDL_FPoint& b = v[shared[1]].position;
  return std::fabs(a.x - b.x) > 0.01f && std::fabs(a.y - b.y) > 0.01f;
}
}  // namespace

bool RenderContext::SubmitFoggedQuad(SDL_Texture* texture, const SDL_Vertex (&corners)[4], SDL_Color fogAdd) {
  return _copies && texture && TryCopy(texture, corners, fogAdd);
}

bool RenderContext::TurnedDirect(SDL_Texture* texture, const SDL_Vertex* v) {
  // Rasterised and blended straight into the target: the sway turns each room by a new angle
  // every frame, so a copy would be made, blended whole and dropped each frame.
  SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
  Uint32 format = 0;
  int access = 0, tw = 0, th = 0;
  if (SDL_GetTextureBlendMode(texture, &mode) != 0 || mode != SDL_BLENDMODE_BLEND ||
      SDL_QueryTexture(texture, &format, &access, &tw, &th) != 0 || format != SDL_PIXELFORMAT_ARGB8888 ||
      access != SDL_TEXTUREACCESS_STREAMING)
    return false;
  // Far off the target the sums could overflow; SDL cuts those.
  constexpr float kFar = 16384;
  TurnedQuad::Corners c;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (int i = 0; i < 4; ++i) {
    const float s = v[i].tex_coord.x * float(tw), t = v[i].tex_coord.y * float(th);
    if (!(std::fabs(v[i].position.x) < kFar && std::fabs(v[i].position.y) < kFar && std::fabs(s) < kFar &&
          std::fabs(t) < kFar))
      return false;
    // Whole pixels, rounded down so that the picture does not jump as it crosses the
    // target's edge (on the target that is SDL's truncation), and texels truncated.
    c.X[i] = static_cast<int>(std::floor(v[i].position.x));
    c.Y[i] = static_cast<int>(std::floor(v[i].position.y));
    c.S[i] = static_cast<int>(s);
    c.T[i] = static_cast<int>(t);
    x0 = i ? std::min(x0, c.X[i]) : c.X[i], x1 = i ? std::max(x1, c.X[i]) : c.X[i];
    y0 = i ? std::min(y0, c.Y[i]) : c.Y[i], y1 = i ? std::max(y1, c.Y[i]) : c.Y[i];
  }
  SDL_Rect r{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  SDL_Surface* target = DirectTarget(r);
  if (!target) return false;
  if (r.w <= 0 || r.h <= 0) {
    ++_drawCalls;
    return true;
  }
  Flush();
  SDL_RenderFlush(_renderer);
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return false;
  ++_drawCalls;
  if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
  // The sums of a cached copy (tint baked in, alpha as the modulation) blended unscaled.
  const SDL_Color tint = v[0].color, mod{255, 255, 255, tint.a};
  auto* first = static_cast<Uint8*>(target->pixels);
  const int targetPitch = target->pitch;
  TurnedQuad::Rasterise({static_cast<const uint32_t*>(pixels), pitch / 4, tw, th}, c, r,
                        [&](int y, int x, int n, uint32_t* texels) {
                          TurnedQuad::Tint(texels, n, tint);
                          SoftwareBlend::BlendCopyRow(texels, reinterpret_cast<Uint32*>(first + y * targetPitch) + x, n,
                                                      mod);
                        });
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  SDL_UnlockTexture(texture);
  return true;
}

bool RenderContext::TryCopyTurned(SDL_Texture* texture, const SDL_Vertex* v) {
  if (!texture) return false;
  for (int i = 1; i < 4; ++i)
    if (!SameColor(v[i].color, v[0].color)) return false;
  if (TurnedDirect(texture, v)) return true;
  // Only what lies on the target: SDL fills triangles reaching past it after cutting them.
  for (int i = 0; i < 4; ++i)
    if (v[i].position.x < -1 || v[i].position.y < -1 || v[i].position.x > float(_width) + 1 ||
        v[i].position.y > float(_height) + 1)
      return false;
  int tw = 0, th = 0;
  SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
  CopyCache::TriangleRequest r;
  r.Source = texture;
  r.Tint = v[0].color;
  int x[4], y[4], x0 = 0, y0 = 0;
  for (int i = 0; i < 4; ++i) {
    // Whole pixels and texels, truncated, as SDL takes them.
    x[i] = static_cast<int>(v[i].position.x);
    y[i] = static_cast<int>(v[i].position.y);
    r.S[i] = static_cast<int>(v[i].tex_coord.x * float(tw));
    r.T[i] = static_cast<int>(v[i].tex_coord.y * float(th));
    x0 = i ? std::min(x0, x[i]) : x[i];
    y0 = i ? std::min(y0, y[i]) : y[i];
  }
  for (int i = 0; i < 4; ++i) {
    r.X[i] = x[i] - x0;
    r.Y[i] = y[i] - y0;
  }
  int w = 0, h = 0;
  CopyCache::Copy copy = _copies->GetTriangles(r, w, h);
  if (!copy.Texture) return false;
  Flush();
  const SDL_Rect to{x0, y0, w, h};
  SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
  SDL_GetTextureBlendMode(texture, &mode);
  SDL_SetTextureBlendMode(copy.Texture, mode);
  if (mode == SDL_BLENDMODE_BLEND && BlendCopyDirect(copy.Texture, nullptr, to, {255, 255, 255, v[0].color.a})) {
    ++_drawCalls;
    return true;
  }
  SDL_SetTextureAlphaMod(copy.Texture, v[0].color.a);
  SDL_RenderCopy(_renderer, copy.Texture, nullptr, &to);
  SDL_SetTextureAlphaMod(copy.Texture, 255);
  ++_drawCalls;
  return true;
}

void RenderContext::Submit(SDL_Texture* texture, const SDL_Vertex* vertices, int vertexCount, const int* indices,
                           int indexCount) {
  if (_hashing) {
    HashBytes(&texture, sizeof texture);
    HashBytes(vertices, sizeof(SDL_Vertex) * static_cast<size_t>(vertexCount));
    HashBytes(indices, sizeof(int) * static_cast<size_t>(indexCount));
    if (texture) {
      SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
      SDL_GetTextureBlendMode(texture, &mode);
      HashBytes(&mode, sizeof mode);
      // Blending onto a transparent layer then over the world equals blending onto the
      // world only for these (add keeps the layer's alpha and adds its colour).
      if (mode != SDL_BLENDMODE_NONE && mode != SDL_BLENDMODE_BLEND && mode != SDL_BLENDMODE_ADD)
        _flattenable = std::min(_flattenable, _drawHashes.size());
    }
    _drawHashes.push_back(_hash);
    return;
  }
  const size_t draw = _draws++;
  if (draw < _skip || draw >= _stop) return;
  if (_software && vertexCount == 4 && indexCount == 6 && IsSplitQuad(vertices, indices) &&
      (TryCopy(texture, vertices) ||
       (_copies && _turnedCopies && TryCopyTurned(texture, vertices))))
    return;
  if (texture != _batchTexture) Flush();
  if (_software) {
    // SDL's software rasteriser drops whole batches of small textured triangles, so each
    // primitive goes out on its own, cut to the target.
    _batchTexture = texture;
    SubmitClipped(texture, vertices, indices, indexCount);
    Flush();
    return;
  }
  _batchTexture = texture;
  int base = static_cast<int>(_vertices.size());
  _vertices.insert(_vertices.end(), vertices, vertices + vertexCount);
  for (int i = 0; i < indexCount; ++i) _indices.push_back(base + indices[i]);
}

void RenderContext::SubmitPictureQuad(SDL_Texture* texture, const SDL_Vertex (&corners)[4]) {
  _turnedCopies = true;
  SubmitQuad(texture, corners);
  _turnedCopies = false;
}

void RenderContext::SubmitQuad(SDL_Texture* texture, const SDL_Vertex (&corners)[4]) {
  static constexpr int kQuad[6] = {0, 1, 2, 0, 2, 3};
  Submit(texture, corners, 4, kQuad, 6);
}

void RenderContext::Flush() {
  if (_indices.empty() || !_renderer) {
    _vertices.clear();
    _indices.clear();
    return;
  }
  if (!_batchTexture) SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
  SDL_RenderGeometry(_renderer, _batchTexture, _vertices.data(), static_cast<int>(_vertices.size()), _indices.data(),
                     static_cast<int>(_indices.size()));
  ++_drawCalls;
  _vertices.clear();
  _indices.clear();
}

void RenderContext::FillRect(Core::Rect rect, Core::Color color) {
  SDL_Color c = ToSdl(color);
  float top = ToSdlY(rect.YMax()), bottom = ToSdlY(rect.y);
  SDL_Vertex v[4] = {{{rect.x, top}, c, {0, 0}},
                     {{rect.XMax(), top}, c, {0, 0}},
                     {{rect.XMax(), bottom}, c, {0, 0}},
                     {{rect.x, bottom}, c, {0, 0}}};
  SubmitQuad(nullptr, v);
}

void RenderContext::DrawTexture(Texture& texture, Core::Rect rect, Core::Color tint, Core::Rect uv) {
  SDL_Texture* gpu = texture.GpuTexture(_renderer);
  if (!gpu) return;
  SDL_Color c = ToSdl(tint);
  float top = ToSdlY(rect.YMax()), bottom = ToSdlY(rect.y);
  // SDL's texture rows run top down; ours bottom up.
  float u0 = uv.x, u1 = uv.XMax(), vTop = 1.0f - uv.YMax(), vBottom = 1.0f - uv.y;
  SDL_Vertex v[4] = {{{rect.x, top}, c, {u0, vTop}},
                     {{rect.XMax(), top}, c, {u1, vTop}},
                     {{rect.XMax(), bottom}, c, {u1, vBottom}},
                     {{rect.x, bottom}, c, {u0, vBottom}}};
  SubmitQuad(gpu, v);
}

void RenderContext::DrawSprite(const Sprite& sprite, Core::Rect rect, Core::Color tint, bool flipX, bool flipY) {
  if (!sprite.Tex || sprite.Tex->Width() == 0 || sprite.Tex->Height() == 0) return;
  float w = static_cast<float>(sprite.Tex->Width()), h = static_cast<float>(sprite.Tex->Height());
  Core::Rect uv{sprite.Region.x / w, sprite.Region.y / h, sprite.Region.width / w, sprite.Region.height / h};
  if (flipX) uv = {uv.XMax(), uv.y, -uv.width, uv.height};
  if (flipY) uv = {uv.x, uv.YMax(), uv.width, -uv.height};
  DrawTexture(*sprite.Tex, rect, tint, uv);
}

void RenderContext::DrawTriangles(Texture* texture, std::span<const ScreenVertex> vertices,
                                  std::span<const int> indices) {
  SDL_Texture* gpu = texture ? texture->GpuTexture(_renderer) : nullptr;
  if (texture && !gpu) return;
  std::vector<SDL_Vertex> sdl(vertices.size());
  for (size_t i = 0; i < vertices.size(); ++i) {
    const ScreenVertex& s = vertices[i];
    sdl[i] = {{s.Position.x, ToSdlY(s.Position.y)}, ToSdl(s.Color), {s.Uv.x, 1.0f - s.Uv.y}};
  }
  Submit(gpu, sdl.data(), static_cast<int>(sdl.size()), indices.data(), static_cast<int>(indices.size()));
}

void RenderContext::DrawText(Font* font, std::string_view utf8, Core::Rect rect, const TextStyle& style) {
  if (!font) return;
  TextRenderer::Current().Draw(*this, *font, utf8, rect, style);
}

void RenderContext::PushClip(Core::Rect rect) {
  if (!_clips.empty()) {
    const Core::Rect& top = _clips.back();
    float x0 = std::max(rect.x, top.x), y0 = std::max(rect.y, top.y);
    float x1 = std::min(rect.XMax(), top.XMax()), y1 = std::min(rect.YMax(), top.YMax());
    rect = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
  }
  Flush();
  _clips.push_back(rect);
  ApplyClip();
}

void RenderContext::PopClip() {
  if (_clips.empty()) return;
  Flush();
  _clips.pop_back();
  ApplyClip();
}

std::optional<Core::Rect> RenderContext::Clip() const {
  if (_clips.empty()) return std::nullopt;
  return _clips.back();
}

void RenderContext::ApplyClip() {
  if (_hashing) {
    Core::Rect r = _clips.empty() ? Core::Rect{-1, -1, -1, -1} : _clips.back();
    HashBytes(&r, sizeof r);
    return;
  }
  if (!_renderer) return;
  if (_clips.empty()) {
    SDL_RenderSetClipRect(_renderer, nullptr);
    return;
  }
  const Core::Rect& r = _clips.back();
  int x0 = static_cast<int>(std::floor(r.x)), x1 = static_cast<int>(std::ceil(r.XMax()));
  int yTop = static_cast<int>(std::floor(ToSdlY(r.YMax()))), yBottom = static_cast<int>(std::ceil(ToSdlY(r.y)));
  SDL_Rect sdl{x0, yTop, std::max(0, x1 - x0), std::max(0, yBottom - yTop)};
  // SDL treats an empty clip rectangle as "no clipping"; a 0-sized clip must hide everything.
  if (sdl.w == 0 || sdl.h == 0) sdl = {-2, -2, 1, 1};
  SDL_RenderSetClipRect(_renderer, &sdl);
}

}  // namespace Engine

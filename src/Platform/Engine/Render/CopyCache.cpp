#include "Platform/Engine/Render/CopyCache.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <vector>

namespace Engine {

namespace {
std::vector<CopyCache*>& LiveCaches() {
  static std::vector<CopyCache*> live;
  return live;
}

uint32_t Pack(SDL_Color c) { return (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | uint32_t(c.b); }

// Lends a streaming ARGB8888 texture's pixels as a surface (the software renderer hands
// out its own pixels, so nothing is copied).
class Locked {
 public:
  explicit Locked(SDL_Texture* texture) : _texture(texture) {
    Uint32 format = 0;
    int access = 0, w = 0, h = 0;
    if (SDL_QueryTexture(texture, &format, &access, &w, &h) != 0 || format != SDL_PIXELFORMAT_ARGB8888 ||
        access != SDL_TEXTUREACCESS_STREAMING)
      return;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return;
    _locked = true;
    _surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, pitch, SDL_PIXELFORMAT_ARGB8888);
  }
  ~Locked() {
    if (_surface) SDL_FreeSurface(_surface);
    if (_locked) SDL_UnlockTexture(_texture);
  }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
  SDL_Surface* Surface() const { return _surface; }

 private:
  SDL_Texture* _texture;
  SDL_Surface* _surface = nullptr;
  bool _locked = false;
};
}  // namespace

CopyCache::CopyCache(SDL_Renderer* renderer) : _renderer(renderer) { LiveCaches().push_back(this); }

CopyCache::~CopyCache() {
  Clear();
  std::erase(LiveCaches(), this);
}

size_t CopyCache::KeyHash::operator()(const Key& k) const {
  size_t h = std::hash<const void*>()(k.Source);
  for (int32_t v : k.Fields) h ^= std::hash<int32_t>()(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h;
}

namespace {
uint64_t gContentGeneration = 0;
}

uint64_t CopyCache::ContentGeneration() { return gContentGeneration; }

void CopyCache::ForgetSource(SDL_Texture* source) {
  if (!source) return;
  ++gContentGeneration;
  for (CopyCache* c : LiveCaches()) c->Forget(source);
}

void CopyCache::Forget(SDL_Texture* source) {
  _uniform.erase(source);
  for (auto it = _entries.begin(); it != _entries.end();) {
    auto next = std::next(it);
    if (it->first.Source == source) Drop(it);
    it = next;
  }
}

void CopyCache::Drop(std::unordered_map<Key, Entry, KeyHash>::iterator it) {
  if (it->second.Texture) SDL_DestroyTexture(it->second.Texture);
  _bytes -= it->second.Bytes;
  _entries.erase(it);
}

void CopyCache::Clear() {
  while (!_entries.empty()) Drop(_entries.begin());
  _uniform.clear();
  for (auto& [owner, layer] : _layers) SDL_DestroyTexture(layer.Texture);
  _layers.clear();
}

CopyCache::Layer* CopyCache::GetLayer(const void* owner, int width, int height) {
  Layer& layer = _layers[owner];
  int w = 0, h = 0;
  if (layer.Texture && (SDL_QueryTexture(layer.Texture, nullptr, nullptr, &w, &h) != 0 || w != width || h != height)) {
    SDL_DestroyTexture(layer.Texture);
    layer = Layer{};
  }
  if (!layer.Texture) {
    layer.Texture = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!layer.Texture) {
      _layers.erase(owner);
      return nullptr;
    }
    SDL_SetTextureBlendMode(layer.Texture, SDL_BLENDMODE_NONE);
  }
  return &layer;
}

void CopyCache::DropLayer(const void* owner) {
  auto it = _layers.find(owner);
  if (it == _layers.end()) return;
  SDL_DestroyTexture(it->second.Texture);
  _layers.erase(it);
}

void CopyCache::EndFrame() {
  ++_frame;
  for (auto it = _entries.begin(); it != _entries.end();) {
    auto next = std::next(it);
    if (_frame - it->second.LastUsed > kMaxIdleFrames) Drop(it);
    it = next;
  }
}

void CopyCache::DropIdle(uint64_t frames) {
  for (auto it = _entries.begin(); it != _entries.end();) {
    auto next = std::next(it);
    if (_frame - it->second.LastUsed > frames) Drop(it);
    it = next;
  }
}

void CopyCache::Trim(size_t incoming) {
  while (!_entries.empty() && _bytes + incoming > kBudgetBytes) {
    auto oldest = _entries.begin();
    for (auto it = _entries.begin(); it != _entries.end(); ++it)
      if (it->second.LastUsed < oldest->second.LastUsed) oldest = it;
    // A copy the last frame or this one drew is likely drawn again next frame, and so is
    // the one replacing it: a screen needing more than the budget stays within twice of
    // it instead of making its copies anew every frame.
    if (oldest->second.LastUsed + 1 >= _frame && _bytes + incoming <= kFrameBudgetBytes) break;
    Drop(oldest);
  }
}

CopyCache::Copy CopyCache::Find(const Key& key, size_t bytes, const std::function<bool(Entry&)>& make) {
  auto it = _entries.find(key);
  if (it == _entries.end()) {
    Trim(bytes);
    Entry e;
    if (!make(e)) return {};
    e.Bytes = bytes;
    _bytes += bytes;
    it = _entries.emplace(key, e).first;
  }
  it->second.LastUsed = _frame;
  return {it->second.Texture, it->second.Opaque};
}

CopyCache::Copy CopyCache::Get(const Request& r) {
  if (!r.Source || r.Width <= 0 || r.Height <= 0 || r.Region.w <= 0 || r.Region.h <= 0) return {};
  const size_t bytes = size_t(r.Width) * size_t(r.Height) * 4;
  if (bytes > kMaxCopyBytes) return {};
  Key key{r.Source,
          {0, r.Region.x, r.Region.y, r.Region.w, r.Region.h, r.Width, r.Height, (r.FlipX ? 1 : 0) | (r.FlipY ? 2 : 0),
           int32_t(Pack(r.Tint)), int32_t(Pack(r.FogAdd))}};
  return Find(key, bytes, [&](Entry& e) { return Make(r, e); });
}

CopyCache::Copy CopyCache::GetTriangles(const TriangleRequest& r, int& width, int& height) {
  if (!r.Source) return {};
  width = height = 0;
  for (int i = 0; i < 4; ++i) {
    if (r.X[i] < 0 || r.Y[i] < 0) return {};
    width = std::max(width, r.X[i] + 1);
    height = std::max(height, r.Y[i] + 1);
  }
  const size_t bytes = size_t(width) * size_t(height) * 4;
  if (bytes > kMaxCopyBytes) return {};
  Key key{r.Source, {2, int32_t(Pack(r.Tint))}};
  for (int i = 0; i < 4; ++i) {
    key.Fields[2 + i] = r.X[i] << 16 | r.Y[i];
    key.Fields[6 + i] = r.S[i];
    key.Fields[10 + i] = r.T[i];
  }
  const int w = width, h = height;
  return Find(key, bytes, [&](Entry& e) { return MakeTriangles(r, w, h, e); });
}

namespace {
struct Point {
  int x, y;
};

int Cross(const Point& a, const Point& b, int cx, int cy) { return (b.x - a.x) * (cy - a.y) - (b.y - a.y) * (cx - a.x); }

bool IsTopLeft(const Point& a, const Point& b, bool clockwise) {
  if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
  return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

// One triangle the way SDL_SW_BlitTriangle fills it (positions in half pixels), writing
// the source texel into `dst` where the triangle covers a pixel.
void FillTriangle(const SDL_Surface* src, SDL_Surface* dst, Point d0, Point d1, Point d2, Point s0, Point s1, Point s2) {
  int area = Cross(d0, d1, d2.x, d2.y);
  if (area == 0) return;
  const int minX = std::min({d0.x, d1.x, d2.x}), maxX = std::max({d0.x, d1.x, d2.x});
  const int minY = std::min({d0.y, d1.y, d2.y}), maxY = std::max({d0.y, d1.y, d2.y});
  SDL_Rect rect{minX >> 1, minY >> 1, (maxX - minX) >> 1, (maxY - minY) >> 1};
  // Texel coordinates reach up to the largest one included.
  const int sMaxX = std::max({s0.x, s1.x, s2.x}), sMinX = std::min({s0.x, s1.x, s2.x});
  const int sMaxY = std::max({s0.y, s1.y, s2.y}), sMinY = std::min({s0.y, s1.y, s2.y});
  for (Point* s : {&s0, &s1, &s2}) {
    if (sMaxX > sMinX && s->x == sMaxX) --s->x;
    if (sMaxY > sMinY && s->y == sMaxY) --s->y;
  }
  const bool clockwise = area > 0;
  area = std::abs(area);
  int d2d1y = (d1.y - d2.y) << 1, d0d2y = (d2.y - d0.y) << 1, d1d0y = (d0.y - d1.y) << 1;
  int d1d2x = (d2.x - d1.x) << 1, d2d0x = (d0.x - d2.x) << 1, d0d1x = (d1.x - d0.x) << 1;
  const int s2s0x = s0.x - s2.x, s2s1x = s1.x - s2.x, s2s0y = s0.y - s2.y, s2s1y = s1.y - s2.y;
  const int px = (rect.x << 1) + 1, py = (rect.y << 1) + 1;  // the middle of the first pixel
  int w0Row = Cross(d1, d2, px, py), w1Row = Cross(d2, d0, px, py), w2Row = Cross(d0, d1, px, py);
  if (!clockwise) {
    d2d1y = -d2d1y, d0d2y = -d0d2y, d1d0y = -d1d0y;
    d1d2x = -d1d2x, d2d0x = -d2d0x, d0d1x = -d0d1x;
    w0Row = -w0Row, w1Row = -w1Row, w2Row = -w2Row;
  }
  const int bias0 = IsTopLeft(d1, d2, clockwise) ? 0 : -1, bias1 = IsTopLeft(d2, d0, clockwise) ? 0 : -1,
            bias2 = IsTopLeft(d0, d1, clockwise) ? 0 : -1;
  const Sint64 s2AreaX = Sint64(s2.x) * area, s2AreaY = Sint64(s2.y) * area;
  for (int y = 0; y < rect.h; ++y, w0Row += d1d2x, w1Row += d2d0x, w2Row += d0d1x) {
    int w0 = w0Row, w1 = w1Row, w2 = w2Row;
    const int dy = rect.y + y;
    for (int x = 0; x < rect.w; ++x, w0 += d2d1y, w1 += d0d2y, w2 += d1d0y) {
      if (w0 + bias0 < 0 || w1 + bias1 < 0 || w2 + bias2 < 0) continue;
      const int dx = rect.x + x;
      if (dx < 0 || dy < 0 || dx >= dst->w || dy >= dst->h) continue;
      int sx = int((Sint64(w0) * s2s0x + Sint64(w1) * s2s1x + s2AreaX) / area);
      int sy = int((Sint64(w0) * s2s0y + Sint64(w1) * s2s1y + s2AreaY) / area);
      sx = std::clamp(sx, 0, src->w - 1);
      sy = std::clamp(sy, 0, src->h - 1);
      reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + dy * dst->pitch)[dx] =
          reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) + sy * src->pitch)[sx];
    }
  }
}
}  // namespace

bool CopyCache::MakeTriangles(const TriangleRequest& r, int width, int height, Entry& out) {
  Locked source(r.Source);
  SDL_Surface* src = source.Surface();
  if (!src) return false;
  SDL_Texture* copy = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (!copy) return false;
  bool made = false;
  {
    Locked target(copy);
    if (SDL_Surface* dst = target.Surface()) {
      for (int y = 0; y < height; ++y)
        std::fill_n(reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + y * dst->pitch), width, 0u);
      Point d[4], s[4];
      for (int i = 0; i < 4; ++i) {
        d[i] = {r.X[i] << 1, r.Y[i] << 1};
        s[i] = {r.S[i], r.T[i]};
      }
      FillTriangle(src, dst, d[0], d[1], d[2], s[0], s[1], s[2]);
      FillTriangle(src, dst, d[0], d[2], d[3], s[0], s[2], s[3]);
      if (r.Tint.r != 255 || r.Tint.g != 255 || r.Tint.b != 255)
        for (int y = 0; y < height; ++y) {
          auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + y * dst->pitch);
          for (int x = 0; x < width; ++x) {
            Uint32 p = row[x];
            Uint32 cr = ((p >> 16) & 255) * r.Tint.r / 255, cg = ((p >> 8) & 255) * r.Tint.g / 255,
                   cb = (p & 255) * r.Tint.b / 255;
            row[x] = (p & 0xff000000u) | (cr << 16) | (cg << 8) | cb;
          }
        }
      made = true;
    }
  }
  if (!made) {
    SDL_DestroyTexture(copy);
    return false;
  }
  SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
  out.Texture = copy;
  out.Opaque = false;
  return true;
}

bool CopyCache::Make(const Request& r, Entry& out) {
  Locked source(r.Source);
  SDL_Surface* src = source.Surface();
  if (!src) return false;
  SDL_Rect region = r.Region;
  if (region.x < 0 || region.y < 0 || region.x + region.w > src->w || region.y + region.h > src->h) return false;
  SDL_Texture* copy =
      SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, r.Width, r.Height);
  if (!copy) return false;
  bool opaque = true, made = false;
  {
    Locked target(copy);
    SDL_Surface* dst = target.Surface();
    if (dst) made = Fill(src, region, r, dst, opaque);
  }
  if (!made) {
    SDL_DestroyTexture(copy);
    return false;
  }
  SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
  out.Texture = copy;
  out.Opaque = opaque;
  return true;
}

bool CopyCache::Fill(SDL_Surface* src, SDL_Rect region, const Request& r, SDL_Surface* dst, bool& opaque) {
  {
    SDL_ScaleMode mode = SDL_ScaleModeLinear;
    SDL_GetTextureScaleMode(r.Source, &mode);
    int failed;
    if (region.w == r.Width && region.h == r.Height) {
      SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
      failed = SDL_BlitSurface(src, &region, dst, nullptr);
    } else {
      // The stretch SDL itself does for a scaled copy, so the pixels come out the same.
      failed = mode == SDL_ScaleModeNearest ? SDL_SoftStretch(src, &region, dst, nullptr)
                                            : SDL_SoftStretchLinear(src, &region, dst, nullptr);
    }
    if (failed != 0) return false;
    const bool tint = r.Tint.r != 255 || r.Tint.g != 255 || r.Tint.b != 255;
    const bool fog = r.FogAdd.r || r.FogAdd.g || r.FogAdd.b;
    for (int y = 0; y < dst->h; ++y) {
      auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + y * dst->pitch);
      if (r.FlipX) std::reverse(row, row + dst->w);
      for (int x = 0; x < dst->w; ++x) {
        Uint32 p = row[x];
        Uint32 a = p >> 24;
        opaque &= a == 255;
        if (!tint && !fog) continue;
        Uint32 cr = (p >> 16) & 255, cg = (p >> 8) & 255, cb = p & 255;
        // SDL's modulate, then the fog its additive pass would put on top.
        cr = std::min<Uint32>(255, cr * r.Tint.r / 255 + r.FogAdd.r);
        cg = std::min<Uint32>(255, cg * r.Tint.g / 255 + r.FogAdd.g);
        cb = std::min<Uint32>(255, cb * r.Tint.b / 255 + r.FogAdd.b);
        row[x] = (a << 24) | (cr << 16) | (cg << 8) | cb;
      }
    }
    if (r.FlipY)
      for (int y = 0; y < dst->h / 2; ++y) {
        auto* a = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + y * dst->pitch);
        auto* b = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + (dst->h - 1 - y) * dst->pitch);
        std::swap_ranges(a, a + dst->w, b);
      }
  }
  return true;
}

std::optional<SDL_Color> CopyCache::UniformColor(SDL_Texture* source) {
  auto it = _uniform.find(source);
  if (it == _uniform.end()) {
    Uniform u;
    int w = 0, h = 0;
    // Only small textures are worth a look: a plain UI quad is a few pixels stretched.
    if (SDL_QueryTexture(source, nullptr, nullptr, &w, &h) == 0 && w * h <= 256) {
      Locked locked(source);
      if (SDL_Surface* s = locked.Surface()) {
        Uint32 first = *static_cast<Uint32*>(s->pixels);
        u.Has = true;
        for (int y = 0; y < s->h && u.Has; ++y) {
          auto* row = reinterpret_cast<const Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
          for (int x = 0; x < s->w; ++x)
            if (row[x] != first) {
              u.Has = false;
              break;
            }
        }
        u.Color = {Uint8(first >> 16), Uint8(first >> 8), Uint8(first), Uint8(first >> 24)};
      }
    }
    it = _uniform.emplace(source, u).first;
  }
  if (!it->second.Has) return std::nullopt;
  return it->second.Color;
}

}  // namespace Engine

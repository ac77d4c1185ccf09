#include "Platform/Engine/Render/CopyCache.h"

#include <algorithm>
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
  for (uint64_t v : {uint64_t(uint32_t(k.X)) << 32 | uint32_t(k.Y), uint64_t(uint32_t(k.W)) << 32 | uint32_t(k.H),
                     uint64_t(uint32_t(k.Width)) << 32 | uint32_t(k.Height), uint64_t(k.Flags) << 48 ^ k.Tint,
                     uint64_t(k.FogAdd)})
    h ^= std::hash<uint64_t>()(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h;
}

void CopyCache::ForgetSource(SDL_Texture* source) {
  if (!source) return;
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
}

void CopyCache::EndFrame() {
  ++_frame;
  for (auto it = _entries.begin(); it != _entries.end();) {
    auto next = std::next(it);
    if (_frame - it->second.LastUsed > kMaxIdleFrames) Drop(it);
    it = next;
  }
}

void CopyCache::Trim(size_t incoming) {
  while (!_entries.empty() && _bytes + incoming > kBudgetBytes) {
    auto oldest = _entries.begin();
    for (auto it = _entries.begin(); it != _entries.end(); ++it)
      if (it->second.LastUsed < oldest->second.LastUsed) oldest = it;
    Drop(oldest);
  }
}

CopyCache::Copy CopyCache::Get(const Request& r) {
  if (!r.Source || r.Width <= 0 || r.Height <= 0 || r.Region.w <= 0 || r.Region.h <= 0) return {};
  const size_t bytes = size_t(r.Width) * size_t(r.Height) * 4;
  if (bytes > kMaxCopyBytes) return {};
  Key key{r.Source, r.Region.x, r.Region.y, r.Region.w, r.Region.h, r.Width, r.Height,
          (r.FlipX ? 1u : 0u) | (r.FlipY ? 2u : 0u), Pack(r.Tint), Pack(r.FogAdd)};
  auto it = _entries.find(key);
  if (it == _entries.end()) {
    Trim(bytes);
    Entry e;
    if (!Make(r, e)) return {};
    e.Bytes = bytes;
    _bytes += bytes;
    it = _entries.emplace(key, e).first;
  }
  it->second.LastUsed = _frame;
  return {it->second.Texture, it->second.Opaque};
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

#include "Platform/Engine/Render/CopyCache.h"
#include "Platform/Engine/Render/TurnedQuad.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
  // `area`: only that part of the texture (nullptr: all of it).
  explicit Locked(SDL_Texture* texture, const SDL_Rect* area = nullptr) : _texture(texture) {
    Uint32 format = 0;
    int access = 0, w = 0, h = 0;
    if (SDL_QueryTexture(texture, &format, &access, &w, &h) != 0 || format != SDL_PIXELFORMAT_ARGB8888 ||
        access != SDL_TEXTUREACCESS_STREAMING)
      return;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, area, &pixels, &pitch) != 0) return;
    _locked = true;
    if (area) w = area->w, h = area->h;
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
  Entry& e = it->second;
  int w = 0, h = 0;
  if (e.Texture && e.Bytes >= kMinSpareBytes && SDL_QueryTexture(e.Texture, nullptr, nullptr, &w, &h) == 0) {
    // Still counted in _bytes, now as a spare.
    if (_spares.size() >= kMaxSpares)
      DestroySpare(size_t(std::min_element(_spares.begin(), _spares.end(),
                                           [](const Spare& a, const Spare& b) { return a.LastUsed < b.LastUsed; }) -
                          _spares.begin()));
    _spares.push_back({e.Texture, w, h, e.Bytes, e.LastUsed});
  } else {
    if (e.Texture) SDL_DestroyTexture(e.Texture);
    _bytes -= e.Bytes;
  }
  _entries.erase(it);
}

void CopyCache::DestroySpare(size_t index) {
  SDL_DestroyTexture(_spares[index].Texture);
  _bytes -= _spares[index].Bytes;
  _spares.erase(_spares.begin() + std::ptrdiff_t(index));
}

namespace {
bool Fits(int spareW, int spareH, int width, int height, bool upright) {
  if (!upright) return spareW == width && spareH == height;  // drawn whole
  const size_t need = size_t(width) * size_t(height), has = size_t(spareW) * size_t(spareH);
  return spareW >= width && spareH >= height && has <= need + need / 8;
}
}  // namespace

size_t CopyCache::FittingSpare(int width, int height, bool upright) const {
  size_t best = _spares.size();
  for (size_t i = 0; i < _spares.size(); ++i)
    if (Fits(_spares[i].Width, _spares[i].Height, width, height, upright) &&
        (best == _spares.size() || _spares[i].Bytes <= _spares[best].Bytes))
      best = i;
  return best;
}

SDL_Texture* CopyCache::NewCopyTexture(int width, int height, bool upright) {
  if (size_t i = FittingSpare(width, height, upright); i < _spares.size()) {
    SDL_Texture* texture = _spares[i].Texture;
    _bytes -= _spares[i].Bytes;  // counted again as the new copy's
    _spares.erase(_spares.begin() + std::ptrdiff_t(i));
    // What the last user of the copy may have left set; its pixels are all written anew.
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    return texture;
  }
  // Room to spare each way, so that the same picture a pixel larger fits it later; rows
  // stay a multiple of 16 bytes, as the copies are drawn 4 or 8 pixels at a time.
  if (upright && size_t(width) * size_t(height) * 4 >= kMinSpareBytes) {
    width = (width + 4) & ~3;
    ++height;
  }
  return SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
}

void CopyCache::Clear() {
  while (!_entries.empty()) Drop(_entries.begin());
  while (!_spares.empty()) DestroySpare(_spares.size() - 1);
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
  Expire(kMaxIdleFrames, kSpareFrames);
}

// Memory let go of, not kept as spares.
void CopyCache::DropIdle(uint64_t frames) { Expire(frames, frames); }

void CopyCache::Expire(uint64_t copyFrames, uint64_t spareFrames) {
  for (auto it = _entries.begin(); it != _entries.end();) {
    auto next = std::next(it);
    if (_frame - it->second.LastUsed > copyFrames) Drop(it);
    it = next;
  }
  for (size_t i = _spares.size(); i-- > 0;)
    if (_frame - _spares[i].LastUsed > spareFrames) DestroySpare(i);
}

void CopyCache::Trim(const Key& key, int width, int height, bool upright) {
  const size_t incoming = size_t(width) * size_t(height) * 4;
  auto fits = [&](const Entry& e) {
    int w = 0, h = 0;
    return e.Bytes >= kMinSpareBytes && SDL_QueryTexture(e.Texture, nullptr, nullptr, &w, &h) == 0 &&
           Fits(w, h, width, height, upright);
  };
  for (;;) {
    // A spare the incoming copy fits becomes that copy, so it costs nothing more.
    const size_t reuse = FittingSpare(width, height, upright);
    const size_t need = _bytes + (reuse < _spares.size() ? 0 : incoming);
    if (need <= kBudgetBytes) return;
    // The same picture at its size of an earlier frame gives way first: a picture whose
    // rounded edges flip its size by a pixel as it moves would otherwise keep both sizes
    // and push everything else out.
    if (upright) {
      auto older = std::find_if(_entries.begin(), _entries.end(), [&](const auto& kv) {
        const Key& k = kv.first;
        return k.Source == key.Source && kv.second.LastUsed < _frame && fits(kv.second) &&
               std::equal(k.Fields.begin(), k.Fields.begin() + 5, key.Fields.begin()) &&
               std::equal(k.Fields.begin() + 7, k.Fields.end(), key.Fields.begin() + 7);
      });
      if (older != _entries.end()) {
        Drop(older);
        continue;
      }
    }
    // The least recently drawn goes first, copy or spare; of equals a spare, then a copy
    // whose texture the incoming one fits.
    size_t spare = _spares.size();
    for (size_t i = 0; i < _spares.size(); ++i)
      if (i != reuse && (spare == _spares.size() || _spares[i].LastUsed < _spares[spare].LastUsed)) spare = i;
    auto oldest = _entries.begin();
    for (auto it = _entries.begin(); it != _entries.end(); ++it)
      if (it->second.LastUsed < oldest->second.LastUsed ||
          (it->second.LastUsed == oldest->second.LastUsed && !fits(oldest->second) && fits(it->second)))
        oldest = it;
    const bool dropSpare =
        spare < _spares.size() && (oldest == _entries.end() || _spares[spare].LastUsed <= oldest->second.LastUsed);
    if (!dropSpare && oldest == _entries.end()) return;
    // A copy the last frame or this one drew is likely drawn again next frame, and so is
    // the one replacing it: a screen needing more than the budget stays within twice of
    // it instead of making its copies anew every frame. A spare is kept a little longer,
    // for a picture whose size flips by a pixel every few frames.
    const uint64_t lastUsed = dropSpare ? _spares[spare].LastUsed : oldest->second.LastUsed;
    const uint64_t kept = dropSpare ? kSpareFrames : 1;
    if (lastUsed + kept >= _frame && need <= kFrameBudgetBytes) return;
    if (dropSpare)
      DestroySpare(spare);
    else
      Drop(oldest);
  }
}

CopyCache::Copy CopyCache::Find(const Key& key, int width, int height, bool upright,
                                const std::function<bool(Entry&)>& make) {
  auto it = _entries.find(key);
  if (it == _entries.end()) {
    Trim(key, width, height, upright);
    Entry e;
    if (!make(e)) return {};
    int w = width, h = height;
    SDL_QueryTexture(e.Texture, nullptr, nullptr, &w, &h);
    e.Bytes = size_t(w) * size_t(h) * 4;
    e.Width = width;
    e.Height = height;
    _bytes += e.Bytes;
    it = _entries.emplace(key, e).first;
  }
  it->second.LastUsed = _frame;
  return {it->second.Texture, it->second.Opaque, {0, 0, it->second.Width, it->second.Height}};
}

CopyCache::Key CopyCache::UprightKey(const Request& r) {
  return Key{r.Source,
             {0, r.Region.x, r.Region.y, r.Region.w, r.Region.h, r.Width, r.Height, (r.FlipX ? 1 : 0) | (r.FlipY ? 2 : 0),
              int32_t(Pack(r.Tint)), int32_t(Pack(r.FogAdd))}};
}

CopyCache::Copy CopyCache::Get(const Request& r) {
  if (!r.Source || r.Width <= 0 || r.Height <= 0 || r.Region.w <= 0 || r.Region.h <= 0) return {};
  if (size_t(r.Width) * size_t(r.Height) * 4 > kMaxCopyBytes) return {};
  return Find(UprightKey(r), r.Width, r.Height, true, [&](Entry& e) { return Make(r, e); });
}

CopyCache::Copy CopyCache::Peek(const Request& r) {
  auto it = _entries.find(UprightKey(r));
  if (it == _entries.end()) return {};
  it->second.LastUsed = _frame;
  return {it->second.Texture, it->second.Opaque, {0, 0, it->second.Width, it->second.Height}};
}

CopyCache::Copy CopyCache::GetTriangles(const TriangleRequest& r, int& width, int& height) {
  if (!r.Source) return {};
  width = height = 0;
  for (int i = 0; i < 4; ++i) {
    if (r.X[i] < 0 || r.Y[i] < 0) return {};
    width = std::max(width, r.X[i] + 1);
    height = std::max(height, r.Y[i] + 1);
  }
  if (size_t(width) * size_t(height) * 4 > kMaxCopyBytes) return {};
  Key key{r.Source, {2, int32_t(Pack(r.Tint))}};
  for (int i = 0; i < 4; ++i) {
    key.Fields[2 + i] = r.X[i] << 16 | r.Y[i];
    key.Fields[6 + i] = r.S[i];
    key.Fields[10 + i] = r.T[i];
  }
  const int w = width, h = height;
  return Find(key, w, h, false, [&](Entry& e) { return MakeTriangles(r, w, h, e); });
}

bool CopyCache::MakeTriangles(const TriangleRequest& r, int width, int height, Entry& out) {
  Locked source(r.Source);
  SDL_Surface* src = source.Surface();
  if (!src) return false;
  SDL_Texture* copy = NewCopyTexture(width, height, false);
  if (!copy) return false;
  bool made = false;
  {
    Locked target(copy);
    if (SDL_Surface* dst = target.Surface()) {
      for (int y = 0; y < height; ++y)
        std::fill_n(reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + y * dst->pitch), width, 0u);
      TurnedQuad::Corners c;
      for (int i = 0; i < 4; ++i) c.X[i] = r.X[i], c.Y[i] = r.Y[i], c.S[i] = r.S[i], c.T[i] = r.T[i];
      const TurnedQuad::Source from{static_cast<const uint32_t*>(src->pixels), src->pitch / 4, src->w, src->h};
      TurnedQuad::Rasterise(from, c, {0, 0, width, height}, [&](int y, int x, int n, uint32_t* texels) {
        TurnedQuad::Tint(texels, n, r.Tint);
        std::copy_n(texels, n, reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + y * dst->pitch) + x);
      });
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
  SDL_Texture* copy = NewCopyTexture(r.Width, r.Height, true);
  if (!copy) return false;
  bool opaque = true, made = false;
  {
    const SDL_Rect used{0, 0, r.Width, r.Height};
    Locked target(copy, &used);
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

namespace {
// The tint and fog of the loop in Fill, four pixels at a time with the same sums (x * t / 255
// is exactly (v + 1 + (v >> 8)) >> 8 for v = x * t); returns how many pixels it did. A big
// copy (the backdrop) is remade as the camera starts moving, so this runs over a million
// pixels in one frame.
int TintRow(Uint32* row, int width, bool change, SDL_Color tint, SDL_Color fog, bool& opaque) {
  int x = 0;
#if defined(__SSE2__)
  const __m128i alpha = _mm_set1_epi32(int(0xff000000u)), zero = _mm_setzero_si128(), one = _mm_set1_epi16(1);
  const __m128i t = _mm_setr_epi16(tint.b, tint.g, tint.r, 255, tint.b, tint.g, tint.r, 255);
  const __m128i f = _mm_setr_epi16(fog.b, fog.g, fog.r, 0, fog.b, fog.g, fog.r, 0);
  auto half = [&](__m128i v) {
    v = _mm_mullo_epi16(v, t);
    v = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, one), _mm_srli_epi16(v, 8)), 8);
    return _mm_add_epi16(v, f);
  };
  bool solid = opaque;
  for (; x + 4 <= width; x += 4) {
    __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
    solid &= _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(p, alpha), alpha)) == 0xffff;
    if (!change) continue;
    p = _mm_packus_epi16(half(_mm_unpacklo_epi8(p, zero)), half(_mm_unpackhi_epi8(p, zero)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), p);
  }
  opaque = solid;
#else
  (void)row, (void)width, (void)change, (void)tint, (void)fog, (void)opaque;
#endif
  return x;
}
}  // namespace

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
      int x = TintRow(row, dst->w, tint || fog, r.Tint, r.FogAdd, opaque);
      for (; x < dst->w; ++x) {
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

/*
 * Fills and blends ARGB8888 pixels with integer sums, a row at a time. The blending calls pass
 * each row to the widest kernel available, eight pixels with AVX2 or four with SSE2, and finish
 * what is left with narrower steps. A row kernel returns how many pixels it did and the next stage
 * starts there, so a stub returning 0 is a valid kernel. Scalar and vector forms must round alike,
 * so a change to one sum belongs in all its forms. BlendFill and ComposeOverUniform share
 * FillRows, and gAvx2Allowed is the one switch that outlives a call.
 */
#include "Platform/Engine/Render/SoftwareBlend.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Engine::SoftwareBlend {

namespace {

inline uint32_t Div255(uint32_t x) { return x / 255; }

// SDL's per-pixel alpha blitter without modulation: (s * a >> 8) + (d * (255 - a) >> 8),
// alpha (255 * a >> 8) + (dA * (255 - a) >> 8); a = 0 leaves the pixel, a = 255 copies.
inline uint32_t PixelAlpha(uint32_t s, uint32_t d) {
  const uint32_t a = s >> 24;
  if (a == 0) return d;
  if (a == 255) return s;
  const uint32_t na = 255 - a;
  // The two products are truncated separately. Source 200 with alpha 128 over 100 gives (25600 >>
  // 8) + (12700 >> 8) = 100 + 49 = 149. The sum stays at or below 254, so no channel carries into
  // its neighbour when they are packed.
  auto ch = [&](int shift, uint32_t sv) { return ((sv * a) >> 8) + ((((d >> shift) & 255) * na) >> 8); };
  return ch(24, 255) << 24 | ch(16, (s >> 16) & 255) << 16 | ch(8, (s >> 8) & 255) << 8 | ch(0, s & 255);
}

// SDL's modulate-blend blitter: the colour and alpha modulations (each only when not
// 255; multiplying by 255 / 255 changes nothing anyway), the source premultiplied when
// not opaque, then s + d * (255 - sA) / 255.
inline uint32_t Modulated(uint32_t s, uint32_t d, SDL_Color m) {
  uint32_t sr = Div255(((s >> 16) & 255) * m.r), sg = Div255(((s >> 8) & 255) * m.g), sb = Div255((s & 255) * m.b),
           sa = Div255((s >> 24) * m.a);
  // The colour is divided once for the modulation and again here for the alpha; merging the two
  // divisions would change low bits. Source 200 with alpha 255, modulated by 128 in colour and
  // alpha, goes to 100 and then 50; over a target of 100 it adds 49 and gives 99. A premultiplied
  // colour is never above sa, so the sum with the target's share cannot pass 255.
  sr = Div255(sr * sa), sg = Div255(sg * sa), sb = Div255(sb * sa);
  const uint32_t na = 255 - sa;
  auto ch = [&](uint32_t sv, int shift) { return sv + Div255(na * ((d >> shift) & 255)); };
  return ch(sa, 24) << 24 | ch(sr, 16) << 16 | ch(sg, 8) << 8 | ch(sb, 0);
}

#if defined(__SSE2__)
// Four pixels at a time as 16-bit lanes (B G R A per pixel, two pixels per register).
// x / 255 exactly for 0 <= x < 65535.
inline __m128i Div255(__m128i x) {
  // The largest product of two bytes, 65025, becomes 65025 + 1 + 254 = 65280 and so 255, still
  // within 16 bits. At a step, 254 gives 255 >> 8 = 0 and 255 gives 256 >> 8 = 1.
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}
// Each pixel's alpha in all four of its lanes.
inline __m128i Alphas(__m128i v) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xFF), 0xFF); }
// ORed onto the spread alpha, this makes the alpha lane's multiplier 255 while the colour lanes
// keep the alpha itself.
const __m128i kAlphaLanes = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);

// Bits set for the pixels whose alpha is `a` (four bits each).
inline int AlphaIs(__m128i s, int a) { return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(s, 24), _mm_set1_epi32(a))); }

// Blends all four pixels by the formula, then uses masks to put back those where the scalar
// version returns early. Each half widens two pixels to 16-bit lanes, and the pack narrows them
// again in the same order.
inline __m128i PixelAlpha4(__m128i s, __m128i d) {
  const __m128i zero = _mm_setzero_si128(), x255 = _mm_set1_epi16(255);
  auto half = [&](__m128i sv, __m128i dv) {
    const __m128i a = Alphas(sv);
    const __m128i sm = _mm_srli_epi16(_mm_mullo_epi16(sv, _mm_or_si128(a, kAlphaLanes)), 8);
    // For a value of 0 to 255, XOR with 255 equals 255 - a.
    const __m128i dm = _mm_srli_epi16(_mm_mullo_epi16(dv, _mm_xor_si128(a, x255)), 8);
    return _mm_add_epi16(sm, dm);
  };
  __m128i out = _mm_packus_epi16(half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                                 half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
  const __m128i a32 = _mm_srli_epi32(s, 24);
  // The formula alone misses both ends: a channel of 200 at alpha 255 would come out as 51000 >> 8
  // = 199, and so would a target of 200 under alpha 0. These masks select the exact source or
  // target instead.
  const __m128i keep = _mm_cmpeq_epi32(a32, _mm_setzero_si128()), copy = _mm_cmpeq_epi32(a32, _mm_set1_epi32(255));
  out = _mm_or_si128(_mm_andnot_si128(_mm_or_si128(keep, copy), out), _mm_and_si128(copy, s));
  return _mm_or_si128(out, _mm_and_si128(keep, d));
}

// Takes the same three divisions in the same order as Modulated. It needs no mask for clear
// pixels: with alpha 0 the source lanes become 0 and the target is multiplied by 255 and divided
// by 255, which returns it unchanged.
inline __m128i Modulated4(__m128i s, __m128i d, __m128i mod) {
  const __m128i zero = _mm_setzero_si128(), x255 = _mm_set1_epi16(255);
  auto half = [&](__m128i sv, __m128i dv) {
    sv = Div255(_mm_mullo_epi16(sv, mod));
    const __m128i a = Alphas(sv);
    // The alpha lane is not premultiplied by itself.
    sv = Div255(_mm_mullo_epi16(sv, _mm_or_si128(a, kAlphaLanes)));
    return _mm_add_epi16(sv, Div255(_mm_mullo_epi16(dv, _mm_sub_epi16(x255, a))));
  };
  return _mm_packus_epi16(half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                          half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
}

// A lane can reach 255 + 255 = 510 before packing; that is still positive as a signed 16-bit
// value, so the pack clamps it to 255.
inline __m128i Filled4(__m128i p, __m128i na, __m128i add) {
  const __m128i zero = _mm_setzero_si128();
  auto half = [&](__m128i v) { return _mm_add_epi16(Div255(_mm_mullo_epi16(v, na)), add); };
  return _mm_packus_epi16(half(_mm_unpacklo_epi8(p, zero)), half(_mm_unpackhi_epi8(p, zero)));
}
// Unaligned forms, since a row may start at any pixel and not on a 16-byte boundary.
inline __m128i Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The same eight pixels at a time where the processor has AVX2 (each 128-bit half of a
// register works as above). Each returns how many pixels of the row it did.
#define TS_AVX2 __attribute__((target("avx2")))
#include <immintrin.h>

// TS_AVX2 lets a function use AVX2 instructions even when the rest of the build does not, so these
// may run only after HasAvx2() has returned true.
TS_AVX2 inline __m256i Div255x8(__m256i x) {
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(x, _mm256_set1_epi16(1)), _mm256_srli_epi16(x, 8)), 8);
}
TS_AVX2 inline __m256i Alphas8(__m256i v) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(v, 0xFF), 0xFF); }
// Eight matching pixels set all 32 bits, so callers compare with -1 where the four-pixel test uses
// 0xffff.
TS_AVX2 inline int AlphaIs8(__m256i s, int a) {
  return _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_srli_epi32(s, 24), _mm256_set1_epi32(a)));
}
TS_AVX2 inline __m256i PixelAlphaHalf8(__m256i sv, __m256i dv) {
  const __m256i lanes = _mm256_set_epi16(255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0);
  const __m256i a = Alphas8(sv);
  const __m256i sm = _mm256_srli_epi16(_mm256_mullo_epi16(sv, _mm256_or_si256(a, lanes)), 8);
  const __m256i dm = _mm256_srli_epi16(_mm256_mullo_epi16(dv, _mm256_xor_si256(a, _mm256_set1_epi16(255))), 8);
  return _mm256_add_epi16(sm, dm);
}
TS_AVX2 inline __m256i ModulatedHalf8(__m256i sv, __m256i dv, __m256i mod) {
  const __m256i lanes = _mm256_set_epi16(255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0);
  sv = Div255x8(_mm256_mullo_epi16(sv, mod));
  // Taken after the modulation, because both the premultiply and the target's weight use the
  // modulated alpha.
  const __m256i a = Alphas8(sv);
  sv = Div255x8(_mm256_mullo_epi16(sv, _mm256_or_si256(a, lanes)));
  return _mm256_add_epi16(sv, Div255x8(_mm256_mullo_epi16(dv, _mm256_sub_epi16(_mm256_set1_epi16(255), a))));
}

// Does whole groups of eight and returns their total: a width of 21 returns 16, and one below 8
// returns 0 with nothing touched.
TS_AVX2 int PlainRow8(const uint32_t* s, uint32_t* d, int width) {
  const __m256i zero = _mm256_setzero_si256();
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
    // A clear group leaves the target unread and unwritten.
    if (AlphaIs8(sv, 0) == -1) continue;
    if (AlphaIs8(sv, 255) == -1) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), sv);
      continue;
    }
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + x));
    // The low unpack takes pixels 0, 1, 4, 5 and the high one 2, 3, 6, 7. Packing also works
    // within each 128-bit half, so the pixels return to their order without a permute.
    __m256i out = _mm256_packus_epi16(PixelAlphaHalf8(_mm256_unpacklo_epi8(sv, zero), _mm256_unpacklo_epi8(dv, zero)),
                                      PixelAlphaHalf8(_mm256_unpackhi_epi8(sv, zero), _mm256_unpackhi_epi8(dv, zero)));
    const __m256i a32 = _mm256_srli_epi32(sv, 24);
    const __m256i keep = _mm256_cmpeq_epi32(a32, zero), copy = _mm256_cmpeq_epi32(a32, _mm256_set1_epi32(255));
    out = _mm256_or_si256(_mm256_andnot_si256(_mm256_or_si256(keep, copy), out), _mm256_and_si256(copy, sv));
    out = _mm256_or_si256(out, _mm256_and_si256(keep, dv));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), out);
  }
  return x;
}

TS_AVX2 int ModulatedRow8(const uint32_t* s, uint32_t* d, int width, SDL_Color m) {
  const __m256i zero = _mm256_setzero_si256();
  // The intrinsic lists lanes from the highest down, so a, r, g, b here lines up with B G R A in
  // the widened pixels.
  const __m256i mod = _mm256_set_epi16(m.a, m.r, m.g, m.b, m.a, m.r, m.g, m.b, m.a, m.r, m.g, m.b, m.a, m.r, m.g, m.b);
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
    // There is no shortcut for opaque groups as in PlainRow8, since the modulation can still
    // change them.
    if (AlphaIs8(sv, 0) == -1) continue;
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + x));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x),
                        _mm256_packus_epi16(
                            ModulatedHalf8(_mm256_unpacklo_epi8(sv, zero), _mm256_unpacklo_epi8(dv, zero), mod),
                            ModulatedHalf8(_mm256_unpackhi_epi8(sv, zero), _mm256_unpackhi_epi8(dv, zero), mod)));
  }
  return x;
}

// `add` is indexed B, G, R, A, and `na` must be 0 to 255 so that each product fits an unsigned
// 16-bit lane.
TS_AVX2 int FillRow8(uint32_t* row, int width, uint32_t na, const uint32_t (&add)[4]) {
  const __m256i zero = _mm256_setzero_si256(), vna = _mm256_set1_epi16(static_cast<short>(na));
  const short b = short(add[0]), g = short(add[1]), r = short(add[2]), a = short(add[3]);
  const __m256i vadd = _mm256_set_epi16(a, r, g, b, a, r, g, b, a, r, g, b, a, r, g, b);
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x));
    const __m256i lo = _mm256_add_epi16(Div255x8(_mm256_mullo_epi16(_mm256_unpacklo_epi8(p, zero), vna)), vadd);
    const __m256i hi = _mm256_add_epi16(Div255x8(_mm256_mullo_epi16(_mm256_unpackhi_epi8(p, zero), vna)), vadd);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + x), _mm256_packus_epi16(lo, hi));
  }
  return x;
}

bool gAvx2Allowed = true;
bool HasAvx2() {
  // The processor is asked once, while the flag is read at each call, so AllowAvx2 takes effect
  // from the next blend on.
  static const bool has = __builtin_cpu_supports("avx2");
  return has && gAvx2Allowed;
}
#else
bool gAvx2Allowed = true;
// Reporting 0 pixels done leaves the whole row to the caller's next stage.
int PlainRow8(const uint32_t*, uint32_t*, int) { return 0; }
int ModulatedRow8(const uint32_t*, uint32_t*, int, SDL_Color) { return 0; }
int FillRow8(uint32_t*, int, uint32_t, const uint32_t (&)[4]) { return 0; }
bool HasAvx2() { return false; }
#endif

}  // namespace

void AllowAvx2(bool allowed) { gAvx2Allowed = allowed; }

void Fill(uint32_t* pixels, int pitch, int width, int height, uint32_t value) {
#if defined(__SSE2__)
  const __m128i v = _mm_set1_epi32(static_cast<int>(value));
#endif
  for (int y = 0; y < height; ++y) {
    // Widened before the multiplication, so y * pitch cannot overflow an int on a large surface.
    uint32_t* row = pixels + static_cast<ptrdiff_t>(y) * pitch;
    int x = 0;
#if defined(__SSE2__)
    for (; x + 16 <= width; x += 16) {
      Store(row + x, v);
      Store(row + x + 4, v);
      Store(row + x + 8, v);
      Store(row + x + 12, v);
    }
#endif
    std::fill_n(row + x, width - x, value);
  }
}

namespace {
// p * na / 255 + add per channel, saturated (the vector kernels saturate as they pack; a
// blended fill never reaches past 255, a premultiplied layer with added light may).
void FillRows(uint32_t* pixels, int pitch, int width, int height, uint32_t na, const uint32_t (&add)[4]) {
  const bool avx2 = HasAvx2();
#if defined(__SSE2__)
  const __m128i vna = _mm_set1_epi16(static_cast<short>(na));
  const __m128i vadd = _mm_set_epi16(short(add[3]), short(add[2]), short(add[1]), short(add[0]), short(add[3]),
                                     short(add[2]), short(add[1]), short(add[0]));
#endif
  for (int y = 0; y < height; ++y) {
    uint32_t* row = pixels + static_cast<ptrdiff_t>(y) * pitch;
    // Each stage resumes at x. A row of 23 goes 16 pixels here, 4 in the SSE2 loop and 3 in the
    // scalar one.
    int x = avx2 ? FillRow8(row, width, na, add) : 0;
#if defined(__SSE2__)
    for (; x + 4 <= width; x += 4) Store(row + x, Filled4(Load(row + x), vna, vadd));
#endif
    for (; x < width; ++x) {
      uint32_t out = 0;
      for (int shift = 0, i = 0; shift < 32; shift += 8, ++i)
        out |= std::min(Div255(na * ((row[x] >> shift) & 255)) + add[i], 255u) << shift;
      row[x] = out;
    }
  }
}
}  // namespace

// The colour's share is the same for every pixel, so it is worked out once. Red 200 at alpha 128
// adds 25600 / 255 = 100, and a target of 100 keeps 12700 / 255 = 49, giving 149. An opaque target
// stays opaque: 128 + 127 = 255.
void BlendFill(uint32_t* pixels, int pitch, int width, int height, SDL_Color c) {
  const uint32_t add[4] = {Div255(c.b * uint32_t(c.a)), Div255(c.g * uint32_t(c.a)), Div255(c.r * uint32_t(c.a)), c.a};
  FillRows(pixels, pitch, width, height, 255u - c.a, add);
}

namespace {
#if defined(__SSE2__)
// Pictures are mostly clear or solid: those runs are skipped or stored as they are.
int PlainRow4(const uint32_t* s, uint32_t* d, int width) {
  int x = 0;
  for (; x + 4 <= width; x += 4) {
    const __m128i sv = Load(s + x);
    if (AlphaIs(sv, 0) == 0xffff) continue;
    if (AlphaIs(sv, 255) == 0xffff)
      Store(d + x, sv);
    else
      Store(d + x, PixelAlpha4(sv, Load(d + x)));
  }
  return x;
}
int ModulatedRow4(const uint32_t* s, uint32_t* d, int width, SDL_Color m) {
  const __m128i mod = _mm_set_epi16(m.a, m.r, m.g, m.b, m.a, m.r, m.g, m.b);
  int x = 0;
  for (; x + 4 <= width; x += 4) {
    const __m128i sv = Load(s + x);
    // Modulation cannot raise an alpha of 0, so a clear group can be skipped before the modulation
    // is applied.
    if (AlphaIs(sv, 0) != 0xffff) Store(d + x, Modulated4(sv, Load(d + x), mod));
  }
  return x;
}
#else
int PlainRow4(const uint32_t*, uint32_t*, int) { return 0; }
int ModulatedRow4(const uint32_t*, uint32_t*, int, SDL_Color) { return 0; }
#endif
}  // namespace

void BlendCopy(const uint32_t* source, int sourcePitch, uint32_t* target, int targetPitch, int width, int height,
               SDL_Color mod) {
  // This selects a different rounding and not just a faster path. White at alpha 128 over white
  // gives 127 + 126 = 253 in the plain form, but 128 + 127 = 255 through Modulated with every
  // modulation at 255.
  const bool plain = mod.r == 255 && mod.g == 255 && mod.b == 255 && mod.a == 255;
  const bool avx2 = HasAvx2();
#if defined(__SSE2__)
  // Must equal the group size of the kernel that `rows` picks, because the padded tail below is
  // run as exactly one group; 0 means there is no vector kernel.
  const int step = avx2 ? 8 : 4;
#else
  const int step = 0;
#endif
  auto rows = [&](const uint32_t* s, uint32_t* d, int w) {
    if (plain) return avx2 ? PlainRow8(s, d, w) : PlainRow4(s, d, w);
    return avx2 ? ModulatedRow8(s, d, w, mod) : ModulatedRow4(s, d, w, mod);
  };
  for (int y = 0; y < height; ++y) {
    const uint32_t* s = source + static_cast<ptrdiff_t>(y) * sourcePitch;
    uint32_t* d = target + static_cast<ptrdiff_t>(y) * targetPitch;
    int x = rows(s, d, width);
    if (x < width && step > 0) {
      // The last few pixels (glyphs are narrow) the same way, clear pixels padding them.
      uint32_t ts[8] = {}, td[8] = {};
      // The kernel has done every whole group, so n is below `step` and fits the eight-pixel
      // buffers. With AVX2 a width of 11 does 8 pixels in place and 3 through the buffers.
      const int n = width - x;
      std::copy_n(s + x, n, ts);
      std::copy_n(d + x, n, td);
      // Working on copies keeps a full-width load and store from touching pixels past the end of
      // the row; only the n real ones are copied back.
      rows(ts, td, step);
      std::copy_n(td, n, d + x);
      x = width;
    }
    // Does work only when `step` is 0, as the padded group has otherwise finished the row.
    for (; x < width; ++x) d[x] = plain ? PixelAlpha(s[x], d[x]) : Modulated(s[x], d[x], mod);
  }
}

void BlendCopyRow(const uint32_t* source, uint32_t* target, int width, SDL_Color mod) {
  const bool plain = mod.r == 255 && mod.g == 255 && mod.b == 255 && mod.a == 255;
  const bool avx2 = HasAvx2();
  // Steps down through the kernels without the padded tail of BlendCopy: a row of 15 with AVX2
  // goes 8, then 4, then 3 singly.
  int x = plain ? (avx2 ? PlainRow8(source, target, width) : 0) : (avx2 ? ModulatedRow8(source, target, width, mod) : 0);
  x += plain ? PlainRow4(source + x, target + x, width - x) : ModulatedRow4(source + x, target + x, width - x, mod);
  for (; x < width; ++x) target[x] = plain ? PixelAlpha(source[x], target[x]) : Modulated(source[x], target[x], mod);
}

uint32_t ComposeOverPixel(uint32_t l, uint32_t p) {
  const uint32_t na = 255 - (l >> 24);
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    // The layer is already premultiplied, so it is added as it stands. Its colour may exceed its
    // alpha, which is why the sum is clamped: a channel of 40 with alpha 0 over 230 makes 270 and
    // is stored as 255.
    const uint32_t v = ((l >> shift) & 255) + Div255(((p >> shift) & 255) * na);
    out |= std::min(v, 255u) << shift;
  }
  return out;
}

namespace {
#if defined(__SSE2__)
// The unsigned pack clamps sums above 255, matching the std::min in ComposeOverPixel.
inline __m128i Over4(__m128i l, __m128i p) {
  const __m128i zero = _mm_setzero_si128(), x255 = _mm_set1_epi16(255);
  auto half = [&](__m128i lv, __m128i pv) {
    return _mm_add_epi16(lv, Div255(_mm_mullo_epi16(pv, _mm_sub_epi16(x255, Alphas(lv)))));
  };
  return _mm_packus_epi16(half(_mm_unpacklo_epi8(l, zero), _mm_unpacklo_epi8(p, zero)),
                          half(_mm_unpackhi_epi8(l, zero), _mm_unpackhi_epi8(p, zero)));
}
int OverRow4(const uint32_t* l, uint32_t* d, int width) {
  int x = 0;
  for (; x + 4 <= width; x += 4) {
    const __m128i lv = Load(l + x);
    // Tests the whole pixel and not just its alpha: one with alpha 0 but some colour still adds
    // light to the target and must not be skipped.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(lv, _mm_setzero_si128())) == 0xffff) continue;
    // At alpha 255 the target's weight is 0, so storing the layer gives the same result as the
    // sum.
    Store(d + x, AlphaIs(lv, 255) == 0xffff ? lv : Over4(lv, Load(d + x)));
  }
  return x;
}
#else
int OverRow4(const uint32_t*, uint32_t*, int) { return 0; }
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
TS_AVX2 inline __m256i OverHalf8(__m256i lv, __m256i pv) {
  return _mm256_add_epi16(lv, Div255x8(_mm256_mullo_epi16(pv, _mm256_sub_epi16(_mm256_set1_epi16(255), Alphas8(lv)))));
}
// ComposeOver can finish a row begun here with OverRow4 and ComposeOverPixel, so the skip test and
// the rounding have to match theirs or a seam would show.
TS_AVX2 int OverRow8(const uint32_t* l, uint32_t* d, int width) {
  const __m256i zero = _mm256_setzero_si256();
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    const __m256i lv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(l + x));
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(lv, zero)) == -1) continue;
    if (AlphaIs8(lv, 255) == -1) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), lv);
      continue;
    }
    const __m256i pv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + x));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x),
                        _mm256_packus_epi16(OverHalf8(_mm256_unpacklo_epi8(lv, zero), _mm256_unpacklo_epi8(pv, zero)),
                                            OverHalf8(_mm256_unpackhi_epi8(lv, zero), _mm256_unpackhi_epi8(pv, zero))));
  }
  return x;
}
#else
int OverRow8(const uint32_t*, uint32_t*, int) { return 0; }
#endif
}  // namespace

void ComposeOver(const uint32_t* layer, int layerPitch, uint32_t* target, int targetPitch, int width, int height) {
  const bool avx2 = HasAvx2();
  for (int y = 0; y < height; ++y) {
    const uint32_t* l = layer + static_cast<ptrdiff_t>(y) * layerPitch;
    uint32_t* d = target + static_cast<ptrdiff_t>(y) * targetPitch;
    int x = avx2 ? OverRow8(l, d, width) : 0;
    x += OverRow4(l + x, d + x, width - x);
    for (; x < width; ++x) d[x] = ComposeOverPixel(l[x], d[x]);
  }
}

// A layer of 0x80000000 has add = {0, 0, 0, 128} and na = 127: a channel of 200 drops to 25400 /
// 255 = 99, while a target alpha of 255 stays 128 + 127 = 255.
void ComposeOverUniform(uint32_t layer, uint32_t* target, int targetPitch, int width, int height) {
  // The sums of a blended fill, with the layer's premultiplied channels as what is added.
  const uint32_t add[4] = {layer & 255, (layer >> 8) & 255, (layer >> 16) & 255, layer >> 24};
  FillRows(target, targetPitch, width, height, 255u - (layer >> 24), add);
}

}  // namespace Engine::SoftwareBlend

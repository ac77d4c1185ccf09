// The copy cache reusing the textures of dropped copies: a copy made into a used texture
// must be the copy a fresh cache makes, and what the cache keeps must stay bounded.
#include "Platform/Engine/Render/CopyCache.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using Engine::CopyCache;

// Gives each test a software renderer on a small surface. The tests read the pixels of the copies
// themselves and do not look at the surface, so its size does not limit theirs.
class CopyCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(_target, nullptr);
    _renderer = SDL_CreateSoftwareRenderer(_target);
    ASSERT_NE(_renderer, nullptr) << SDL_GetError();
  }
  // The order matters: SDL_DestroyRenderer frees the textures that are left, so the sources must
  // go before it, and the surface must outlive the renderer drawing to it. Caches are locals of
  // the test bodies and are gone by now.
  void TearDown() override {
    for (SDL_Texture* t : _sources) SDL_DestroyTexture(t);
    SDL_DestroyRenderer(_renderer);
    SDL_FreeSurface(_target);
  }

  // A streaming source as Texture makes them; `pixel(x, y)` gives each ARGB value.
  template <class F>
  SDL_Texture* Source(int w, int h, F pixel) {
    SDL_Texture* t = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    // An EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a value.
    EXPECT_NE(t, nullptr);
    Paint(t, pixel);
    _sources.push_back(t);
    return t;
  }
  template <class F>
  static void Paint(SDL_Texture* t, F pixel) {
    int w = 0, h = 0, pitch = 0;
    void* pixels = nullptr;
    SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
    ASSERT_EQ(SDL_LockTexture(t, nullptr, &pixels, &pitch), 0);
    // The pitch is in bytes and may be more than w * 4, so the row is found on a byte pointer
    // before the cast to pixels.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch)[x] = pixel(x, y);
    SDL_UnlockTexture(t);
  }

  // The copy's own pixels (its region of the texture), row by row.
  static std::vector<uint32_t> Pixels(const CopyCache::Copy& copy) {
    std::vector<uint32_t> out;
    void* pixels = nullptr;
    int pitch = 0;
    // A missing texture or a failed lock gives an empty vector, so two failures would compare
    // equal; tests check a texture pointer where that matters.
    if (!copy.Texture || SDL_LockTexture(copy.Texture, nullptr, &pixels, &pitch) != 0) return out;
    // A reused texture can be larger than the copy in it, and what lies outside Region is leftover
    // that must not be compared.
    for (int y = copy.Region.y; y < copy.Region.y + copy.Region.h; ++y)
      for (int x = copy.Region.x; x < copy.Region.x + copy.Region.w; ++x)
        out.push_back(reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(pixels) + y * pitch)[x]);
    SDL_UnlockTexture(copy.Texture);
    return out;
  }

  // Asks for the full source stretched to width x height; flips, tint and fog stay at the
  // request's defaults until a test sets them.
  static CopyCache::Request Whole(SDL_Texture* source, int width, int height) {
    int w = 0, h = 0;
    SDL_QueryTexture(source, nullptr, nullptr, &w, &h);
    CopyCache::Request r;
    r.Source = source;
    r.Region = {0, 0, w, h};
    r.Width = width;
    r.Height = height;
    return r;
  }

  SDL_Surface* _target = nullptr;
  SDL_Renderer* _renderer = nullptr;
  std::vector<SDL_Texture*> _sources;
};

// Alpha is 255 throughout and the colour varies with the position: (10, 20) gives red 70, green
// 100 and blue 64, or 0xff466440.
uint32_t Opaque(int x, int y) { return 0xff000000u | uint32_t(x * 7 % 256) << 16 | uint32_t(y * 5 % 256) << 8 | 0x40u; }
// Clear on the left half, translucent stripes on the right: pixels a stale copy would fill.
uint32_t Holey(int x, int y) {
  // Half of a 40-pixel source, but just the first 20 columns of a 400-pixel one, and the whole of
  // one 16 pixels wide.
  if (x < 20) return 0;
  return (y % 3 ? 0x80000000u : 0xff000000u) | uint32_t(y * 3 % 256) << 16 | uint32_t(x % 256);
}

TEST_F(CopyCacheTest, ACopyMadeIntoAReusedTextureIsTheCopyAFreshCacheMakes) {
  struct Case {
    std::string Name;
    int SourceWidth, SourceHeight;
    int Width, Height;  // of the second copy; the first is 400×300
    bool FlipX, FlipY;
    SDL_Color Tint, Fog;
  };
  // A tint of 255 leaves a channel as it is and an empty fog adds nothing. No second copy is
  // larger than 400 x 300, so the first one's texture has room for each.
  const std::vector<Case> cases = {
      {"same size, transparent where the first was opaque", 40, 30, 400, 300, false, false, {255, 255, 255, 255}, {}},
      {"a pixel smaller each way, into the larger texture", 40, 30, 399, 299, false, false, {255, 255, 255, 255}, {}},
      {"a row smaller, flipped, tinted and fogged", 40, 30, 400, 299, true, true, {200, 120, 60, 255}, {10, 20, 30, 0}},
      {"unscaled and fogged (a plain blit)", 400, 300, 400, 300, false, false, {255, 255, 255, 255}, {0, 0, 40, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SDL_Texture* first = Source(c.SourceWidth, c.SourceHeight, Opaque);
    SDL_Texture* second = Source(c.SourceWidth, c.SourceHeight, Holey);
    CopyCache cache(_renderer);
    CopyCache::Copy made = cache.Get(Whole(first, 400, 300));
    ASSERT_NE(made.Texture, nullptr);
    // The old texture must be full of opaque pixels, so that one left behind under a clear part of
    // the second copy would show up in the comparison.
    ASSERT_TRUE(made.Opaque);
    CopyCache::ForgetSource(first);  // its copy's texture becomes a spare
    EXPECT_EQ(cache.Count(), 0u);
    EXPECT_EQ(cache.SpareCount(), 1u);

    CopyCache::Request r = Whole(second, c.Width, c.Height);
    r.FlipX = c.FlipX, r.FlipY = c.FlipY, r.Tint = c.Tint, r.FogAdd = c.Fog;
    CopyCache::Copy reused = cache.Get(r);
    // Starts with no spares, so its result cannot hold anything from an earlier copy and serves as
    // the reference.
    CopyCache fresh(_renderer);
    CopyCache::Copy expected = fresh.Get(r);
    ASSERT_NE(expected.Texture, nullptr);
    EXPECT_EQ(reused.Texture, made.Texture);
    // Region has the size asked for even when the texture is larger: 399 x 299 inside the one made
    // for 400 x 300.
    EXPECT_EQ(reused.Region.w, c.Width);
    EXPECT_EQ(reused.Region.h, c.Height);
    EXPECT_FALSE(reused.Opaque);
    EXPECT_EQ(reused.Opaque, expected.Opaque);
    EXPECT_TRUE(Pixels(reused) == Pixels(expected));
  }
}

TEST_F(CopyCacheTest, APictureWhoseSizeFlipsByAPixelKeepsOneTextureAndAnotherCopyStays) {
  // As the camera moves, rounded edges make the sky 1366 and 1367 rows high by turns; two
  // textures for it would not fit beside the other big copy, which was then remade too.
  SDL_Texture* sky = Source(60, 120, Opaque);
  SDL_Texture* hills = Source(100, 30, Holey);
  CopyCache cache(_renderer);
  SDL_Texture* skyTexture = nullptr;
  CopyCache::Copy hillsCopy = cache.Get(Whole(hills, 1000, 300));
  for (int frame = 0; frame < 12; ++frame) {
    // The height goes 1200, 1201, 1200 and so on. The texture handed out in frame 0 for 1200 rows
    // is expected to serve the 1201 rows of frame 1 as well.
    CopyCache::Copy copy = cache.Get(Whole(sky, 600, 1200 + frame % 2));
    ASSERT_NE(copy.Texture, nullptr);
    if (!skyTexture) skyTexture = copy.Texture;
    EXPECT_EQ(copy.Texture, skyTexture) << "frame " << frame;
    // Asked for in each frame, as a visible picture would be; another pointer would mean that the
    // sky had pushed this copy out.
    EXPECT_EQ(cache.Get(Whole(hills, 1000, 300)).Texture, hillsCopy.Texture) << "frame " << frame;
    CopyCache fresh(_renderer);
    EXPECT_TRUE(Pixels(copy) == Pixels(fresh.Get(Whole(sky, 600, 1200 + frame % 2)))) << "frame " << frame;
    EXPECT_LE(cache.Bytes(), CopyCache::kFrameBudgetBytes);
    cache.EndFrame();
  }
}

TEST_F(CopyCacheTest, SparesStayFewWithinTheBudgetGoSoonAfterTheirLastDrawAndClearFreesEverything) {
  CopyCache cache(_renderer);
  // Copies of sizes that fit no spare, each dropped by its source changing.
  for (int i = 0; i < 12; ++i) {
    SDL_Texture* source = Source(16, 16, Opaque);
    // Widths run from 300 to 740 in steps of 40, each larger than those before it, so a spare is
    // too narrow to be taken again.
    ASSERT_NE(cache.Get(Whole(source, 300 + 40 * i, 300)).Texture, nullptr);
    CopyCache::ForgetSource(source);
    EXPECT_LE(cache.SpareCount(), CopyCache::kMaxSpares);
    EXPECT_LE(cache.Bytes(), CopyCache::kFrameBudgetBytes);
    cache.EndFrame();
  }
  // Without a spare left over, the ageing checked next would pass for nothing.
  EXPECT_GT(cache.SpareCount(), 0u);
  // Runs kSpareFrames + 1 times, one frame end more than the limit, with no drawing in between.
  for (uint64_t f = 0; f <= CopyCache::kSpareFrames; ++f) cache.EndFrame();
  EXPECT_EQ(cache.SpareCount(), 0u);
  EXPECT_EQ(cache.Bytes(), 0u);

  SDL_Texture* a = Source(16, 16, Opaque);
  SDL_Texture* b = Source(16, 16, Holey);
  ASSERT_NE(cache.Get(Whole(a, 400, 400)).Texture, nullptr);
  ASSERT_NE(cache.Get(Whole(b, 500, 400)).Texture, nullptr);
  // Leaves one spare and one live copy, so Clear has both kinds to free.
  CopyCache::ForgetSource(a);
  ASSERT_EQ(cache.SpareCount(), 1u);
  ASSERT_EQ(cache.Count(), 1u);
  cache.Clear();
  EXPECT_EQ(cache.Count(), 0u);
  EXPECT_EQ(cache.SpareCount(), 0u);
  EXPECT_EQ(cache.Bytes(), 0u);
}

TEST_F(CopyCacheTest, ASourceWhosePixelsChangeIsCopiedAnewNotFromItsOldCopy) {
  SDL_Texture* source = Source(40, 30, Opaque);
  CopyCache cache(_renderer);
  // Kept as pixel values, not as a Copy, because the texture behind it may be written over by the
  // next one.
  const std::vector<uint32_t> before = Pixels(cache.Get(Whole(source, 400, 300)));
  Paint(source, Holey);
  // The second request is the same as the first, source pointer included, so this call is what
  // tells the cache that the pixels have changed.
  CopyCache::ForgetSource(source);
  EXPECT_EQ(cache.Count(), 0u);
  CopyCache::Copy after = cache.Get(Whole(source, 400, 300));
  CopyCache fresh(_renderer);
  EXPECT_TRUE(Pixels(after) == Pixels(fresh.Get(Whole(source, 400, 300))));
  EXPECT_FALSE(Pixels(after) == before);
  EXPECT_FALSE(after.Opaque);
}

}  // namespace

namespace {
// A tint and fog baked into a copy are SDL's modulate, then the added fog, saturated, per
// channel; alpha stays. Widths from 1 to 9 reach every tail of the four-pixel loop.
TEST_F(CopyCacheTest, TintAndFogAreBakedWithSdlsSumsAtEveryWidth) {
  // A fixed seed gives the same pixels on each run; the unsigned arithmetic wraps, which is well
  // defined. Alpha is random too.
  uint32_t seed = 7;
  auto random = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  SDL_Texture* source = Source(5, 3, [&](int, int) { return random(); });
  const SDL_Color tints[] = {{255, 255, 255, 255}, {154, 154, 154, 255}, {255, 223, 114, 255}, {0, 77, 255, 255}};
  const SDL_Color fogs[] = {{0, 0, 0, 0}, {17, 18, 39, 0}, {250, 3, 129, 0}};
  for (int width = 1; width <= 9; ++width)
    for (const SDL_Color& tint : tints)
      for (const SDL_Color& fog : fogs) {
        CopyCache cache(_renderer);
        CopyCache::Request plain = Whole(source, width, 4);
        // The untinted copy is the input for the expected values, so the test need not predict how
        // SDL stretches 5 x 3 pixels.
        const std::vector<uint32_t> stretched = Pixels(cache.Get(plain));
        CopyCache::Request baked = plain;
        baked.Tint = tint;
        baked.FogAdd = fog;
        const CopyCache::Copy copy = cache.Get(baked);
        const std::vector<uint32_t> got = Pixels(copy);
        ASSERT_EQ(got.size(), stretched.size());
        bool opaque = true;
        for (size_t i = 0; i < got.size(); ++i) {
          const uint32_t p = stretched[i];
          // The division drops the remainder before the fog is added: 200 with tint 154 is 30800 /
          // 255 = 120, and fog 17 makes 137. Fog 250 would make 370, which is capped at 255 so
          // that it cannot spill into the next channel.
          auto channel = [&](int shift, Uint8 t, Uint8 f) {
            return std::min<uint32_t>(255, ((p >> shift) & 255) * t / 255 + f) << shift;
          };
          const uint32_t want = (p & 0xff000000u) | channel(16, tint.r, fog.r) | channel(8, tint.g, fog.g) |
                                channel(0, tint.b, fog.b);
          // One pixel with alpha below 255 is enough to make the whole copy count as not opaque.
          opaque &= (p >> 24) == 255;
          ASSERT_EQ(got[i], want) << "width " << width << ", pixel " << i;
        }
        EXPECT_EQ(copy.Opaque, opaque) << "width " << width;
      }
}
}  // namespace

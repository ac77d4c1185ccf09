// The direct blends against SDL's own software renderer drawing the same thing: every
// pixel must come out the same, for copies with and without modulation and for fills.
#include "Platform/Engine/Render/SoftwareBlend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kW = 37, kH = 11;  // not a multiple of the eight pixels done at a time

struct Canvas {
  Canvas() {
    surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer = SDL_CreateSoftwareRenderer(surface);
  }
  ~Canvas() {
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  uint32_t* Pixels() { return static_cast<uint32_t*>(surface->pixels); }
  int Pitch() const { return surface->pitch / 4; }
  void Set(const std::vector<uint32_t>& pixels) {
    for (int y = 0; y < kH; ++y)
      std::copy_n(pixels.begin() + y * kW, kW, Pixels() + y * Pitch());
  }
  std::vector<uint32_t> Get() {
    std::vector<uint32_t> out;
    for (int y = 0; y < kH; ++y) out.insert(out.end(), Pixels() + y * Pitch(), Pixels() + y * Pitch() + kW);
    return out;
  }
  SDL_Surface* surface;
  SDL_Renderer* renderer;
};

std::vector<uint32_t> Random(std::mt19937& rng) {
  std::vector<uint32_t> v(kW * kH);
  for (auto& p : v) {
    p = rng();
    // Plenty of the alphas SDL treats apart.
    switch (rng() % 4) {
      case 0: p &= 0x00ffffffu; break;
      case 1: p |= 0xff000000u; break;
      default: break;
    }
  }
  return v;
}

void ExpectSameAsSdl(const std::string& lanes) {
  std::mt19937 rng(7);
  const SDL_Color modulations[] = {{255, 255, 255, 255}, {200, 120, 17, 255}, {255, 255, 255, 144}, {90, 255, 40, 200},
                                   {0, 0, 0, 1}};
  for (int round = 0; round < 4; ++round) {
    const std::vector<uint32_t> dst = Random(rng), src = Random(rng);
    for (const SDL_Color& m : modulations) {
      const std::string what = lanes + ", colour " + std::to_string(m.r) + " " + std::to_string(m.g) + " " +
                               std::to_string(m.b) + " " + std::to_string(m.a);
      Canvas sdl;
      sdl.Set(dst);
      SDL_Texture* t = SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kW, kH);
      SDL_UpdateTexture(t, nullptr, src.data(), kW * 4);
      SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
      SDL_SetTextureColorMod(t, m.r, m.g, m.b);
      SDL_SetTextureAlphaMod(t, m.a);
      SDL_RenderCopy(sdl.renderer, t, nullptr, nullptr);
      SDL_RenderFlush(sdl.renderer);
      std::vector<uint32_t> ours = dst;
      Engine::SoftwareBlend::BlendCopy(src.data(), kW, ours.data(), kW, kW, kH, m);
      EXPECT_EQ(ours, sdl.Get()) << "copy, " << what;
      // Row by row, each row in two runs of varying widths.
      ours = dst;
      for (int y = 0; y < kH; ++y) {
        Engine::SoftwareBlend::BlendCopyRow(&src[y * kW], &ours[y * kW], y, m);
        Engine::SoftwareBlend::BlendCopyRow(&src[y * kW + y], &ours[y * kW + y], kW - y, m);
      }
      EXPECT_EQ(ours, sdl.Get()) << "rows, " << what;
      SDL_DestroyTexture(t);

      for (SDL_BlendMode mode : {SDL_BLENDMODE_BLEND, SDL_BLENDMODE_NONE}) {
        Canvas fill;
        fill.Set(dst);
        SDL_SetRenderDrawBlendMode(fill.renderer, mode);
        SDL_SetRenderDrawColor(fill.renderer, m.r, m.g, m.b, m.a);
        SDL_RenderFillRect(fill.renderer, nullptr);
        SDL_RenderFlush(fill.renderer);
        ours = dst;
        if (mode == SDL_BLENDMODE_BLEND)
          Engine::SoftwareBlend::BlendFill(ours.data(), kW, kW, kH, m);
        else
          Engine::SoftwareBlend::Fill(ours.data(), kW, kW, kH, SDL_MapRGBA(fill.surface->format, m.r, m.g, m.b, m.a));
        EXPECT_EQ(ours, fill.Get()) << (mode == SDL_BLENDMODE_BLEND ? "blended" : "opaque") << " fill, " << what;
      }
    }
  }
}

}  // namespace

TEST(SoftwareBlendTest, CopiesAndFillsComeOutAsSdlDrawsThem) {
  ExpectSameAsSdl("eight lanes where there are");
  Engine::SoftwareBlend::AllowAvx2(false);
  ExpectSameAsSdl("four lanes");
  Engine::SoftwareBlend::AllowAvx2(true);
}

namespace {

// The draws of an overlay: a dim, a plain copy, a tinted one, an opaque fill.
void DrawOverlay(std::vector<uint32_t>& target, const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  namespace SB = Engine::SoftwareBlend;
  SB::BlendFill(target.data(), kW, kW, kH, {10, 20, 30, 128});
  SB::BlendCopy(a.data(), kW, target.data(), kW, kW, kH, {255, 255, 255, 255});
  SB::BlendCopy(b.data(), kW, target.data(), kW, kW, kH, {200, 120, 17, 144});
  SB::Fill(target.data() + 3 * kW + 5, kW, 9, 4, 0xff336699u);
}

void ExpectLayerComposesLikeItsDraws(const std::string& lanes) {
  std::mt19937 rng(11);
  for (int round = 0; round < 4; ++round) {
    std::vector<uint32_t> world = Random(rng);
    for (auto& p : world) p |= 0xff000000u;  // the window's pixels
    const std::vector<uint32_t> a = Random(rng), b = Random(rng);
    std::vector<uint32_t> direct = world, layer(world.size(), 0u), composed = world;
    DrawOverlay(direct, a, b);
    DrawOverlay(layer, a, b);
    Engine::SoftwareBlend::ComposeOver(layer.data(), kW, composed.data(), kW, kW, kH);
    double sum = 0;
    int worst = 0;
    for (size_t i = 0; i < world.size(); ++i)
      for (int shift = 0; shift < 24; shift += 8) {
        const int d = std::abs(int((direct[i] >> shift) & 255) - int((composed[i] >> shift) & 255));
        sum += d;
        worst = std::max(worst, d);
      }
    // Only the rounding of the steps differs (SDL's plain copies divide by 256).
    EXPECT_LE(worst, 3) << lanes;
    EXPECT_LE(sum / double(world.size() * 3), 1.0) << lanes;

    // Every lane count gives the scalar reference's pixels, saturated where a layer pixel
    // holds more colour than alpha (added light).
    std::vector<uint32_t> kernels = world, reference = world;
    const std::vector<uint32_t> any = Random(rng);
    Engine::SoftwareBlend::ComposeOver(any.data(), kW, kernels.data(), kW, kW, kH);
    for (size_t i = 0; i < world.size(); ++i) reference[i] = Engine::SoftwareBlend::ComposeOverPixel(any[i], world[i]);
    EXPECT_EQ(kernels, reference) << lanes;
    // A layer of one value (a dim, added light) without reading it.
    for (uint32_t value : {0x80081018u, 0x20ffffffu, 0xfe010203u}) {
      std::vector<uint32_t> uniform = world, rows = world;
      const std::vector<uint32_t> same(world.size(), value);
      Engine::SoftwareBlend::ComposeOverUniform(value, uniform.data(), kW, kW, kH);
      Engine::SoftwareBlend::ComposeOver(same.data(), kW, rows.data(), kW, kW, kH);
      EXPECT_EQ(uniform, rows) << lanes << ", " << std::hex << value;
    }
  }
  // p = L + p * (255 - La) / 255 (0x40 + 0xc8 * 127 / 255 = 0xa3); added light saturates.
  EXPECT_EQ(Engine::SoftwareBlend::ComposeOverPixel(0x80402010u, 0xffc8c8c8u), 0xffa38373u);
  EXPECT_EQ(Engine::SoftwareBlend::ComposeOverPixel(0x00ffffffu, 0xff808080u), 0xffffffffu);
}

}  // namespace

TEST(SoftwareBlendTest, APremultipliedLayerComposesLikeItsDrawsOneByOne) {
  ExpectLayerComposesLikeItsDraws("eight lanes where there are");
  Engine::SoftwareBlend::AllowAvx2(false);
  ExpectLayerComposesLikeItsDraws("four lanes");
  Engine::SoftwareBlend::AllowAvx2(true);
}

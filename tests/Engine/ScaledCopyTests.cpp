// Scaled pictures on the software renderer drawn from cached copies: a small one whose tint
// changes every frame (particles) and a big one whose size flips by a pixel as it moves (the
// backdrop while the camera rises) must not cost a new copy each frame, and must still look
// as SDL draws them.
#include "Platform/Engine/Render/CopyCache.h"
#include "Platform/Engine/Render/RenderContext.h"
#include "Support/RenderFixture.h"

#include <cstdlib>
#include <random>
#include <vector>

using namespace Engine;

namespace {

class ScaledCopyTest : public Testing::SoftwareTargetFixture {
 protected:
  void SetUp() override {
    SoftwareTargetFixture::SetUp();
    if (HasFatalFailure()) return;
    std::mt19937 rng(5);
    background.resize(size_t(target->w) * target->h);
    for (auto& p : background) p = rng() | 0xff000000u;
    picture = SDL_CreateTexture(window->SdlRenderer(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 16, 16);
    ASSERT_NE(picture, nullptr);
    // Smooth colours (as pictures have, so a copy a pixel off in size stays close), some texels clear.
    std::vector<uint32_t> texels(16 * 16);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        texels[size_t(y) * 16 + x] = (x + y > 26 ? 0x00u : 0xffu) << 24 | uint32_t(40 + 12 * x) << 16 |
                                     uint32_t(200 - 9 * y) << 8 | uint32_t(90 + 5 * (x ^ y));
    SDL_UpdateTexture(picture, nullptr, texels.data(), 16 * 4);
    SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(picture, SDL_ScaleModeLinear);
    copies->Clear();
  }
  void TearDown() override {
    copies->Clear();
    SDL_DestroyTexture(picture);
    Renderer::Current().SetCachedDrawing(true);
  }

  // The background, then the picture upright at `rect` (SDL pixels), cached or plain.
  std::vector<uint32_t> Draw(SDL_FRect rect, SDL_Color tint, bool cached) {
    Renderer::Current().SetCachedDrawing(cached);
    PutPixels(background);
    const SDL_Vertex corners[4] = {{{rect.x, rect.y}, tint, {0, 0}},
                                   {{rect.x + rect.w, rect.y}, tint, {1, 0}},
                                   {{rect.x + rect.w, rect.y + rect.h}, tint, {1, 1}},
                                   {{rect.x, rect.y + rect.h}, tint, {0, 1}}};
    {
      RenderContext context(window->SdlRenderer(), target->w, target->h);
      context.SubmitQuad(picture, corners);
    }
    SDL_RenderFlush(window->SdlRenderer());
    return TakePixels();
  }

  struct Difference {
    int Most = 0;
    double Mean = 0;  // per channel, over the whole image
  };
  static Difference Compare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    Difference d;
    long sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
      for (int shift = 0; shift < 32; shift += 8) {
        const int v = std::abs(int((a[i] >> shift) & 255) - int((b[i] >> shift) & 255));
        d.Most = std::max(d.Most, v);
        sum += v;
      }
    d.Mean = double(sum) / double(a.size() * 4);
    return d;
  }

  SDL_Texture* picture = nullptr;
  std::vector<uint32_t> background;
};

TEST_F(ScaledCopyTest, ASmallPictureChangingColourEveryFrameKeepsOneCopyAndIsTintedAsSdlTintsIt) {
  const SDL_Color tints[] = {{255, 223, 114, 255}, {255, 212, 80, 200}, {90, 255, 40, 255}, {255, 255, 255, 255},
                             {17, 120, 200, 90}};
  for (const SDL_Color& tint : tints) {
    const SDL_FRect at{61.4f, 70.2f, 37, 37};
    const auto plain = Draw(at, tint, false);
    const auto cached = Draw(at, tint, true);
    const Difference d = Compare(plain, cached);
    EXPECT_LE(d.Most, 2) << "tint " << int(tint.r) << " " << int(tint.g) << " " << int(tint.b) << " " << int(tint.a);
  }
  // One untinted copy served every colour.
  EXPECT_EQ(copies->Count(), 1u);
}

TEST_F(ScaledCopyTest, ABigPictureWhoseSizeFlipsByAPixelPastTheEdgeIsNotStretchedAgain) {
  // 300×300 from 16×16: big enough that a new stretch costs; its right and bottom edges lie
  // past the 200×200 window.
  const SDL_Color white{255, 255, 255, 255};
  Draw({-30, -40, 300, 300}, white, true);
  ASSERT_EQ(copies->Count(), 1u);
  for (SDL_FRect at : {SDL_FRect{-30, -40, 301, 300}, SDL_FRect{-30, -40, 300, 301}, SDL_FRect{-30, -40, 299, 299}}) {
    const auto cached = Draw(at, white, true);
    EXPECT_EQ(copies->Count(), 1u) << at.w << "x" << at.h << " was stretched again";
    const Difference d = Compare(Draw(at, white, false), cached);
    EXPECT_LT(d.Mean, 1.0) << at.w << "x" << at.h;
  }
  // Where the edge that moves shows, the picture gets its own size.
  Draw({-30, -150, 300, 300}, white, true);
  const size_t before = copies->Count();
  const auto plain = Draw({-30, -150, 300, 301}, white, false);
  const auto cached = Draw({-30, -150, 300, 301}, white, true);
  EXPECT_EQ(copies->Count(), before + 1);
  // The plain path stretches only the part on screen, so it rounds a little differently.
  EXPECT_LT(Compare(plain, cached).Mean, 1.0);
}

}  // namespace

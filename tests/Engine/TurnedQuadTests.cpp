// A turned picture on the software renderer: drawn straight into the window's pixels, from a
// cached turned copy (into a render target, where there are no direct pixels) and by SDL's
// own rasteriser (cached drawing off), over a random background.
#include "Platform/Engine/Render/CopyCache.h"
#include "Platform/Engine/Render/RenderContext.h"
#include "Support/RenderFixture.h"

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using namespace Engine;

namespace {

// One drawing case. The defaults give an unturned, unflipped, untinted and unclipped picture
// centred on (100, 100). The angle is in radians, as it goes straight into std::cos and std::sin.
struct Quad {
  int texture = 0;  // index into the fixture's pictures
  float angle = 0, cx = 100, cy = 100, scale = 2.3f;
  bool flipX = false, flipY = false;
  SDL_Color tint{255, 255, 255, 255};
  SDL_Rect clip{0, 0, 0, 0};  // none when empty

  std::string Describe() const {
    auto n = [](float v) { return std::to_string(v); };
    return "texture " + std::to_string(texture) + ", angle " + n(angle) + " at " + n(cx) + "," + n(cy) + ", flips " +
           std::to_string(flipX) + std::to_string(flipY) + ", tint " + std::to_string(tint.r) + " " +
           std::to_string(tint.g) + " " + std::to_string(tint.b) + " " + std::to_string(tint.a) + ", clip " +
           std::to_string(clip.x) + "," + std::to_string(clip.y) + " " + std::to_string(clip.w) + "x" +
           std::to_string(clip.h);
  }
};

// Runs the same quad through the different drawing paths over the same background, so that the
// resulting pixel arrays can be compared directly.
class TurnedQuadTest : public Testing::SoftwareTargetFixture {
 protected:
  void SetUp() override {
    SoftwareTargetFixture::SetUp();
    // A fatal failure in the base set-up only returns from that function; without this check the
    // lines below would go on to use a target that may not be there.
    if (HasFatalFailure()) return;
    // The fixed seed gives the same background and texels on each run, so a failing case can be
    // repeated.
    std::mt19937 rng(11);
    background.resize(size_t(target->w) * target->h);
    for (auto& p : background) p = rng();
    // Odd and even sizes, a single texel.
    const int sizes[][2] = {{23, 14}, {8, 5}, {31, 17}, {1, 1}};
    for (auto [w, h] : sizes) {
      std::vector<uint32_t> texels(size_t(w) * h);
      for (auto& p : texels) {
        // About a third of the texels get alpha 0 but keep their colour, a third become opaque,
        // and the rest keep a random alpha. A path that lets the colour of a clear texel through
        // would therefore show.
        p = rng();
        // Clear, solid and partly clear texels, as pictures have.
        if (rng() % 3 == 0) p &= 0x00ffffffu;
        else if (rng() % 2 == 0) p |= 0xff000000u;
      }
      SDL_Texture* t =
          SDL_CreateTexture(window->SdlRenderer(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
      ASSERT_NE(t, nullptr);
      SDL_UpdateTexture(t, nullptr, texels.data(), w * 4);
      SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
      pictures.push_back(t);
    }
    layer = SDL_CreateTexture(window->SdlRenderer(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, target->w,
                              target->h);
    ASSERT_NE(layer, nullptr);
  }
  void TearDown() override {
    // The cached copies are dropped before the pictures they were made from are destroyed.
    copies->Clear();
    for (SDL_Texture* t : pictures) SDL_DestroyTexture(t);
    if (layer) SDL_DestroyTexture(layer);
    // Draw leaves this switch at whatever its last call asked for, so it is turned on again for
    // later tests.
    Renderer::Current().SetCachedDrawing(true);
  }

  // The background, then the quad, with cached drawing on or off, into the window's pixels
  // or into a render target.
  std::vector<uint32_t> Draw(const Quad& q, bool cached, bool intoLayer) {
    SDL_Renderer* sdl = window->SdlRenderer();
    Renderer::Current().SetCachedDrawing(cached);
    if (intoLayer) {
      SDL_SetRenderTarget(sdl, layer);
      SDL_UpdateTexture(layer, nullptr, background.data(), target->w * 4);
    } else {
      PutPixels(background);
    }
    int tw = 0, th = 0;
    SDL_QueryTexture(pictures[q.texture], nullptr, nullptr, &tw, &th);
    // Half the scaled size, as the corners are laid out around the centre: the 23 x 14 picture at
    // scale 2.3 gives hw = 26.45 and hh = 16.1. The corner and uv tables below run in the same
    // order: top left, top right, bottom right, bottom left.
    const float hw = tw * q.scale / 2, hh = th * q.scale / 2, c = std::cos(q.angle), s = std::sin(q.angle);
    const float local[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    SDL_Vertex corners[4];
    for (int i = 0; i < 4; ++i) {
      // A flip mirrors the texture coordinates and leaves the corners alone, so the outline and
      // its winding stay the same.
      const float u = q.flipX ? 1 - uv[i][0] : uv[i][0], v = q.flipY ? 1 - uv[i][1] : uv[i][1];
      // Turns the corner about the centre. With y pointing down a positive angle turns clockwise
      // on screen: at a quarter turn (hw, 0) becomes (0, hw), straight below the centre.
      corners[i] = {{q.cx + local[i][0] * c - local[i][1] * s, q.cy + local[i][0] * s + local[i][1] * c}, q.tint, {u, v}};
    }
    {
      // The block ends the context's life before the clip is lifted and the pixels are read back.
      RenderContext context(sdl, target->w, target->h);
      // A width of 0 stands for no clip, and null switches SDL's clipping off.
      SDL_RenderSetClipRect(sdl, q.clip.w > 0 ? &q.clip : nullptr);
      context.SubmitPictureQuad(pictures[q.texture], corners);
    }
    SDL_RenderSetClipRect(sdl, nullptr);
    // SDL may hold draw commands back in a batch; flushing runs them before the pixels are taken.
    SDL_RenderFlush(sdl);
    std::vector<uint32_t> out(size_t(target->w) * target->h);
    if (intoLayer) {
      // SDL reads from the current render target, so the layer must stay bound until this call is
      // done.
      SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(), target->w * 4);
      SDL_SetRenderTarget(sdl, nullptr);
    } else {
      out = TakePixels();
    }
    return out;
  }

  // Where two images differ, "x,y a -> b" for the first few.
  std::string Differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) const {
    std::string out;
    int n = 0;
    // Each mismatch raises n, but only the first four are spelled out, so the total stays right
    // while the message stays short. In a window 200 wide, index 405 reads as 5,2. Both images
    // must have the same size.
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i] && n++ < 4) {
        char line[64];
        std::snprintf(line, sizeof line, " %zu,%zu %08x->%08x", i % target->w, i / target->w, a[i], b[i]);
        out += line;
      }
    return std::to_string(n) + " pixels differ:" + out;
  }

  // Indexed by Quad::texture, in the order of the sizes in SetUp.
  std::vector<SDL_Texture*> pictures;
  SDL_Texture* layer = nullptr;
  // One ARGB value per window pixel, laid down before the quad. The checks also use it to tell
  // drawn pixels from untouched ones.
  std::vector<uint32_t> background;
};

// Gives 6 angles x 4 tints x 3 clips = 72 quads of the first picture, then 4 pictures x 4 flips x
// 3 angles = 48 more, 120 in all.
std::vector<Quad> OnTargetQuads() {
  std::vector<Quad> out;
  const float angles[] = {0.07f, -0.21f, 0.52f, 1.31f, 2.9f, -2.2f};
  const SDL_Color tints[] = {{255, 255, 255, 255}, {200, 120, 17, 255}, {255, 255, 255, 144}, {90, 255, 40, 200}};
  const SDL_Rect clips[] = {{0, 0, 0, 0}, {83, 71, 41, 33}, {0, 95, 200, 9}};
  for (float angle : angles)
    for (const SDL_Color& tint : tints)
      for (const SDL_Rect& clip : clips) {
        Quad q;
        q.angle = angle, q.tint = tint, q.clip = clip;
        // The centre shifts with the angle, so each angle also meets the pixel grid at another
        // fraction: 0.52 puts it at (100.82, 97.08).
        q.cx = 100.3f + angle, q.cy = 97.6f - angle;
        out.push_back(q);
      }
  // Other sizes and scales, flipped, at fractional places.
  for (int texture = 0; texture < 4; ++texture)
    for (int flips = 0; flips < 4; ++flips)
      for (float angle : {0.03f, -0.7f, 1.9f}) {
        Quad q;
        // flips is a pair of bits: 1 mirrors in x, 2 in y, 3 in both. It also drives the scale,
        // the place and the alpha, which runs 255, 215, 175, 135.
        q.texture = texture, q.angle = angle, q.flipX = flips & 1, q.flipY = flips & 2;
        // The single texel is blown up to 19 pixels, as it would hardly cover a pixel otherwise;
        // the other pictures go from 1.3 to 4 times their size.
        q.scale = texture == 3 ? 19.0f : 1.3f + 0.9f * flips;
        q.cx = 90.7f + 3.1f * flips, q.cy = 101.2f - 2.3f * texture;
        q.tint = {255, 230, 255, Uint8(255 - 40 * flips)};
        out.push_back(q);
      }
  return out;
}

// SDL's triangles blend with their own rounding (two steps off at most); which pixels are
// drawn, and with which texel, is the same.
void ExpectLikeSdl(const std::vector<uint32_t>& sdl, const std::vector<uint32_t>& drawn,
                   const std::vector<uint32_t>& background, const std::string& what) {
  long coverage = 0, far = 0;
  int most = 0;
  for (size_t i = 0; i < sdl.size(); ++i) {
    // A pixel counts as drawn when it differs from the background; this adds one for each pixel
    // that only one of the two images changed.
    coverage += (sdl[i] != background[i]) != (drawn[i] != background[i]);
    // Takes the four channels a byte at a time, alpha included. A difference of 2 still passes, 3
    // counts as far.
    for (int shift = 0; shift < 32; shift += 8) {
      const int d = std::abs(int((sdl[i] >> shift) & 255) - int((drawn[i] >> shift) & 255));
      far += d > 2;
      most = std::max(most, d);
    }
  }
  EXPECT_EQ(coverage, 0) << what << ": pixels drawn by one only";
  EXPECT_EQ(far, 0) << what << ": channels more than two steps off, up to " << most;
}

TEST_F(TurnedQuadTest, DrawnStraightIntoTheWindowLooksAsFromItsCopyAndAsSdlDrawsIt) {
  for (const Quad& q : OnTargetQuads()) {
    const std::string what = q.Describe();
    // Emptied for each quad, so the counts below speak of this quad alone: 0 after the direct
    // drawing, 1 after the one into the layer.
    copies->Clear();
    const std::vector<uint32_t> direct = Draw(q, true, false);
    EXPECT_EQ(copies->Count(), 0u) << what << ": drawn straight, no copy";
    if (q.clip.h > 10) { EXPECT_NE(direct, background) << what << ": nothing was drawn"; }
    // Where there are no window pixels to draw into, through a copy SDL blends.
    const std::vector<uint32_t> copied = Draw(q, true, true);
    EXPECT_EQ(copies->Count(), 1u) << what << ": drawn from a copy";
    // The engine's two paths must agree bit for bit; only the comparison with SDL's rasteriser
    // gets a tolerance.
    EXPECT_TRUE(copied == direct) << what << ": " << Differences(copied, direct);
    ExpectLikeSdl(Draw(q, false, false), direct, background, what);
  }
}

TEST_F(TurnedQuadTest, PartlyOffTheWindowIsTheSamePictureCutPixelByPixel) {
  // The same quad moved by whole pixels onto the window, drawn by SDL, over one colour.
  std::fill(background.begin(), background.end(), 0xff3a6f21u);
  const int w = target->w;
  const float places[][2] = {{4.5f, 100}, {196.2f, 60}, {100, 3.3f}, {120, 198}, {-9, -7}, {205.5f, 190}};
  for (auto [cx, cy] : places)
    for (float angle : {0.11f, -0.4f, 2.0f})
      for (Uint8 alpha : {255, 170}) {
        Quad q;
        q.angle = angle, q.cx = cx, q.cy = cy, q.tint = {255, 200, 255, alpha};
        const std::string what = q.Describe();
        const std::vector<uint32_t> direct = Draw(q, true, false);
        // The cache is not emptied between the cases here, so a count of 0 also says that no
        // earlier drawing left a copy.
        EXPECT_EQ(copies->Count(), 0u) << what << ": drawn straight, no copy";
        // Moves by a whole 50 pixels towards the middle, so the fraction of the centre, and with
        // it the sampling, stays the same: cx = 196.2 becomes 146.2, while cx = 100 stays put.
        const int dx = cx < 50 ? 50 : cx > 150 ? -50 : 0, dy = cy < 50 ? 50 : cy > 150 ? -50 : 0;
        Quad moved = q;
        moved.cx += float(dx), moved.cy += float(dy);
        const std::vector<uint32_t> sdl = Draw(moved, false, false);
        // Pixels the shifted picture does not reach keep the background. Any entry of it will do,
        // because it is one flat colour; a random background would have moved along with the
        // picture and differed all over.
        std::vector<uint32_t> back(sdl.size(), background[0]);
        // Undoes the move: each window pixel is fetched from where the moved drawing put it. With
        // dx = -50, column 199 takes its value from column 149.
        for (int y = 0; y < target->h; ++y)
          for (int x = 0; x < w; ++x)
            if (x + dx >= 0 && x + dx < w && y + dy >= 0 && y + dy < target->h)
              back[size_t(y) * w + x] = sdl[size_t(y + dy) * w + x + dx];
        EXPECT_NE(direct, background) << what << ": nothing was drawn";
        ExpectLikeSdl(back, direct, background, what);
      }
}

}  // namespace

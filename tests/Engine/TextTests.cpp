/*
 * Draws text into captured frames and judges the pixels: where glyphs land, which colours they
 * take, how lines wrap, align and shrink, and what gets rasterised again. The drawing tests hand a
 * callback to a render pass, step or capture the application, and then count lit or differing
 * pixels. Widths used in the checks come from the text renderer's own measuring, so no glyph width
 * is written down as a number. The fixture's font has to be fetched before a test draws or
 * measures with it.
 */
#include "Platform/Engine/Render/RenderContext.h"
#include "Platform/Engine/Render/Text.h"
#include "Support/RenderFixture.h"

#include <SDL_ttf.h>

#include <cstring>

using namespace Engine;

namespace {

class TextTest : public Testing::RenderFixture {
 protected:
  void SetUp() override {
    // The base set-up runs first, so the current text renderer is asked for its font only after
    // the fixture has done its own work.
    RenderFixture::SetUp();
    font = TextRenderer::Current().DefaultFont();
    // Fatal on purpose: the tests dereference this font, and gtest skips the test body after a
    // fatal failure in SetUp.
    ASSERT_TRUE(font) << "the built-in CJK font";
  }

  // One frame with `draw` as the only pass.
  RenderImage Draw(std::function<void(RenderContext&)> draw) {
    // The pass exists for one capture only. Removing it before returning keeps later frames free
    // of this drawing, so two results can be compared, and it ends the pass before the locals its
    // callback refers to go out of scope.
    auto id = Renderer::Current().AddPass(0, std::move(draw));
    RenderImage image = Capture();
    Renderer::Current().RemovePass(id);
    return image;
  }

  // Lit (non-black) pixels in [x0, x1) × [y0, y1) (screen coordinates).
  static int Lit(
      const RenderImage& image, int x0, int y0, int x1, int y1,
      std::function<bool(Pixel)> pred = [](Pixel p) { return p.R + p.G + p.B > 60; }) {
    // The region is clamped to the image, so bounds beyond its edges are accepted and an empty or
    // inverted range counts 0. By default the channel sum must exceed 60: (20, 20, 20) stays dark,
    // (21, 20, 20) is lit.
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(image.Height(), y1); ++y)
      for (int x = std::max(0, x0); x < std::min(image.Width(), x1); ++x) n += pred(image.AtScreen(x, y));
    return n;
  }

  // DrawText gets a raw pointer from this, so the reference held here keeps the font alive while
  // the passes run.
  std::shared_ptr<Font> font;
};

TEST_F(TextTest, DrawsCjkTextInsideItsRect) {
  TextStyle style;
  style.Size = 24;
  style.AlignH = TextAlignH::Center;
  style.AlignV = TextAlignV::Middle;
  const Core::Rect rect{10, 80, 180, 40};
  const std::string text = "正在载入...50%";
  RenderImage image = Draw([&](RenderContext& ctx) { ctx.DrawText(font.get(), text, rect, style); });
  EXPECT_GT(Lit(image, 10, 80, 190, 120), 150);
  // The rect covers rows 80 up to 80 + 40 = 120, so nothing may be lit in the full-width bands
  // above and below it.
  EXPECT_EQ(Lit(image, 0, 0, kWidth, 80) + Lit(image, 0, 120, kWidth, kHeight), 0);

  // The CJK part is drawn with real glyphs: each character has its own shape.
  TTF_Font* face = font->AtSize(24);
  for (char32_t c : {U'正', U'在', U'载', U'入'}) EXPECT_TRUE(TTF_GlyphIsProvided32(face, c));
  Core::Vector2 whole = TextRenderer::Current().Measure(*font, text, style);
  Core::Vector2 cjk = TextRenderer::Current().Measure(*font, "正在载入", style);
  // A centred line starts at half the width left over: a measured width of 120 in the 180 wide
  // rect gives x0 = 10 + 30 = 40. The CJK part comes first in the text, so it spans its own
  // measured width from there.
  int x0 = static_cast<int>(rect.x + (rect.width - whole.x) / 2);
  EXPECT_GT(Lit(image, x0, 80, x0 + static_cast<int>(cjk.x), 120), 80);
  RenderImage zheng = Draw([&](RenderContext& ctx) { ctx.DrawText(font.get(), "正", rect, style); });
  RenderImage zai = Draw([&](RenderContext& ctx) { ctx.DrawText(font.get(), "在", rect, style); });
  // Both single characters are centred on (100, 100), the middle of the rect, so the 40 x 40
  // square around that point holds them. Placeholder boxes for missing glyphs would come out alike
  // and leave the count at 0.
  int differing = 0;
  for (int y = 80; y < 120; ++y)
    for (int x = 80; x < 120; ++x) differing += !(zheng.AtScreen(x, y) == zai.AtScreen(x, y));
  EXPECT_GT(differing, 20);
}

TEST_F(TextTest, ColourTagsChangeTheColourMidText) {
  TextStyle style;
  style.Size = 32;
  const Core::Rect rect{10, 60, 180, 80};
  RenderImage image = Draw([&](RenderContext& ctx) {
    ctx.DrawText(font.get(), "<color=#FF0000>红红</color><color=#00FF00>绿绿</color>", rect, style);
  });
  // The two runs sit side by side from the rect's left edge, so green starts where the untagged
  // red text would end: a measured width of 64 puts the border at x = 74. This holds only if the
  // tags themselves take no width.
  int split = 10 + static_cast<int>(TextRenderer::Current().Measure(*font, "红红", style).x);
  // Each predicate wants its own channel above 60 and the other two below 10, so dim, smoothed
  // glyph edges count for neither colour.
  auto red = [](Pixel p) { return p.R > 60 && p.G < 10 && p.B < 10; };
  auto green = [](Pixel p) { return p.G > 60 && p.R < 10 && p.B < 10; };
  EXPECT_GT(Lit(image, 10, 60, split, 140, red), 50);
  EXPECT_EQ(Lit(image, 10, 60, split, 140, green), 0);
  EXPECT_GT(Lit(image, split, 60, 190, 140, green), 50);
  EXPECT_EQ(Lit(image, split, 60, 190, 140, red), 0);

  // Without rich text, or for tags it does not know, the tag is text.
  TextStyle plain = style;
  plain.RichText = false;
  auto& text = TextRenderer::Current();
  // With markup off the tags are measured as text: 24 characters against one, so five times the
  // width of "a" is a cautious bound.
  EXPECT_GT(text.Measure(*font, "<color=#FF0000>a</color>", plain).x, text.Measure(*font, "a", plain).x * 5);
  // Rich text is still on here, but the tag is unknown, so all 8 characters count towards the
  // width.
  EXPECT_GT(text.Measure(*font, "<b>a</b>", style).x, text.Measure(*font, "a", style).x * 3);
}

TEST_F(TextTest, AlignmentAndWordWrap) {
  auto& text = TextRenderer::Current();
  TextStyle style;
  style.Size = 20;
  float one = text.Measure(*font, "正", style).x;
  float lineHeight = text.Measure(*font, "正", style).y;
  style.Wrap = true;
  // Room for 3.5 characters means three whole ones per line, so twelve make four lines. The height
  // must pass 3.5 lines, which three lines would not reach.
  Core::Vector2 wrapped = text.Measure(*font, "正在载入正在载入正在载入", style, one * 3.5f);
  EXPECT_LE(wrapped.x, one * 3.5f);
  EXPECT_GT(wrapped.y, lineHeight * 3.5f) << "12 CJK characters, 3 per line";
  // The limit is one unit wider than the first two words, so "again" has to move to a second line
  // and "hello world" remains the widest line.
  Core::Vector2 words =
      text.Measure(*font, "hello world again", style, text.Measure(*font, "hello world", style).x + 1);
  EXPECT_NEAR(words.x, text.Measure(*font, "hello world", style).x, 1.0f);
  EXPECT_GT(words.y, lineHeight * 1.5f);
  // A newline breaks the line even though no width limit is given.
  EXPECT_GT(text.Measure(*font, "a\nb", TextStyle{}).y, text.Measure(*font, "a", TextStyle{}).y * 1.5f);

  style.Wrap = false;
  const Core::Rect rect{20, 80, 160, 40};
  // Returns the leftmost and rightmost lit column for one alignment. It changes the shared style,
  // which the drawing callback reads by reference during the capture. A frame with nothing lit
  // yields -1 as the right edge, which fails the right-aligned check.
  auto extent = [&](TextAlignH align) {
    style.AlignH = align;
    RenderImage image = Draw([&](RenderContext& ctx) { ctx.DrawText(font.get(), "正正", rect, style); });
    int minX = kWidth, maxX = -1;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (image.AtScreen(x, y).R > 60) minX = std::min(minX, x), maxX = std::max(maxX, x);
    return std::make_pair(minX, maxX);
  };
  auto [l0, l1] = extent(TextAlignH::Left);
  auto [c0, c1] = extent(TextAlignH::Center);
  auto [r0, r1] = extent(TextAlignH::Right);
  // The rect runs from x = 20 to 180 with its centre at 100. The tolerances leave room for the
  // blank margin a glyph may have at its sides.
  EXPECT_NEAR(l0, 20, 4);
  EXPECT_NEAR(r1, 180, 4);
  EXPECT_NEAR((c0 + c1) / 2.0, 100, 3);
}

// A translation longer than its line is drawn smaller to stay inside the rect (centred);
// without the option it runs off both edges, and a line that fits keeps its size.
TEST_F(TextTest, ShrinkToFitKeepsALongLineInsideItsRect) {
  TextStyle style;
  style.Size = 30;
  style.AlignH = TextAlignH::Center;
  style.AlignV = TextAlignV::Middle;
  const std::string line = "Click, tap";
  // 1.4 times too wide: within what halving the size can fit.
  const float width = std::floor(TextRenderer::Current().Measure(*font, line, style).x / 1.4f);
  // An oversized line needs window columns to spill into: the rect starts at x = 10, and this
  // bound leaves more than 10 columns to its right.
  ASSERT_LT(width, kWidth - 20);
  const Core::Rect rect{10, 80, width, 40};
  const int right = 10 + static_cast<int>(width);
  auto outside = [&](const RenderImage& image) {
    return Lit(image, 0, 0, 10, kHeight) + Lit(image, right, 0, kWidth, kHeight);
  };
  auto draw = [&](const std::string& text, const TextStyle& s) {
    return Draw([&](RenderContext& ctx) { ctx.DrawText(font.get(), text, rect, s); });
  };
  // The overflow is shown first; if the line fitted anyway, the zero count with shrinking on would
  // prove nothing.
  EXPECT_GT(outside(draw(line, style)), 0);

  TextStyle fit = style;
  fit.ShrinkToFit = true;
  RenderImage shrunk = draw(line, fit);
  EXPECT_EQ(outside(shrunk), 0);
  // Guards against passing by drawing nothing at all: the smaller line must still light up the
  // rect.
  EXPECT_GT(Lit(shrunk, 10, 80, right, 120), 100);
  RenderImage fitting = draw("Space", fit), plain = draw("Space", style);
  // The second frame draws what the first did, so it may come from the overlay layer:
  // edge rounding only, where a smaller line would move whole glyphs.
  int differing = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) differing += !Testing::Near(fitting.AtScreen(x, y), plain.AtScreen(x, y), 2);
  EXPECT_EQ(differing, 0) << "a line that fits is drawn as it was";
}

TEST_F(TextTest, RedrawingLabelsRasterisesNothingNew) {
  auto& text = TextRenderer::Current();
  TextStyle style;
  style.Size = 18;
  // Ten labels with different digits share most of their characters. The pass stays registered
  // over several frames, so the same text is drawn again in each of them.
  auto hud = Renderer::Current().AddPass(0, [&](RenderContext& ctx) {
    for (int i = 0; i < 10; ++i)
      ctx.DrawText(font.get(), "得分 " + std::to_string(100 + i) + " <color=#FFCC00>x5</color>",
                   {0, static_cast<float>(i * 20), 200, 20}, style);
  });
  app.Step();
  uint64_t rasterised = text.Rasterisations();
  // The first frame sets the baseline, and five more must leave it unchanged. The lower bound
  // shows that the counter does move, so the equality cannot be met by a count stuck at 0.
  EXPECT_GT(rasterised, 5u);
  app.Step(5);
  EXPECT_EQ(text.Rasterisations(), rasterised);
  // The callback refers to locals of this test, so the pass has to go before they do.
  Renderer::Current().RemovePass(hud);
}

// One face serves every size: switching it must give each size the glyphs and metrics a face
// opened at that size gives, and a glyph taller than a page still gets drawn.
TEST_F(TextTest, SizesShareOneFaceAsIfEachHadItsOwn) {
  TextStyle small;
  small.Size = 20;
  const Core::Rect rect{0, 0, static_cast<float>(kWidth), static_cast<float>(kHeight)};
  auto draw = [&](const TextStyle& style, const std::string& text) {
    return Draw([&, text](RenderContext& ctx) { ctx.DrawText(font.get(), text, rect, style); });
  };
  // Small, huge, then small again on one font: the last frame and its measured width must equal
  // the first, so the change of size has left nothing behind.
  RenderImage before = draw(small, "在8");
  Core::Vector2 measured = TextRenderer::Current().Measure(*font, "在8", small);

  TextStyle huge = small;
  huge.Size = 300;  // taller than a glyph page
  RenderImage big = draw(huge, "在");
  EXPECT_GT(Lit(big, 0, 0, kWidth, kHeight), 2000);

  RenderImage after = draw(small, "在8");
  EXPECT_EQ(TextRenderer::Current().Measure(*font, "在8", small).x, measured.x);
  int differing = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      Pixel a = before.At(x, y), b = after.At(x, y);
      differing += a.R != b.R || a.G != b.G || a.B != b.B;
    }
  EXPECT_EQ(differing, 0);

  for (int size : {37, 64, 300}) {
    SCOPED_TRACE(size);
    // A second face, opened directly from the built-in font file at this size, is the yardstick
    // for the shared one's metrics and pixels.
    TTF_Font* shared = font->AtSize(size);
    TTF_Font* own = TTF_OpenFontIndex(FindBuiltInResource("fonts/wqy-microhei.ttc").c_str(), size, 0);
    ASSERT_TRUE(shared && own);
    EXPECT_EQ(TTF_FontHeight(shared), TTF_FontHeight(own));
    EXPECT_EQ(TTF_FontLineSkip(shared), TTF_FontLineSkip(own));
    SDL_Surface* a = TTF_RenderGlyph32_Blended(shared, U'载', SDL_Color{255, 255, 255, 255});
    SDL_Surface* b = TTF_RenderGlyph32_Blended(own, U'载', SDL_Color{255, 255, 255, 255});
    ASSERT_TRUE(a && b);
    // Equal sizes are asserted before the pixel loop, because it walks both surfaces with the
    // width and height of the first.
    ASSERT_EQ(a->w, b->w);
    ASSERT_EQ(a->h, b->h);
    bool same = true;
    // Rows are compared one by one since each surface has its own pitch. Only w * 4 bytes count,
    // as blended glyphs have 32-bit pixels and bytes beyond the width are padding.
    for (int y = 0; y < a->h; ++y)
      same = same && std::memcmp(static_cast<uint8_t*>(a->pixels) + y * a->pitch,
                                 static_cast<uint8_t*>(b->pixels) + y * b->pitch, static_cast<size_t>(a->w) * 4) == 0;
    EXPECT_TRUE(same);
    // The surfaces and the separately opened face belong to this loop and are released here; the
    // shared face belongs to the font and is not closed.
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
    TTF_CloseFont(own);
  }
}

TEST_F(TextTest, MissingFontIsAnErrorAndDrawsNothing) {
  Testing::LogCapture log;
  auto missing = app.World().GetAssets().TryLoad<Font>("no-such-font");
  EXPECT_EQ(missing, nullptr);
  EXPECT_TRUE(log.Contains("no-such-font"));
  EXPECT_EQ(log.CountAtLevel(Core::LogLevel::Error), 1u);
  // The null font goes through to DrawText, which has to leave the frame black rather than crash.
  RenderImage image = Draw([&](RenderContext& ctx) { ctx.DrawText(missing.get(), "正在载入", {0, 0, 200, 200}, {}); });
  EXPECT_EQ(Lit(image, 0, 0, kWidth, kHeight), 0);

  // This load fails for another reason than the first: the file exists, but its bytes are not a
  // font.
  WriteFile("bad-font.ttf", "not a font");
  UseAssets();
  EXPECT_EQ(app.World().GetAssets().TryLoad<Font>("bad-font"), nullptr);
  EXPECT_TRUE(log.Contains("bad-font"));
  EXPECT_TRUE(log.Contains("could not be opened from ")) << "the message names the file it came from";
  EXPECT_TRUE(log.Contains("bad-font.ttf"));
}

}  // namespace

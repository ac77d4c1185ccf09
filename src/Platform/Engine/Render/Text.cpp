/*
 * Turns UTF-8 text into tinted quads cut from shared atlas pages, and opens the fonts behind them.
 * Draw and Measure both run BuildLayout, which decodes the text, follows colour tags, fetches
 * glyphs through GetGlyph and places them in lines inside _scratch, so each new layout overwrites
 * the last. GetGlyph goes to the font's face on a cache miss, packs the bitmap into a page and
 * keeps the result. SDL_ttf must be running before a face is opened and must outlast it, so fonts
 * register with the TextRenderer, which closes them before it quits the library.
 */
#include "Platform/Engine/Render/Text.h"

#include "Platform/Core/Log.h"
#include "Platform/Core/Paths.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/AssetSource.h"
#include "Platform/Engine/Assets.h"
#include "Platform/Engine/Render/RenderContext.h"
#include "Platform/Engine/Render/Texture.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Engine {

namespace {

// Pages are wide and short so that text takes memory about as it needs it (a full
// page is 1 MB); a taller glyph gets a page of its own height.
constexpr int kPageWidth = 1024;
constexpr int kPageHeight = 256;

// Ids are not reused: the glyph and fitted-size caches are keyed by them and keep their entries
// after a font dies, so a repeated id would bring up another font's glyphs.
uint64_t NextFontId() {
  static uint64_t next = 1;
  return next++;
}

// One code point from `s` at `i` (advanced); malformed bytes read as U+FFFD.
char32_t NextCodePoint(std::string_view s, size_t& i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = byte(i);
  // The lead byte tells how many continuation bytes follow: 0xE4 has the top bits 1110, so two. A
  // stray continuation byte matches no case and gives -1.
  int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
  // Also catches a sequence cut off by the end of the string, so the reads below stay in range.
  if (extra < 0 || i + extra >= s.size()) {
    ++i;
    return 0xFFFD;
  }
  if (extra == 0) {
    ++i;
    return c;
  }
  // The mask keeps the payload bits of the lead byte. For E4 B8 AD it is 0x0F, leaving 4; the next
  // two bytes make that 0x138 and then 0x4E2D.
  char32_t cp = c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    unsigned char cc = byte(i + k);
    if ((cc & 0xC0) != 0x80) {
      // Steps over the lead byte alone, so a valid character that follows a broken sequence is
      // still read.
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  i += extra + 1;
  return cp;
}

// Lines may break before and after these (CJK has no spaces between words).
bool IsCjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FA1F);
}

// "<color=#RRGGBB>" at `i`: the colour and the length of the tag.
bool ParseColorTag(std::string_view s, size_t i, Core::Color& color, size_t& length) {
  // On false, BuildLayout goes on to draw the '<' and what follows as plain text, so a mistyped
  // tag stays visible.
  constexpr std::string_view open = "<color=";
  if (s.substr(i, open.size()) != open) return false;
  size_t close = s.find('>', i);
  if (close == std::string_view::npos) return false;
  std::string value(s.substr(i + open.size(), close - i - open.size()));
  // A quoted value loses its first and last characters, so "<color='#FF0000'>" reads the same as
  // the unquoted form.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')) value = value.substr(1, value.size() - 2);
  if (!Core::Color::TryParseHex(value, color)) return false;
  // Counts from '<' through '>': "<color=#FF0000>" gives 14 + 1 = 15.
  length = close - i + 1;
  return true;
}

}  // namespace

// ---- built-in resources ----

std::string FindBuiltInResource(const std::string& relative) {
  namespace fs = std::filesystem;
  // With an error code the file checks report failure as false instead of throwing.
  std::error_code ec;
  fs::path beside = fs::path(Core::BuiltInResourceDirectory()) / relative;
  if (fs::is_regular_file(beside, ec)) return beside.string();
  // Where Debian puts the font the build copies; lets tests and tools run from anywhere.
  static const std::map<std::string, std::string> kSystem = {
      {"fonts/wqy-microhei.ttc", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"},
      {"fonts/DejaVuSans-Bold.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"}};
  if (auto it = kSystem.find(relative); it != kSystem.end() && fs::is_regular_file(it->second, ec)) return it->second;
  return "";
}

// ---- Font ----

std::shared_ptr<Font> Font::FromBytes(std::string bytes, std::string name, int faceIndex, const std::string& origin) {
  // Fetched before the face is opened: the TextRenderer constructor starts SDL_ttf, and AtSize
  // gives nullptr while the library is not running.
  TextRenderer& text = TextRenderer::Current();
  auto font = std::shared_ptr<Font>(new Font());
  font->_name = std::move(name);
  // SDL reads the face straight from this memory without copying it, so the bytes must stay put
  // for as long as the face is open.
  font->_bytes = std::make_shared<const std::string>(std::move(bytes));
  font->_face = faceIndex;
  font->_id = NextFontId();
  text.Track(font.get());
  // A trial open, so that bad data is found here and not at the first draw. The 16 has no lasting
  // effect, as AtSize sets the size again on demand. On failure the dropped pointer destroys the
  // font, which also untracks it.
  if (!font->AtSize(16)) {
    Core::Log::Error("Font '{}' could not be opened from {}: {}", font->_name, origin.empty() ? "memory" : origin,
                     TTF_GetError());
    return nullptr;
  }
  return font;
}

std::shared_ptr<Font> Font::FromFile(const std::string& path, std::string name, int faceIndex) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    Core::Log::Error("Font '{}' could not be read from {}", name, path);
    return nullptr;
  }
  // Read from the file as glyphs are needed: a CJK font is several megabytes.
  TextRenderer& text = TextRenderer::Current();
  // _bytes stays null here, which is how AtSize knows to open _path instead.
  auto font = std::shared_ptr<Font>(new Font());
  font->_name = std::move(name);
  font->_path = path;
  font->_face = faceIndex;
  font->_id = NextFontId();
  text.Track(font.get());
  if (!font->AtSize(16)) {
    Core::Log::Error("Font '{}' could not be opened from {}: {}", font->_name, path, TTF_GetError());
    return nullptr;
  }
  return font;
}

std::shared_ptr<Font> Font::Load(const std::string& address, AssetSource& source) {
  // An address the source contains is settled here: if its bytes are unreadable or not a font this
  // throws, and the built-in fonts are not tried.
  if (source.Contains(address)) {
    auto bytes = source.Read(address);
    if (!bytes) throw AssetError("Font '" + address + "' could not be read from " + source.Describe(address));
    auto font = FromBytes(std::move(*bytes), address, 0, source.Describe(address));
    if (!font) throw AssetError("Font '" + address + "' is not a font (" + source.Describe(address) + ")");
    return font;
  }
  for (const char* ext : {".ttc", ".ttf"}) {
    std::string path = FindBuiltInResource("fonts/" + address + ext);
    if (path.empty()) continue;
    auto font = FromFile(path, address);
    if (!font) throw AssetError("Font '" + address + "' is not a font (" + path + ")");
    return font;
  }
  throw AssetError("Font '" + address + "' not found");
}

// A font may outlive the application or its TextRenderer, hence the Try lookups. In that case the
// TextRenderer has closed the face already and CloseFaces finds nothing to close.
Font::~Font() {
  CloseFaces();
  if (auto* app = Application::TryCurrent())
    if (auto* text = app->TryService<TextRenderer>()) text->Untrack(this);
}

// Final for this font: _closed keeps AtSize from reopening the face. Pointers handed out by AtSize
// and MetricsAt are invalid afterwards.
void Font::CloseFaces() {
  if (_ttf) TTF_CloseFont(_ttf);
  _ttf = nullptr;
  _ttfSize = 0;
  _metrics.clear();
  _closed = true;
}

// Opens the face once and then only changes its size. Sizes are clamped to 1..1000, so a size of 0
// from a style still gives a usable face.
TTF_Font* Font::AtSize(int pixelSize) {
  pixelSize = std::clamp(pixelSize, 1, 1000);
  if (_ttf) {
    if (_ttfSize != pixelSize) {
      if (TTF_SetFontSize(_ttf, pixelSize) != 0) {
        // 0 lies outside the clamped range, so the next call cannot mistake the face for one
        // already set and sets the size again.
        _ttfSize = 0;
        return nullptr;
      }
      _ttfSize = pixelSize;
    }
    return _ttf;
  }
  // SDL_ttf not running does not set _closed, so the font can still be opened once the library is
  // up.
  if (_closed || !TTF_WasInit()) return nullptr;
  SDL_RWops* rw = _bytes ? SDL_RWFromConstMem(_bytes->data(), static_cast<int>(_bytes->size()))
                         : SDL_RWFromFile(_path.c_str(), "rb");
  // The 1 hands rw to SDL_ttf, which closes it with the face and also when opening fails.
  _ttf = rw ? TTF_OpenFontIndexRW(rw, 1, pixelSize, _face) : nullptr;
  _ttfSize = pixelSize;
  _closed = _ttf == nullptr;  // not tried again
  return _ttf;
}

// A hit leaves the face's size alone, so laying out text whose glyphs are cached does not touch
// the face. Map nodes do not move, so the returned pointer holds until CloseFaces.
const Font::Metrics* Font::MetricsAt(int pixelSize) {
  pixelSize = std::clamp(pixelSize, 1, 1000);
  if (auto it = _metrics.find(pixelSize); it != _metrics.end()) return &it->second;
  TTF_Font* face = AtSize(pixelSize);
  if (!face) return nullptr;
  return &_metrics.emplace(pixelSize, Metrics{TTF_FontHeight(face), TTF_FontLineSkip(face)}).first->second;
}

// ---- TextRenderer ----

namespace {
std::shared_ptr<Texture> NewPage(size_t index, int height) {
  auto page = Texture::CreateBlank(kPageWidth, height, "glyphs" + std::to_string(index));
  page->SetPixelsReleasable();  // glyphs go through WritePixels
  return page;
}
}  // namespace

TextRenderer::TextRenderer() {
  if (!TTF_WasInit() && TTF_Init() != 0) Core::Log::Error("SDL_ttf could not start: {}", TTF_GetError());
}

// Faces are closed before TTF_Quit because closing one needs the library. Fonts still held
// elsewhere live on, but AtSize then returns nullptr for them.
TextRenderer::~TextRenderer() {
  _default.reset();
  for (Font* f : _fonts) f->CloseFaces();
  _fonts.clear();
  _pages.clear();
  _shelves.clear();
  if (TTF_WasInit()) TTF_Quit();
}

TextRenderer& TextRenderer::Current() { return Application::Current().Service<TextRenderer>(); }

void TextRenderer::Track(Font* font) {
  if (std::find(_fonts.begin(), _fonts.end(), font) == _fonts.end()) _fonts.push_back(font);
}

void TextRenderer::Untrack(Font* font) { std::erase(_fonts, font); }

// _defaultTried makes the first result final, so a missing font is not searched for again on every
// call. With a current world the font comes through its assets; without one it is opened directly
// from the built-in files.
std::shared_ptr<Font> TextRenderer::DefaultFont() {
  if (_default || _defaultTried) return _default;
  _defaultTried = true;
  if (auto* world = World::TryCurrent()) {
    _default = world->GetAssets().TryLoad<Font>(kDefaultFontName);
  } else {
    // Appended step by step: g++ 12 warns falsely about the chained operator+ here.
    std::string relative = "fonts/";
    relative += kDefaultFontName;
    relative += ".ttc";
    std::string path = FindBuiltInResource(relative);
    if (!path.empty()) _default = Font::FromFile(path, kDefaultFontName);
    if (!_default) Core::Log::Error("Font '{}' not found", kDefaultFontName);
  }
  return _default;
}

// Shelf packing: glyphs go left to right on rows, and rows are stacked down a page. A blank pixel
// between neighbours keeps filtered sampling from picking up the next glyph. Returns false, with
// the outputs untouched, for a glyph over 1022 pixels in either direction.
bool TextRenderer::Pack(int w, int h, int& page, int& x, int& y) {
  if (w + 2 > kPageWidth || h + 2 > 1024) return false;
  Shelf* best = nullptr;
  // Takes the lowest shelf that fits without wasting much height: a glyph 20 high accepts shelves
  // of 20 to 26 (20 + 5 + 1).
  for (Shelf& s : _shelves)
    if (s.H >= h && s.H <= h + h / 4 + 1 && s.X + w + 1 <= kPageWidth && (!best || s.H < best->H)) best = &s;
  if (!best) {
    // No shelf fits, so a new one opens on the first page with enough rows left, or on a new page.
    // A glyph 300 high gets a page of 512.
    int at = -1;
    for (size_t i = 0; i < _pages.size() && at < 0; ++i)
      if (_pages[i].Used + h + 1 <= _pages[i].Height) at = static_cast<int>(i);
    if (at < 0) {
      int height = kPageHeight;
      while (height < h + 2) height *= 2;  // powers of two keep the texture coordinates exact
      _pages.push_back({NewPage(_pages.size(), height), height});
      at = static_cast<int>(_pages.size()) - 1;
    }
    _shelves.push_back({at, _pages[at].Used, h, 0});
    _pages[at].Used += h + 1;
    // Taken only after the push, which may move the vector's elements.
    best = &_shelves.back();
  }
  page = best->Page;
  // On an empty shelf a glyph 10 wide sits at x = 1 and moves X to 11; the next starts at 12,
  // leaving column 11 blank.
  x = best->X + 1;
  y = best->Y + 1;
  best->X += w + 1;
  return true;
}

// Returned pointers stay valid while the cache grows, since unordered_map does not move its
// elements; the layouts rely on this when they store them.
const TextRenderer::Glyph* TextRenderer::GetGlyph(Font& font, int size, char32_t ch) {
  // Character in the low 21 bits, which cover all of Unicode, size in the next 15, font id from
  // bit 36 up. Font 1, size 24, 'A' is (1 << 36) | (24 << 21) | 65.
  uint64_t key = (font.Id() << 36) | (static_cast<uint64_t>(size & 0x7FFF) << 21) | (ch & 0x1FFFFF);
  auto it = _glyphs.find(key);
  if (it != _glyphs.end()) return &it->second;
  Glyph g;
  TTF_Font* face = font.AtSize(size);
  // Failure is cached too: the empty glyph has no page and no advance, so the character is skipped
  // without another attempt.
  if (!face) return &_glyphs.emplace(key, g).first->second;
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  if (TTF_GlyphMetrics32(face, ch, &minx, &maxx, &miny, &maxy, &advance) == 0) g.Advance = advance;
  ++_rasterisations;
  // Rendered white so that the vertex colour alone decides the tint, and one cached glyph serves
  // all colours. A space needs only its advance.
  SDL_Surface* s = ch == ' ' ? nullptr : TTF_RenderGlyph32_Blended(face, ch, SDL_Color{255, 255, 255, 255});
  if (s && s->w > 0 && s->h > 0 && Pack(s->w, s->h, g.Page, g.X, g.Y)) {
    g.W = s->w;
    g.H = s->h;
    _pages[g.Page].Atlas->WritePixels(s, {g.X, g.Y, g.W, g.H});
    // SDL_ttf moves the origin right for a glyph that reaches left of it.
    g.OffsetX = std::min(0, minx);
  } else {
    // A glyph with no bitmap, or too large to pack, keeps its advance, so the text after it still
    // lands in the right place.
    g.Page = -1;
  }
  if (s) SDL_FreeSurface(s);
  return &_glyphs.emplace(key, g).first->second;
}

// Greedy line filling in one pass. The result has at least one line, even for empty text, and text
// ending in '\n' gets an empty last line.
void TextRenderer::BuildLayout(Font& font, std::string_view text, const TextStyle& style, float maxWidth, Layout& out) {
  out.Lines.clear();
  out.Lines.emplace_back();
  const Font::Metrics* metrics = font.MetricsAt(style.Size);
  if (!metrics) return;
  out.FontHeight = metrics->Height;
  out.LineHeight = static_cast<float>(metrics->LineSkip) * style.LineSpacing;
  const bool wrap = style.Wrap && maxWidth > 0;

  // A stack of open colour tags with the style's colour at the bottom.
  std::vector<Core::Color> colors{style.Color};
  float pen = 0;
  size_t breakAt = 0;  // glyph count of the current line after which it may break
  // Closes the current line and opens the next. Adding a line may move the others, so pointers to
  // a line must be fetched again afterwards.
  auto finishLine = [&] {
    Line& line = out.Lines.back();
    line.Width = 0;
    for (auto& p : line.Glyphs)
      if (p.G->Page >= 0 || p.G->Advance > 0) line.Width = std::max(line.Width, p.X + static_cast<float>(p.G->Advance));
    // Trailing spaces do not count for alignment.
    while (!line.Glyphs.empty() && line.Glyphs.back().G->Page < 0) {
      // With advances 10, 10 and 5 for "ab ", the width is first 25 and drops to the space's X,
      // 20.
      line.Width = line.Glyphs.back().X;
      line.Glyphs.pop_back();
    }
    out.Lines.emplace_back();
    pen = 0;
    breakAt = 0;
  };

  for (size_t i = 0; i < text.size();) {
    if (style.RichText && text[i] == '<') {
      Core::Color c;
      size_t length = 0;
      if (ParseColorTag(text, i, c, length)) {
        // Fading the whole label through style.Color thus fades its tagged parts as well.
        c.a *= style.Color.a;
        colors.push_back(c);
        i += length;
        continue;
      }
      if (text.substr(i, 8) == "</color>") {
        // A stray closing tag is swallowed, but the base colour stays, so colors.back() is valid
        // below.
        if (colors.size() > 1) colors.pop_back();
        i += 8;
        continue;
      }
    }
    char32_t ch = NextCodePoint(text, i);
    if (ch == '\n') {
      finishLine();
      continue;
    }
    // Dropped so that "\r\n" breaks the line once.
    if (ch == '\r') continue;
    const Glyph* g = GetGlyph(font, style.Size, ch);
    float advance = static_cast<float>(g->Advance);
    bool space = ch == ' ' || ch == '\t';
    bool cjk = IsCjk(ch);
    Line* line = &out.Lines.back();
    // A character wider than maxWidth is still placed when the line is empty; breaking there would
    // only add a blank line.
    if (wrap && pen + advance > maxWidth && !line->Glyphs.empty()) {
      // The space that overflows becomes the break itself and does not indent the next line.
      if (space) {
        finishLine();
        continue;
      }
      // Example with advances of 10 and maxWidth 45: in "ab cde" the d overflows at pen 40 with
      // breakAt 3. The c moves from X 30 to 0 on the new line, pen becomes 10, and d goes there.
      if (breakAt > 0 && breakAt < line->Glyphs.size()) {
        // Carry the unfinished word over to the next line.
        std::vector<Placed> carry(line->Glyphs.begin() + static_cast<long>(breakAt), line->Glyphs.end());
        line->Glyphs.resize(breakAt);
        finishLine();
        float shift = carry.front().X;
        for (auto& p : carry) p.X -= shift;
        pen = carry.back().X + static_cast<float>(carry.back().G->Advance);
        out.Lines.back().Glyphs = std::move(carry);
      } else {
        // Either the line ends exactly at a break, so nothing is carried, or it has no break at
        // all and the word is split here.
        finishLine();
      }
      line = &out.Lines.back();
    }
    // Allows a break before this character; the same line after the push allows one behind it.
    if (cjk) breakAt = line->Glyphs.size();
    line->Glyphs.push_back({g, pen, colors.back()});
    pen += advance;
    if (space || cjk) breakAt = line->Glyphs.size();
  }
  finishLine();
  out.Lines.pop_back();  // finishLine always opens one more
}

// The last line counts with the font's height, not the line spacing: three lines with LineHeight
// 30 and FontHeight 28 take 2 * 30 + 28 = 88.
Core::Vector2 TextRenderer::Measure(Font& font, std::string_view text, const TextStyle& style, float maxWidth) {
  BuildLayout(font, text, style, maxWidth, _scratch);
  const float w = WidestLine();
  float h = _scratch.Lines.empty() ? 0.0f
                                   : static_cast<float>(_scratch.Lines.size() - 1) * _scratch.LineHeight +
                                         static_cast<float>(_scratch.FontHeight);
  return {w, h};
}

float TextRenderer::WidestLine() const {
  float w = 0;
  for (const Line& line : _scratch.Lines) w = std::max(w, line.Width);
  return w;
}

// Works in _scratch on a miss and leaves it alone on a hit, so the caller must build the layout
// again at the returned size. Line spacing and colour are not in the key because they do not
// change widths.
int TextRenderer::FittedSize(Font& font, std::string_view text, const TextStyle& style, float width) {
  // Labels are drawn every frame: the size found for a line that overflows is kept.
  const std::string key = std::to_string(font.Id()) + ' ' + std::to_string(style.Size) + ' ' +
                          std::to_string(static_cast<int>(width)) + (style.RichText ? " r " : " p ") +
                          std::string(text);
  if (auto it = _fittedSizes.find(key); it != _fittedSizes.end()) return it->second;
  const int smallest = std::max(1, style.Size / 2);
  TextStyle fitted = style;
  BuildLayout(font, text, fitted, width, _scratch);
  for (float w = WidestLine(); w > width + 0.5f && fitted.Size > smallest; w = WidestLine()) {
    // Glyph widths do not scale exactly with the size, so step down until it fits.
    const int guess = static_cast<int>(std::floor(static_cast<float>(fitted.Size) * width / w));
    // Size 24 with a line of 150 in a width of 100 guesses 16 and measures again. Taking at least
    // one off each time ensures the loop ends; at the smallest size the text may still overflow.
    fitted.Size = std::max(smallest, std::min(fitted.Size - 1, guess));
    BuildLayout(font, text, fitted, width, _scratch);
  }
  // Keeps the cache bounded when label texts keep changing; sizes still in use are simply found
  // again.
  if (_fittedSizes.size() >= kMaxFittedSizes) _fittedSizes.clear();
  _fittedSizes.emplace(key, fitted.Size);
  return fitted.Size;
}

// Text is laid out at its own size first, and only an overflowing unwrapped line pays for the
// fitting.
void TextRenderer::Draw(RenderContext& context, Font& font, std::string_view text, Core::Rect rect,
                        const TextStyle& style) {
  BuildLayout(font, text, style, rect.width, _scratch);
  if (style.ShrinkToFit && !style.Wrap && rect.width > 0 && WidestLine() > rect.width + 0.5f) {
    TextStyle fitted = style;
    fitted.Size = FittedSize(font, text, style, rect.width);
    BuildLayout(font, text, fitted, rect.width, _scratch);
  }
  const Layout& layout = _scratch;
  if (layout.Lines.empty()) return;
  float total = static_cast<float>(layout.Lines.size() - 1) * layout.LineHeight + static_cast<float>(layout.FontHeight);
  // Negative when the text is taller than the rect: Middle then overflows equally at both ends,
  // Bottom at the top.
  float offset = style.AlignV == TextAlignV::Top      ? 0.0f
                 : style.AlignV == TextAlignV::Middle ? (rect.height - total) * 0.5f
                                                      : rect.height - total;
  // The rect has its origin at the bottom left and SDL counts down from the top, so YMax is the
  // edge to start from.
  float top = context.ToSdlY(rect.YMax()) + offset;
  SDL_Renderer* sdl = context.Device();
  const float invW = 1.0f / kPageWidth;
  for (size_t li = 0; li < layout.Lines.size(); ++li) {
    const Line& line = layout.Lines[li];
    float x0 = style.AlignH == TextAlignH::Left     ? rect.x
               : style.AlignH == TextAlignH::Center ? rect.x + (rect.width - line.Width) * 0.5f
                                                    : rect.XMax() - line.Width;
    // Advances are whole pixels, so rounding the line's origin puts each glyph texel on one screen
    // pixel and keeps the text sharp.
    float y = std::round(top + static_cast<float>(li) * layout.LineHeight);
    x0 = std::round(x0);
    for (const Placed& p : line.Glyphs) {
      const Glyph& g = *p.G;
      if (g.Page < 0) continue;
      const Page& page = _pages[g.Page];
      // Also uploads glyphs that this layout has just added to the page.
      SDL_Texture* atlas = page.Atlas->GpuTexture(sdl);
      if (!atlas) continue;
      SDL_Color c = RenderContext::ToSdl(p.Color);
      float x = x0 + p.X + static_cast<float>(g.OffsetX);
      const float invH = 1.0f / static_cast<float>(page.Height);
      // Texels to 0..1 coordinates: X = 1 and W = 10 on a page 1024 wide give u from 1/1024 to
      // 11/1024.
      float u0 = g.X * invW, u1 = (g.X + g.W) * invW, v0 = g.Y * invH, v1 = (g.Y + g.H) * invH;
      float w = static_cast<float>(g.W), h = static_cast<float>(g.H);
      SDL_Vertex v[4] = {
          {{x, y}, c, {u0, v0}}, {{x + w, y}, c, {u1, v0}}, {{x + w, y + h}, c, {u1, v1}}, {{x, y + h}, c, {u0, v1}}};
      context.SubmitQuad(atlas, v);
    }
  }
}

}  // namespace Engine

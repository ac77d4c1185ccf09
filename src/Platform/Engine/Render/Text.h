// Text: fonts (TTF/TTC through SDL_ttf) and a text helper with a glyph cache.
//
// A Font is an asset ("wqy-microhei"); it opens one SDL_ttf face and sets its pixel size
// as glyphs of that size are rasterised (a face per size costs about 0.5 MB of a CJK font). The built-in CJK font is found in the resources folder beside the program
// (resources/fonts/wqy-microhei.ttc, copied there by the build), else at the system path.
//
// TextRenderer (an application service) draws UTF-8 text into a rectangle: point size
// (pixels), colour, horizontal alignment left/centre/right, vertical top/middle/bottom,
// optional word wrap (at spaces, and between CJK characters), explicit '\n' breaks, and
// "<color=#RRGGBB>…</color>" (or #RRGGBBAA) tags that change the colour mid-text and may
// nest. Glyphs are rasterised once per (font, size, character) into white atlas pages
// and tinted when drawn, so redrawing unchanged labels every frame rasterises nothing.
#pragma once

#include "Platform/Core/Math.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace Engine {

class RenderContext;
class Texture;
class AssetSource;

enum class TextAlignH { Left, Center, Right };
enum class TextAlignV { Top, Middle, Bottom };

struct TextStyle {
  int Size = 24;  // pixels
  Core::Color Color = Core::Color::White();
  TextAlignH AlignH = TextAlignH::Left;
  TextAlignV AlignV = TextAlignV::Top;
  bool Wrap = false;
  bool RichText = true;  // "<color=…>" tags; off draws them as text
  float LineSpacing = 1.0f;
  // Unwrapped lines wider than the rect are drawn smaller to fit, down to half the size
  // (a translation is often longer than the wording the layout was made for).
  bool ShrinkToFit = false;
};

class Font {
 public:
  // Takes the file's bytes; nullptr (with an Error naming it) when they are not a font.
  // `origin` (the file the bytes came from) is named when the font cannot be opened.
  static std::shared_ptr<Font> FromBytes(std::string bytes, std::string name, int faceIndex = 0,
                                         const std::string& origin = "");
  static std::shared_ptr<Font> FromFile(const std::string& path, std::string name, int faceIndex = 0);
  // The loader registered for Font assets: the asset source first, then the built-in
  // fonts folder (resources/fonts/<address>.ttc or .ttf). Throws AssetError when missing.
  static std::shared_ptr<Font> Load(const std::string& address, AssetSource& source);

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const std::string& Name() const { return _name; }
  // The face set to `pixelSize`, opened on first use; nullptr when it cannot be. The face
  // is shared by all sizes: the pointer is good until the next AtSize.
  TTF_Font* AtSize(int pixelSize);
  struct Metrics {
    int Height = 0;
    int LineSkip = 0;
  };
  // Line metrics at `pixelSize`, kept once read; nullptr when the face cannot be opened.
  const Metrics* MetricsAt(int pixelSize);
  // Closes every face (text is not drawn afterwards); called when SDL_ttf shuts down.
  void CloseFaces();
  uint64_t Id() const { return _id; }

 private:
  Font() = default;
  std::string _name;
  std::shared_ptr<const std::string> _bytes;  // or, for a font file, its path
  std::string _path;
  int _face = 0;
  uint64_t _id = 0;
  bool _closed = false;
  TTF_Font* _ttf = nullptr;
  int _ttfSize = 0;  // the size _ttf is set to
  std::map<int, Metrics> _metrics;
};

// The built-in font of the game (CJK glyphs).
inline constexpr const char* kDefaultFontName = "wqy-microhei";
// "<program dir>/resources/<relative>" when it exists, else the system copy for known
// files, else "".
std::string FindBuiltInResource(const std::string& relative);

class TextRenderer {
 public:
  TextRenderer();
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  static TextRenderer& Current();

  // The built-in CJK font, loaded once; nullptr (Error logged once) when it is missing.
  std::shared_ptr<Font> DefaultFont();

  // Draws into `rect` (screen pixels, origin bottom left); glyphs beyond the rect are not
  // clipped (push a clip for that).
  void Draw(RenderContext& context, Font& font, std::string_view utf8, Core::Rect rect, const TextStyle& style);
  // Width and height the text takes; with Wrap, lines break at `maxWidth`.
  Core::Vector2 Measure(Font& font, std::string_view utf8, const TextStyle& style, float maxWidth = 0);

  // Glyphs held in the cache, and how many rasterisations happened so far.
  size_t CachedGlyphs() const { return _glyphs.size(); }
  uint64_t Rasterisations() const { return _rasterisations; }

  // Fonts register so that their faces are closed before SDL_ttf shuts down.
  void Track(Font* font);
  void Untrack(Font* font);

 private:
  struct Glyph {
    int Page = -1;  // -1: nothing to draw (space)
    int X = 0, Y = 0, W = 0, H = 0;
    int Advance = 0;
    int OffsetX = 0;
  };
  struct Placed {
    const Glyph* G;
    float X;
    Core::Color Color;
  };
  struct Line {
    std::vector<Placed> Glyphs;
    float Width = 0;
  };
  struct Layout {
    std::vector<Line> Lines;
    float LineHeight = 0;
    int FontHeight = 0;
  };
  struct Page {
    std::shared_ptr<Texture> Atlas;
    int Height = 0;
    int Used = 0;  // rows taken by shelves
  };
  // A row of glyphs of about one height; glyphs of other sizes go to shelves of their own.
  struct Shelf {
    int Page = 0;
    int Y = 0, H = 0;
    int X = 0;  // used width
  };

  const Glyph* GetGlyph(Font& font, int size, char32_t ch);
  bool Pack(int w, int h, int& page, int& x, int& y);
  void BuildLayout(Font& font, std::string_view utf8, const TextStyle& style, float maxWidth, Layout& out);
  // The size, at most style.Size and at least half of it, at which the widest line fits `width`.
  int FittedSize(Font& font, std::string_view utf8, const TextStyle& style, float width);
  float WidestLine() const;  // of _scratch

  std::unordered_map<uint64_t, Glyph> _glyphs;
  static constexpr size_t kMaxFittedSizes = 256;
  std::unordered_map<std::string, int> _fittedSizes;
  std::vector<Page> _pages;
  std::vector<Shelf> _shelves;
  std::vector<Font*> _fonts;
  std::shared_ptr<Font> _default;
  bool _defaultTried = false;
  uint64_t _rasterisations = 0;
  Layout _scratch;
};

}  // namespace Engine

// Graphics: what a canvas draws and what pointer hits land on.
//
// Each graphic fills a draw list in screen pixels (origin bottom left) from its
// rectangle's world corners; the UI pass hands the list to the renderer. Keeping the list
// plain data lets tests read what would be drawn without a renderer.
//   Image: a sprite (or plain colour) in simple or filled mode (horizontal / vertical,
//          from either end, by FillAmount).
//   Text:  a UTF-8 label with font, pixel size (in canvas units), alignment, colour and
//          "<color=#RRGGBB>…</color>" tags.
#pragma once

#include "Platform/Core/Math.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/Render/Sprite.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace UI {

// Texts go through this on their way to the screen, so a label keeps its source text (the
// Simplified Chinese of the layouts) and shows the current language's; the localisation
// module installs its string tables here. Unset, texts are shown as they are.
using TextTranslator = std::function<std::string(const std::string& source)>;
void SetTextTranslator(TextTranslator translator);
std::string TranslateText(const std::string& source);

class Canvas;
class RectTransform;

struct DrawQuad {
  std::shared_ptr<Engine::Texture> Texture;  // null: plain colour
  Core::Vector2 Corners[4];                  // lower-left, upper-left, upper-right, lower-right
  Core::Vector2 Uv[4];
  Core::Color Color;
};

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

struct DrawText {
  std::string Utf8;
  std::string Font;  // asset address; "" for the built-in font
  Core::Rect Rect;   // screen pixels
  int SizePixels = 24;
  Core::Color Color;
  TextAnchor Alignment = TextAnchor::UpperLeft;
  bool Wrap = false;
  bool RichText = true;
  bool ShrinkToFit = false;
};

struct DrawItem {
  enum class Kind { Quad, Text } Type;
  DrawQuad Quad;
  DrawText Text;
};

struct DrawList {
  std::vector<DrawItem> Items;
  void Clear() { Items.clear(); }
};

class Graphic : public Engine::Component {
 public:
  Core::Color Color() const { return _color; }
  void SetColor(Core::Color c) { _color = c; }
  // A multiplier set by buttons (pressed, disabled tints).
  Core::Color Tint() const { return _tint; }
  void SetTint(Core::Color c) { _tint = c; }
  bool RaycastTarget() const { return _raycastTarget; }
  void SetRaycastTarget(bool v) { _raycastTarget = v; }

  RectTransform* Rect() const;
  // The nearest canvas at or above this object.
  Canvas* GetCanvas() const;
  // Adds what this graphic draws, given its root canvas's mapping to the screen.
  virtual void Populate(DrawList& list, Canvas& root) = 0;

  void Deserialize(Engine::FieldReader& f) override;

 protected:
  // Screen corners of the rectangle (lower-left, upper-left, upper-right, lower-right).
  void ScreenCorners(Canvas& root, Core::Vector2 out[4]) const;
  Core::Color FinalColor() const { return _color * _tint; }

  Core::Color _color = Core::Color::White();
  Core::Color _tint = Core::Color::White();
  bool _raycastTarget = true;
};

class Image final : public Graphic {
 public:
  enum class ImageType { Simple, Filled };
  enum class FillMethod { Horizontal, Vertical };

  const std::shared_ptr<Engine::Sprite>& GetSprite() const { return _sprite; }
  void SetSprite(std::shared_ptr<Engine::Sprite> sprite) { _sprite = std::move(sprite); }
  ImageType Type = ImageType::Simple;
  FillMethod Method = FillMethod::Horizontal;
  // 0: fill from the left / bottom; 1: from the right / top.
  int FillOrigin = 0;
  float FillAmount() const { return _fillAmount; }
  void SetFillAmount(float v) { _fillAmount = Core::Mathf::Clamp01(v); }

  void Populate(DrawList& list, Canvas& root) override;
  void Deserialize(Engine::FieldReader& f) override;

 private:
  std::shared_ptr<Engine::Sprite> _sprite;
  float _fillAmount = 1.0f;
};

class Text final : public Graphic {
 public:
  const std::string& GetText() const { return _text; }
  void SetText(std::string text) { _text = std::move(text); }
  std::string Font;  // asset address; "" for the built-in CJK font
  int FontSize = 40;  // canvas units
  TextAnchor Alignment = TextAnchor::MiddleCenter;
  bool Wrap = false;
  bool RichText = true;
  // False for texts that are data, not wording (a player's name, a score). Wording that
  // does not fit its line is drawn smaller.
  bool Localized = true;
  // An outline drawn around the glyphs (canvas units; 0 for none), for numbers that must
  // read over any sky. JSON "outlineWidth", "outlineColor".
  float OutlineWidth = 0;
  Core::Color OutlineColor = Core::Color::Black();

  void Populate(DrawList& list, Canvas& root) override;
  void Deserialize(Engine::FieldReader& f) override;

 private:
  std::string _text;
};

}  // namespace UI

/*
 * Turns images and labels into draw items in screen pixels. Populate takes the rectangle's world
 * corners, maps them through the root canvas and appends items to the list, whose order is the
 * drawing order; a graphic with nothing visible appends none. Labels marked as localized pass
 * through one process-wide translator at that moment, so the stored text stays the source text.
 */
#include "Platform/UI/Graphic.h"

#include "Platform/Engine/FieldReader.h"
#include "Platform/Engine/SceneObject.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace UI {

RectTransform* Graphic::Rect() const { return dynamic_cast<RectTransform*>(&GetTransform()); }

Canvas* Graphic::GetCanvas() const { return GetSceneObject().GetComponentInParent<Canvas>(); }

void Graphic::ScreenCorners(Canvas& root, Core::Vector2 out[4]) const {
  RectTransform* r = Rect();
  if (!r) {
    // Without a rectangle the four corners fall on one point, the object's position.
    for (int i = 0; i < 4; ++i) out[i] = root.WorldToScreen(GetTransform().Position());
    return;
  }
  Core::Vector3 world[4];
  r->GetWorldCorners(world);
  for (int i = 0; i < 4; ++i) out[i] = root.WorldToScreen(world[i]);
}

void Graphic::Deserialize(Engine::FieldReader& f) {
  _color = f.Color("color", _color);
  _raycastTarget = f.Bool("raycastTarget", _raycastTarget);
}

void Image::Populate(DrawList& list, Canvas& root) {
  Core::Color color = FinalColor();
  if (color.a <= 0) return;
  DrawItem item{DrawItem::Kind::Quad, {}, {}};
  DrawQuad& q = item.Quad;
  ScreenCorners(root, q.Corners);
  q.Color = color;
  // Without a sprite the full range stays and the texture remains null, which means plain colour.
  Core::Vector2 uvMin{0, 0}, uvMax{1, 1};
  if (_sprite && _sprite->Tex) {
    q.Texture = _sprite->Tex;
    // At least 1, so that a texture of no size does not divide by zero. A region from x 64 to 128
    // in a texture 256 wide gives u from 0.25 to 0.5.
    float tw = static_cast<float>(std::max(1, _sprite->Tex->Width()));
    float th = static_cast<float>(std::max(1, _sprite->Tex->Height()));
    uvMin = {_sprite->Region.x / tw, _sprite->Region.y / th};
    uvMax = {_sprite->Region.XMax() / tw, _sprite->Region.YMax() / th};
  }
  if (Type == ImageType::Filled) {
    float t = _fillAmount;
    // An empty fill adds no item at all.
    if (t <= 0) return;
    // Shrink the quad and its texture coordinates together along the fill axis.
    auto lerp2 = [](Core::Vector2 a, Core::Vector2 b, float k) { return a + (b - a) * k; };
    Core::Vector2 c[4] = {q.Corners[0], q.Corners[1], q.Corners[2], q.Corners[3]};
    if (Method == FillMethod::Horizontal) {
      if (FillOrigin == 0) {
        // Moves the right edge towards the left one. With t 0.25, corners from x 100 to 300 end at
        // 150, and u from 0 to 1 ends at 0.25, so the picture is cut off rather than squeezed.
        q.Corners[2] = lerp2(c[1], c[2], t);
        q.Corners[3] = lerp2(c[0], c[3], t);
        uvMax.x = uvMin.x + (uvMax.x - uvMin.x) * t;
      } else {
        // Any origin other than 0 fills from the far end: here the left edge moves and the right
        // one stays.
        q.Corners[0] = lerp2(c[3], c[0], t);
        q.Corners[1] = lerp2(c[2], c[1], t);
        uvMin.x = uvMax.x - (uvMax.x - uvMin.x) * t;
      }
    } else {
      if (FillOrigin == 0) {
        q.Corners[1] = lerp2(c[0], c[1], t);
        q.Corners[2] = lerp2(c[3], c[2], t);
        uvMax.y = uvMin.y + (uvMax.y - uvMin.y) * t;
      } else {
        q.Corners[0] = lerp2(c[1], c[0], t);
        q.Corners[3] = lerp2(c[2], c[3], t);
        uvMin.y = uvMax.y - (uvMax.y - uvMin.y) * t;
      }
    }
  }
  // Same order as Corners, starting at the lower left; the two arrays must stay in step.
  q.Uv[0] = {uvMin.x, uvMin.y};
  q.Uv[1] = {uvMin.x, uvMax.y};
  q.Uv[2] = {uvMax.x, uvMax.y};
  q.Uv[3] = {uvMax.x, uvMin.y};
  list.Items.push_back(std::move(item));
}

void Image::Deserialize(Engine::FieldReader& f) {
  Graphic::Deserialize(f);
  // Guarded so that data without a sprite keeps the one already set.
  if (f.Has("sprite")) _sprite = f.Asset<Engine::Sprite>("sprite");
  // The result is cast straight to the enum, so the names must stay in the enum's order.
  Type = static_cast<ImageType>(f.Choice("imageType", {"Simple", "Filled"}, static_cast<int>(Type)));
  Method = static_cast<FillMethod>(f.Choice("fillMethod", {"Horizontal", "Vertical"}, static_cast<int>(Method)));
  FillOrigin = f.Int("fillOrigin", FillOrigin);
  // Goes through the setter to clamp loaded values to 0..1.
  SetFillAmount(f.Float("fillAmount", _fillAmount));
}

namespace {
// A local static is built on first use, so a translator can be installed at any point of start-up.
TextTranslator& Translator() {
  static TextTranslator translator;
  return translator;
}
}  // namespace

void SetTextTranslator(TextTranslator translator) { Translator() = std::move(translator); }

std::string TranslateText(const std::string& source) { return Translator() ? Translator()(source) : source; }

void Text::Populate(DrawList& list, Canvas& root) {
  Core::Color color = FinalColor();
  if (_text.empty() || color.a <= 0) return;
  Core::Vector2 c[4];
  ScreenCorners(root, c);
  // A DrawText holds an upright rectangle without rotation, so a turned label gets the box around
  // its four corners.
  float x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x}), x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
  float y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y}), y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
  DrawItem item{DrawItem::Kind::Text, {}, {}};
  DrawText& t = item.Text;
  t.Utf8 = Localized ? TranslateText(_text) : _text;
  t.Font = Font;
  t.Rect = {x0, y0, x1 - x0, y1 - y0};
  float scale = root.ScaleFactor() * GetTransform().LossyScale().y;
  // Rounds to the nearest pixel and never below 1: size 40 at scale 0.667 gives 26.68, drawn as
  // 27.
  t.SizePixels = std::max(1, static_cast<int>(FontSize * scale + 0.5f));
  t.Color = color;
  t.Alignment = Alignment;
  t.Wrap = Wrap;
  t.RichText = RichText;
  t.ShrinkToFit = Localized;
  if (OutlineWidth > 0) {
    // Eight shifted copies in the outline colour under the text.
    const float d = std::max(1.0f, OutlineWidth * root.ScaleFactor());
    // Copied after the item is complete, so the outline shares its text, font, size and wrapping.
    DrawItem ring = item;
    // Multiplied by the text's alpha so that the outline fades together with the label.
    ring.Text.Color = {OutlineColor.r, OutlineColor.g, OutlineColor.b, OutlineColor.a * color.a};
    ring.Text.RichText = false;
    for (int k = 0; k < 8; ++k) {
      // Steps of an eighth of a turn (π/4 radians), which spread the copies evenly on a circle of
      // radius d.
      const float a = static_cast<float>(k) * 0.785398f;
      DrawItem copy = ring;
      copy.Text.Rect.x += d * std::cos(a);
      copy.Text.Rect.y += d * std::sin(a);
      list.Items.push_back(std::move(copy));
    }
  }
  // Added last, so the text lies over its outline.
  list.Items.push_back(std::move(item));
}

void Text::Deserialize(Engine::FieldReader& f) {
  Graphic::Deserialize(f);
  _text = f.String("text", _text);
  Font = f.String("font", Font);
  FontSize = f.Int("fontSize", FontSize);
  // The names must follow the order of TextAnchor, since the index is cast to it.
  Alignment = static_cast<TextAnchor>(f.Choice("alignment",
                                               {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                                                "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"},
                                               static_cast<int>(Alignment)));
  Wrap = f.Bool("wrap", Wrap);
  OutlineWidth = f.Float("outlineWidth", OutlineWidth);
  OutlineColor = f.Color("outlineColor", OutlineColor);
  RichText = f.Bool("richText", RichText);
  Localized = f.Bool("localized", Localized);
}

}  // namespace UI

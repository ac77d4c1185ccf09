// HUD and window art, drawn at the 1080x1920 reference canvas scale (1 px = 1 UI unit).
// Text is drawn on top by the game, so buttons and panels carry no lettering.
#include "AssetGen/Art/Art.h"
#include "AssetGen/Art/Palette.h"

#include <cmath>

namespace AssetGen::Art {

namespace {
const Color kDarkUi = Hex(0x211834);

// Orange to gold with a glossy top; shared by the combo bar and the slider fill.
Canvas GlossBar(int w, int h) {
  Canvas c(w, h);
  float r = h * 0.5f;
  Shape bar = RoundRect(0, 0, static_cast<float>(w), static_cast<float>(h), r);
  c.Fill(bar, Linear(0, 0, static_cast<float>(w), 0, {{0, Palette::Orange}, {1, Palette::Gold}}));
  c.Fill(Intersect(bar, Rect(0, h * 0.62f, static_cast<float>(w), static_cast<float>(h))), Hex(0xD9572B), 1.0f, 0.28f);
  c.Fill(RoundRect(r * 0.6f, h * 0.14f, w - r * 0.6f, h * 0.42f, h * 0.14f), Palette::White, 1.0f, 0.38f);
  c.Stroke(Offset(bar, -1.5f), 3.0f, Hex(0xC9501F), 0.5f);
  return c;
}

// A dark translucent rounded track with an inner shadow along its top.
Canvas DarkTrack(int w, int h, float alpha) {
  Canvas c(w, h);
  Shape bar = RoundRect(0, 0, static_cast<float>(w), static_cast<float>(h), h * 0.5f);
  c.Fill(bar, WithAlpha(kDarkUi, alpha));
  // The track shifted down 4 px, cut out of the track: a thin shadow under the top rim.
  Shape lowered = RoundRect(0, 4, static_cast<float>(w), static_cast<float>(h) + 4, h * 0.5f);
  c.Fill(Intersect(bar, Subtract(Rect(0, 0, static_cast<float>(w), h * 0.5f), lowered)), Palette::Outline, 1.0f, 0.5f);
  c.Stroke(Offset(bar, -1.5f), 3.0f, Palette::White, 0.14f);
  return c;
}

// Light, raised face with a warm lip, a dark outline and a soft drop shadow.
void RaisedButton(Canvas& c, const Shape& body, const Shape& face, const Shape& shadow, float highlightY0,
                  float highlightY1, float inset) {
  c.Fill(shadow, WithAlpha(Palette::Outline, 0.45f), 18.0f);
  c.FillOutlined(body, Hex(0xE9A978), Palette::Outline, 5.0f);
  Bounds b = face.Box;
  c.Fill(face, Linear(0, b.MinY, 0, b.MaxY, {{0, Hex(0xFFFDF6)}, {1, Hex(0xFCE4C4)}}));
  c.Fill(Intersect(Offset(face, -inset), Rect(b.MinX, highlightY0, b.MaxX, highlightY1)), Palette::White, 1.0f, 0.8f);
}
}  // namespace

Canvas UiHeartFull() {
  Canvas c(96, 96);
  c.Fill(Translate(Heart(48, 50, 84), 0, 4), WithAlpha(Palette::Outline, 0.35f), 6.0f);
  Shape heart = Heart(48, 49, 84);
  c.FillOutlined(heart, Linear(0, 14, 0, 90, {{0, Hex(0xFF6B7A)}, {0.55f, Palette::Red}, {1, Palette::RedDeep}}), Palette::Outline, 5.0f);
  // Darker lower-right half for a little volume, then the shine on the left lobe.
  Shape inner = Offset(heart, -5);
  c.Fill(Subtract(inner, Translate(inner, -5, -6)), Palette::RedDeep, 3.0f, 0.45f);
  c.Fill(Rotate(Ellipse(29, 33, 9, 5.5f), 29, 33, -0.7f), Palette::White, 1.0f, 0.85f);
  c.Fill(Circle(40, 26, 3), Palette::White, 1.0f, 0.85f);
  return c;
}

Canvas UiHeartFrame() {
  Canvas c(360, 120);
  Shape pill = RoundRect(0, 0, 360, 120, 60);
  c.Fill(pill, WithAlpha(kDarkUi, 0.62f));
  c.Stroke(Offset(pill, -3), 3.0f, Palette::White, 0.18f);
  // Three empty slots where the hearts sit, so a lost life still shows its place.
  for (float x : {64.0f, 180.0f, 296.0f}) {
    Shape slot = Heart(x, 59, 78);
    c.Fill(slot, WithAlpha(Hex(0x0E0A1A), 0.7f));
    c.Stroke(slot, 4.0f, Palette::White, 0.35f);
  }
  return c;
}

Canvas UiComboBarBg() { return DarkTrack(600, 48, 0.72f); }
Canvas UiComboBarFill() { return GlossBar(600, 48); }

Canvas UiButton() {
  Canvas c(480, 140);
  RaisedButton(c, RoundRect(10, 6, 470, 126, 54), RoundRect(15, 11, 465, 112, 49), RoundRect(18, 24, 462, 134, 50), 18, 26,
               10);
  return c;
}

Canvas UiButtonRound() {
  Canvas c(140, 140);
  RaisedButton(c, Circle(70, 66, 60), Circle(70, 61, 55), Circle(70, 78, 56), 14, 22, 14);
  return c;
}

Canvas UiIconPause() {
  Canvas c(64, 64);
  c.Fill(RoundRect(15, 11, 27, 53, 5), Palette::White);
  c.Fill(RoundRect(37, 11, 49, 53, 5), Palette::White);
  return c;
}

Canvas UiPanel() {
  // 9-slice friendly: the same outline, corner radius and margins on every side; the
  // header band lives entirely inside the top slice (see the README for the insets).
  const float w = 900, h = 1100, border = 8, radius = 56, header = 150;
  Canvas c(static_cast<int>(w), static_cast<int>(h));
  Shape panel = RoundRect(0, 0, w, h, radius);
  Shape inner = Offset(panel, -border);
  c.Fill(inner, Linear(0, 0, 0, h, {{0, Hex(0xFFF7EA)}, {1, Hex(0xFBEBD6)}}));
  Shape band = Intersect(inner, Rect(0, 0, w, header));
  c.Fill(band, Linear(0, 0, 0, header, {{0, Hex(0xFF9E6E)}, {1, Palette::Coral}}));
  c.Fill(Intersect(band, Rect(0, border, w, border + 14)), Palette::White, 1.0f, 0.25f);
  c.Fill(Rect(border, header, w - border, header + 6), Palette::Outline, 1.0f, 0.9f);
  c.Fill(Rect(border, header + 6, w - border, header + 16), Linear(0, header + 6, 0, header + 16,
                                                               {{0, WithAlpha(Palette::Outline, 0.18f)}, {1, WithAlpha(Palette::Outline, 0)}}));
  c.Fill(Subtract(panel, inner), Palette::Outline);
  return c;
}

Canvas UiSliderBg() { return DarkTrack(700, 40, 0.6f); }
Canvas UiSliderFill() { return GlossBar(700, 40); }

Canvas UiSliderHandle() {
  Canvas c(72, 72);
  c.Fill(Circle(36, 40, 29), WithAlpha(Palette::Outline, 0.45f), 10.0f);
  c.FillOutlined(Circle(36, 35, 30), Linear(0, 5, 0, 65, {{0, Palette::White}, {1, Hex(0xF6E2C6)}}), Palette::Outline, 4.0f);
  c.FillOutlined(Circle(36, 35, 12), Linear(0, 23, 0, 47, {{0, Palette::Gold}, {1, Palette::Orange}}), Hex(0xC9501F), 2.5f);
  c.Fill(Ellipse(32, 31, 4, 2.5f), Palette::White, 1.0f, 0.7f);
  return c;
}

Canvas UiWhite() {
  Canvas c(4, 4);
  c.Fill(Rect(0, 0, 4, 4), Palette::White);
  return c;
}

Canvas UiAvatarPlaceholder() {
  Canvas c(160, 160);
  Shape disc = Circle(80, 80, 78);
  c.Fill(disc, Palette::Outline);
  Shape inner = Circle(80, 80, 73);
  c.Fill(inner, Linear(0, 0, 0, 160, {{0, Hex(0xD4DDF2)}, {1, Hex(0xA6B4DB)}}));
  Shape person = Union(Circle(80, 64, 25), Ellipse(80, 138, 50, 40));
  c.Fill(Intersect(person, inner), Hex(0x7483B4));
  c.Fill(Intersect(Circle(72, 56, 8), inner), Palette::White, 1.0f, 0.25f);
  return c;
}

Canvas TipsHand() {
  Canvas c(200, 200);
  const float deg = 3.14159265f / 180.0f;
  // Tap ripples around the fingertip.
  for (auto [r, a] : {std::pair{26.0f, 1.0f}, std::pair{40.0f, 0.6f}}) {
    c.Fill(Arc(90, 44, r, 9.0f, -150 * deg, -30 * deg), Palette::Outline, 1.0f, a);
    c.Fill(Arc(90, 44, r, 4.0f, -150 * deg, -30 * deg), Palette::White, 1.0f, a);
  }
  Shape finger = Capsule(90, 52, 90, 118, 14);
  Shape palm = RoundRect(72, 98, 150, 172, 30);
  Shape knuckles = Union({Capsule(104, 110, 140, 110, 12), Capsule(104, 132, 143, 132, 12), Capsule(104, 153, 138, 153, 11)});
  Shape thumb = Capsule(84, 146, 62, 120, 12);
  Shape cuff = RoundRect(86, 166, 148, 194, 9);
  Shape hand = Union({finger, palm, knuckles, thumb});
  c.Fill(Translate(Union(hand, cuff), 4, 6), WithAlpha(Palette::Outline, 0.3f), 8.0f);
  c.FillOutlined(cuff, Linear(0, 166, 0, 194, {{0, Hex(0xFF9E6E)}, {1, Palette::Coral}}), Palette::Outline, 6.0f);
  c.FillOutlined(hand, Palette::White, Palette::Outline, 6.0f);
  Shape inside = Offset(hand, -6);
  c.Fill(Subtract(inside, Translate(inside, -9, -7)), Hex(0xE2D8F2), 4.0f, 0.9f);
  // Creases between the folded fingers and along the thumb.
  c.Fill(Capsule(108, 121, 136, 121, 2.0f), Palette::Outline);
  c.Fill(Capsule(108, 143, 138, 143, 2.0f), Palette::Outline);
  c.Fill(Capsule(80, 130, 92, 140, 2.0f), Palette::Outline);
  c.Fill(RoundRect(84, 56, 96, 66, 4), Hex(0xF1EAF8));
  return c;
}

}  // namespace AssetGen::Art

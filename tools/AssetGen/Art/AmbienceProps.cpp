// Props in the house style: flat shapes, soft gradients, the plum outline.
#include "AssetGen/Art/AmbienceProps.h"

#include "AssetGen/Art/Art.h"
#include "AssetGen/Art/Palette.h"
#include "AssetGen/Noise.h"

#include <cmath>
#include <string>

namespace AssetGen::Art {

namespace {
constexpr float kPi = 3.14159265f;
const Color kGlassLight = Hex(0xDDF0FF);
const Color kGlassDeep = Hex(0x9CC8F0);
}  // namespace

// 320×80: a small propeller plane facing right (+x) on the right, a tow line, and a
// scalloped banner with hearts trailing on the left.
Canvas PropPlaneBanner() {
  Canvas c(320, 80);
  const Color outline = Palette::Outline;
  // Banner: a wavy cloth strip.
  std::vector<Vec2> top, cloth;
  for (int x = 8; x <= 176; x += 4) top.push_back({static_cast<float>(x), 22 + 3 * std::sin(x * 0.06f)});
  cloth = top;
  for (int x = 176; x >= 8; x -= 4) cloth.push_back({static_cast<float>(x), 58 + 3 * std::sin(x * 0.06f + 0.4f)});
  Shape banner = Polygon(cloth);
  c.FillOutlined(banner, Linear(0, 20, 0, 62, {{0, Palette::Cream}, {1, Hex(0xF3DCC4)}}), outline, 2.5f);
  // Coral edges and three hearts in place of lettering.
  c.Fill(Intersect(banner, Rect(0, 0, 320, 28)), Palette::Coral, 1.0f, 0.85f);
  c.Fill(Intersect(banner, Rect(0, 53, 320, 80)), Palette::Coral, 1.0f, 0.85f);
  for (int i = 0; i < 3; ++i) {
    float hx = 40 + i * 52.0f, hy = 41 + 3 * std::sin(hx * 0.06f + 0.2f);
    c.Fill(Heart(hx, hy, 18), Palette::Red);
    c.Fill(Circle(hx - 4, hy - 4, 2.2f), Palette::White, 1.0f, 0.6f);
  }
  // Tow line from the banner's front edge to the tail.
  c.Fill(Capsule(178, 40, 222, 40, 1.2f), outline);
  // Fuselage, tail fin, wing, cockpit, propeller.
  Shape body = Union(Ellipse(262, 42, 42, 12), Polygon({{214, 38}, {226, 16}, {238, 18}, {240, 40}}));
  c.FillOutlined(body, Linear(0, 28, 0, 56, {{0, Shade(Palette::Gold, 0.2f)}, {0.6f, Palette::Gold}, {1, Palette::Orange}}),
                 outline, 2.5f);
  c.FillOutlined(RoundRect(246, 44, 284, 52, 4), Palette::Orange, outline, 2.0f);
  c.FillOutlined(Intersect(Ellipse(272, 34, 14, 10), Rect(250, 20, 300, 38)),
                 Linear(0, 24, 0, 38, {{0, kGlassLight}, {1, kGlassDeep}}), outline, 2.0f);
  c.Fill(Capsule(230, 40, 280, 40, 1.0f), Palette::White, 1.0f, 0.4f);
  c.FillOutlined(Circle(304, 42, 4), Palette::SteelDark, outline, 1.5f);
  // The spinning propeller reads as a pale blurred disc.
  c.Fill(Ellipse(309, 42, 3, 20), Palette::Steel, 3.0f, 0.6f);
  return c;
}

// 48×32: a gull in flight, an "m" of two curved wings over a small body, facing left.
Canvas PropBird() {
  Canvas c(48, 32);
  const Color outline = Palette::Outline;
  Shape wings = Union(Arc(15, 22, 10, 4.5f, kPi * 1.05f, kPi * 1.95f), Arc(33, 22, 10, 4.5f, kPi * 1.05f, kPi * 1.95f));
  c.Fill(Offset(wings, 1.5f), outline);
  c.Fill(wings, Linear(0, 10, 0, 24, {{0, Palette::White}, {1, Hex(0xC9BCDC)}}));
  c.FillOutlined(Ellipse(24, 22, 6, 3.5f), Palette::White, outline, 1.5f);
  c.Fill(Polygon({{15, 21.5f}, {18.5f, 20.5f}, {18.5f, 23}}), Palette::Orange);
  return c;
}

// 96×128: a striped hot-air balloon with a basket.
Canvas PropBalloon() {
  Canvas c(96, 128);
  const Color outline = Palette::Outline;
  Shape envelope = Union(Circle(48, 44, 38), Polygon({{16, 60}, {80, 60}, {60, 94}, {36, 94}}));
  c.FillOutlined(envelope, Palette::Coral, outline, 3.0f);
  // Vertical gores: alternating gold stripes clipped to the envelope.
  for (int i = -2; i <= 2; i += 2) {
    float x = 48 + i * 12.0f;
    c.Fill(Intersect(Offset(envelope, -3), Ellipse(x, 52, 6, 60)), Palette::Gold);
  }
  c.Fill(Intersect(Offset(envelope, -3), Ellipse(32, 30, 14, 20)), Palette::White, 8.0f, 0.3f);
  c.Fill(Intersect(Offset(envelope, -3), Rect(0, 78, 96, 96)), Shade(Palette::Coral, -0.3f), 4.0f, 0.45f);
  // Ropes and basket.
  c.Fill(Capsule(38, 94, 40, 108, 1.0f), outline);
  c.Fill(Capsule(58, 94, 56, 108, 1.0f), outline);
  c.FillOutlined(RoundRect(36, 106, 60, 124, 3), Linear(0, 106, 0, 124, {{0, Hex(0xC98B5A)}, {1, Hex(0x8E5B3A)}}),
                 outline, 2.5f);
  c.Fill(Rect(38, 112, 58, 113.5f), outline, 1.0f, 0.5f);
  return c;
}

// 96×160: a small windmill tower; the rotor's hub sits at (48, 36).
Canvas PropWindmill() {
  Canvas c(96, 160);
  const Color outline = Palette::Outline;
  Shape tower = Polygon({{30, 40}, {66, 40}, {80, 158}, {16, 158}});
  c.FillOutlined(tower, Linear(16, 0, 80, 0, {{0, Palette::Cream}, {0.7f, Hex(0xF3DCC4)}, {1, Hex(0xD9B99C)}}), outline,
                 3.0f);
  c.FillOutlined(Polygon({{22, 44}, {48, 14}, {74, 44}}), Palette::Coral, outline, 3.0f);
  c.FillOutlined(RoundRect(40, 124, 56, 158, 7), Palette::SoilDeep, outline, 2.0f);
  c.FillOutlined(RoundRect(42, 72, 54, 90, 5), Palette::WindowLit, outline, 2.0f);
  c.Fill(Rect(47.2f, 72, 48.8f, 90), outline, 1.0f, 0.6f);
  return c;
}

// 128×128: four sail blades around a hub at the centre (turned by BhvRot).
Canvas PropWindmillRotor() {
  Canvas c(128, 128);
  const Color outline = Palette::Outline;
  for (int i = 0; i < 4; ++i) {
    float a = i * kPi * 0.5f + kPi * 0.25f;
    Shape sail = Rotate(Union(RoundRect(60, 6, 68, 60, 3), RoundRect(66, 10, 86, 56, 3)), 64, 64, a);
    c.FillOutlined(sail, Palette::Cream, outline, 2.5f);
    Shape lattice = Rotate(Union(Rect(68, 22, 86, 23.5f), Rect(68, 38, 86, 39.5f)), 64, 64, a);
    c.Fill(lattice, outline, 1.0f, 0.6f);
  }
  c.FillOutlined(Circle(64, 64, 9), Palette::SteelDark, outline, 2.5f);
  c.Fill(Circle(62, 62, 3), Palette::White, 1.0f, 0.5f);
  return c;
}

// 32×32: an autumn leaf with a vein (tumbled by BhvRandomRot).
Canvas PropLeaf() {
  Canvas c(32, 32);
  const Color outline = Palette::Outline;
  Shape leaf = Rotate(Union(Ellipse(16, 16, 12, 7), Polygon({{2, 16}, {8, 13}, {8, 19}})), 16, 16, -0.6f);
  c.FillOutlined(leaf, Linear(0, 6, 0, 26, {{0, Palette::Gold}, {1, Palette::Orange}}), outline, 1.8f);
  c.Fill(Rotate(Capsule(6, 16, 26, 16, 0.7f), 16, 16, -0.6f), Shade(Palette::Orange, -0.35f), 1.0f, 0.8f);
  return c;
}

// 512×64: a faint band of haze for the depth scroller; soft on every side so copies at
// different depths never show an edge.
Canvas PropMist() {
  Canvas c(512, 64);
  Rng rng(0x4D15);
  c.Fill(Ellipse(256, 32, 236, 22), Hex(0xE9DDF2), 18.0f, 0.3f);
  for (int i = 0; i < 28; ++i) {
    float x = rng.Range(40.0f, 472.0f), y = rng.Range(26.0f, 38.0f);
    float rx = rng.Range(30.0f, 70.0f), ry = rng.Range(8.0f, 14.0f);
    c.Fill(Ellipse(x, y, rx, ry), Hex(0xE9DDF2), 14.0f, 0.22f);
  }
  return c;
}

Canvas CarSmall(int variant) {
  Canvas c(48, 24);
  c.Draw(Car(variant), 0, 0, 48, 24);
  return c;
}

Canvas CloudSmall(int variant) {
  // Lavender and a little see-through, so they sit in the night sky of the menu and the
  // dusk of the tower alike without a tint at run time.
  Canvas c(160, 80);
  c.Draw(Cloud(variant), 0, 0, 160, 80, 0.82f);
  c.Tint(Rect(0, 0, 160, 80), Hex(0xCFC6EE));
  return c;
}

void AppendAmbienceProps(std::vector<TextureAsset>& t) {
  using A = AlphaUse;
  t.push_back({"prop_plane_banner", "Ambience", 320, 80, A::Cutout, false, PropPlaneBanner});
  t.push_back({"prop_bird", "Ambience", 48, 32, A::Cutout, false, PropBird});
  t.push_back({"prop_balloon", "Ambience", 96, 128, A::Cutout, false, PropBalloon});
  t.push_back({"prop_windmill", "Ambience", 96, 160, A::Cutout, false, PropWindmill});
  t.push_back({"prop_windmill_rotor", "Ambience", 128, 128, A::Cutout, false, PropWindmillRotor});
  t.push_back({"prop_leaf", "Ambience", 32, 32, A::Cutout, false, PropLeaf});
  t.push_back({"prop_mist", "Ambience", 512, 64, A::Translucent, false, PropMist});
  for (int i = 1; i <= 5; ++i)
    t.push_back({"car_small_" + std::to_string(i), "Ambience", 48, 24, A::Cutout, false, [i] { return CarSmall(i); }});
  for (int i = 1; i <= 3; ++i)
    t.push_back(
        {"cloud_small_" + std::to_string(i), "Ambience", 160, 80, A::Cutout, false, [i] { return CloudSmall(i); }});
}

}  // namespace AssetGen::Art

// The crane, storey variants, landing effects and menu icons. Outlines stay at least 4 px
// in the storey art so they hold up when a storey is shown a quarter of the screen wide.
#include "AssetGen/Art/GameFeel.h"

#include "AssetGen/Art/Palette.h"

#include <cmath>
#include <string>

namespace AssetGen::Art {

namespace {
constexpr float kPi = 3.14159265f;
const Color kGold = Palette::Gold;
const Color kGoldDeep = Hex(0xD9982B);
const Color kGoldLight = Hex(0xFFF0A8);

Paint SteelAcross(float y0, float y1) {
  return Linear(0, y0, 0, y1, {{0, Shade(Palette::Steel, 0.45f)}, {0.45f, Palette::Steel}, {1, Palette::SteelDark}});
}

// A five-point star centred on (cx, cy).
Shape Star(float cx, float cy, float r, float inner) {
  std::vector<Vec2> pts;
  for (int i = 0; i < 10; ++i) {
    float a = -kPi / 2 + static_cast<float>(i) * kPi / 5;
    float rr = i % 2 == 0 ? r : r * inner;
    pts.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
  }
  return Polygon(pts);
}
}  // namespace

Canvas SteelCable() {
  // 256 x 16: dark outline rows at both edges, twisted strands between them that repeat
  // every 16 px, so the left and right columns meet. Long tiles keep a cable to a dozen quads.
  const int w = 256, h = 16;
  Canvas c(w, h);
  c.Fill(Rect(0, 0, w, h), Palette::Outline);
  c.Fill(Rect(0, 3, w, h - 3), SteelAcross(3, h - 3));
  for (float x = -16; x < w + 16; x += 16) {
    Shape strand = Polygon({{x, 3}, {x + 6, 3}, {x + 14, h - 3}, {x + 8, h - 3}});
    c.Fill(Intersect(strand, Rect(0, 3, w, h - 3)), Palette::SteelDark, 1.0f, 0.55f);
    c.Fill(Intersect(Polygon({{x + 1, 3}, {x + 3, 3}, {x + 9, h - 3}, {x + 7, h - 3}}), Rect(0, 3, w, 8)), Palette::White,
           1.0f, 0.45f);
  }
  return c;
}

Canvas CraneSlings() {
  // 160 x 56 (0.8 x 0.28 units at 200 ppu), pivot at the bottom centre: the storey's top
  // edge. Two steel ropes from the hook's eye down to the corners, with clamps.
  const int w = 160, h = 56;
  Canvas c(w, h);
  const float eyeX = 80, eyeY = 6;
  for (float side : {-1.0f, 1.0f}) {
    float cx = eyeX + side * 74, cy = h - 5;
    c.Fill(Capsule(eyeX, eyeY, cx, cy, 4.0f), Palette::Outline);
    c.Fill(Capsule(eyeX, eyeY, cx, cy, 2.0f), Palette::Steel);
    c.FillOutlined(RoundRect(cx - 6, cy - 6, cx + 6, cy + 5, 2), Palette::SteelDark, Palette::Outline, 2.5f);
  }
  c.FillOutlined(Circle(eyeX, eyeY + 1, 5.5f), Palette::Steel, Palette::Outline, 2.5f);
  return c;
}

Canvas CraneJib() {
  // 1024 x 96 (10.24 x 0.96 units at 100 ppu): a yellow lattice girder across the top of
  // the view (the trolley is a sprite of its own that follows the cable).
  const int w = 1024, h = 96;
  Canvas c(w, h);
  const float top = 18, bottom = 66;
  const Color yellow = Hex(0xFFC53D), yellowDeep = Hex(0xE0962A);
  c.Fill(Rect(0, top - 6, w, top + 6), Palette::Outline);
  c.Fill(Rect(0, bottom - 6, w, bottom + 6), Palette::Outline);
  for (float x = 0; x < w; x += 48) {
    c.Fill(Capsule(x, top, x + 24, bottom, 4.5f), Palette::Outline);
    c.Fill(Capsule(x + 24, bottom, x + 48, top, 4.5f), Palette::Outline);
  }
  for (float x = 0; x < w; x += 48) {
    c.Fill(Capsule(x, top, x + 24, bottom, 2.0f), yellowDeep);
    c.Fill(Capsule(x + 24, bottom, x + 48, top, 2.0f), yellowDeep);
  }
  c.Fill(Rect(0, top - 3, w, top + 3), yellow);
  c.Fill(Rect(0, bottom - 3, w, bottom + 3), yellow);
  c.Fill(Rect(0, top - 3, w, top - 1), kGoldLight, 1.0f, 0.7f);
  return c;
}

Canvas CraneTrolley() {
  // 64 x 48 (0.32 x 0.24 units at 200 ppu): rides under the jib where the cable leaves it.
  Canvas c(64, 48);
  Shape body = RoundRect(8, 4, 56, 34, 6);
  c.FillOutlined(body, Linear(0, 4, 0, 34, {{0, Hex(0xFFD45C)}, {1, Hex(0xF2A23A)}}), Palette::Outline, 4.0f);
  c.FillOutlined(Circle(32, 34, 10), Palette::Steel, Palette::Outline, 3.5f);
  c.Fill(Circle(32, 34, 3), Palette::Outline);
  for (float x : {16.0f, 48.0f}) c.FillOutlined(Circle(x, 8, 5), Palette::SteelDark, Palette::Outline, 2.5f);
  return c;
}

RoomLook WallLook(int variant) {
  RoomLook l = DuskLook();
  switch (variant % 4) {
    case 1:  // sky blue with navy slabs
      l.Wall = Hex(0xBFDDF2);
      l.WallShade = Hex(0x9DC3E2);
      l.Slab = Hex(0x5D7FB8);
      l.SlabLight = Hex(0x86A6DA);
      l.SlabShade = Hex(0x46639A);
      l.Curtain = Hex(0xF6C65B);
      l.CurtainDeep = Hex(0xDE9E3A);
      break;
    case 2:  // mint with teal slabs
      l.Wall = Hex(0xC8EBCB);
      l.WallShade = Hex(0xA5D6AE);
      l.Slab = Hex(0x4E9E8E);
      l.SlabLight = Hex(0x74C2B0);
      l.SlabShade = Hex(0x3B7E72);
      l.Curtain = Hex(0xF08E7E);
      l.CurtainDeep = Hex(0xD06A60);
      break;
    case 3:  // rose with plum slabs
      l.Wall = Hex(0xF6C7CF);
      l.WallShade = Hex(0xE8A9B6);
      l.Slab = Hex(0x8F5A8E);
      l.SlabLight = Hex(0xB37DB0);
      l.SlabShade = Hex(0x704372);
      l.Curtain = Hex(0x7FB6E0);
      l.CurtainDeep = Hex(0x5A91BE);
      break;
    default:
      break;
  }
  return l;
}

Canvas RoomGold() {
  // The cream storey with gold slab bands and gold side pilasters with studs.
  Canvas c = RoomBody(WallLook(0));
  for (float y : {0.0f, 160.0f}) {
    Shape band = Intersect(Rect(0, y - 9, 160, y + 9), Rect(0, 0, 160, 160));
    c.Fill(band, Palette::Outline);
    c.Fill(Intersect(Rect(0, y - 5, 160, y + 5), Rect(0, 0, 160, 160)),
           Linear(0, y - 5, 0, y + 5, {{0, kGoldLight}, {0.5f, kGold}, {1, kGoldDeep}}));
  }
  for (float x : {0.0f, 148.0f}) {
    c.Fill(Rect(x, 0, x + 12, 160), Palette::Outline);
    c.Fill(Rect(x + 4, 0, x + 8 + (x > 0 ? 4 : 0), 160), Linear(x, 0, x + 12, 0, {{0, kGoldLight}, {1, kGoldDeep}}));
    for (float y = 30; y < 140; y += 40) c.FillOutlined(Circle(x + 6, y, 4.5f), kGoldLight, Palette::Outline, 2.0f);
  }
  // A small star over the windows: the landing was perfect.
  c.FillOutlined(Star(80, 22, 11, 0.45f), kGold, Palette::Outline, 3.0f);
  return c;
}

Canvas RoomMilestone() {
  // Every tenth storey: a deep red wall with a white cornice band and a round plaque.
  RoomLook l = DuskLook();
  l.Wall = Hex(0xE8795F);
  l.WallShade = Hex(0xCF604C);
  l.Slab = Hex(0xFFF1DE);
  l.SlabLight = Palette::White;
  l.SlabShade = Hex(0xE2CDB4);
  l.Curtain = Hex(0xFFE39A);
  l.CurtainDeep = Hex(0xE8B95C);
  Canvas c = RoomBody(l);
  c.Fill(Rect(0, 118, 160, 134), l.Outline);
  c.Fill(Rect(4, 122, 156, 130), Hex(0xFFF1DE));
  for (float x = 10; x < 156; x += 16) c.Fill(Rect(x, 122, x + 6, 130), Hex(0xE2CDB4));
  c.FillOutlined(Circle(80, 126, 15), Linear(0, 111, 0, 141, {{0, kGoldLight}, {1, kGoldDeep}}), l.Outline, 4.0f);
  c.FillOutlined(Star(80, 126, 9, 0.45f), Palette::White, l.Outline, 2.0f);
  return c;
}

Canvas ParticleRing() {
  Canvas c(128, 128);
  c.Fill(Arc(64, 64, 52, 10, 0, 2 * kPi), Palette::White, 3.0f);
  c.Fill(Arc(64, 64, 52, 22, 0, 2 * kPi), Palette::White, 10.0f, 0.35f);
  return c;
}

Canvas UiIconTrophy() {
  Canvas c(96, 96);
  Shape cup = Union({Clip(Circle(48, 30, 26), 0, -1, -30), Rect(22, 14, 74, 30)});
  Shape handles = Union(Arc(22, 32, 11, 6, kPi * 0.5f, kPi * 1.5f), Arc(74, 32, 11, 6, -kPi * 0.5f, kPi * 0.5f));
  Shape stem = Union(RoundRect(42, 54, 54, 70, 2), RoundRect(28, 68, 68, 82, 4));
  Shape all = Union({cup, handles, stem});
  c.Fill(Offset(all, 5), Palette::Outline);
  c.Fill(all, Linear(0, 10, 0, 82, {{0, kGoldLight}, {0.4f, kGold}, {1, kGoldDeep}}));
  c.Fill(RoundRect(30, 18, 36, 42, 3), Palette::White, 1.0f, 0.6f);
  c.Fill(Star(48, 32, 9, 0.45f), Hex(0xFFF6D0));
  return c;
}

Canvas UiIconGear() {
  Canvas c(96, 96);
  std::vector<Shape> teeth;
  for (int i = 0; i < 8; ++i) {
    float a = static_cast<float>(i) * kPi / 4;
    teeth.push_back(Rotate(RoundRect(41, 8, 55, 30, 3), 48, 48, a));
  }
  Shape gear = Subtract(Union(Circle(48, 48, 28), Union(teeth)), Circle(48, 48, 11));
  c.Fill(Offset(gear, 5), Palette::Outline);
  c.Fill(gear, Linear(0, 10, 0, 86, {{0, Hex(0xD8E0F0)}, {1, Hex(0x8E98B8)}}));
  c.Fill(Arc(48, 48, 20, 4, -kPi * 0.9f, -kPi * 0.4f), Palette::White, 1.0f, 0.6f);
  return c;
}

Canvas UiIconQuit() {
  Canvas c(96, 96);
  Shape ring = Arc(48, 52, 26, 11, -kPi * 0.5f + 0.6f, kPi * 1.5f - 0.6f);
  Shape bar = Capsule(48, 16, 48, 48, 5.5f);
  Shape power = Union(ring, bar);
  c.Fill(Offset(power, 5), Palette::Outline);
  c.Fill(power, Linear(0, 10, 0, 86, {{0, Hex(0xFF8A8A)}, {1, Palette::RedDeep}}));
  return c;
}

Canvas UiRibbon() {
  // 520 x 120: a red banner with folded tails for "新纪录!".
  Canvas c(520, 120);
  Shape tails = Union(Polygon({{0, 36}, {90, 36}, {90, 108}, {0, 108}, {26, 72}}),
                      Polygon({{520, 36}, {430, 36}, {430, 108}, {520, 108}, {494, 72}}));
  c.FillOutlined(tails, Hex(0xB52F45), Palette::Outline, 5.0f);
  Shape band = RoundRect(50, 12, 470, 96, 10);
  c.Fill(Translate(band, 0, 8), WithAlpha(Palette::Outline, 0.4f), 8.0f);
  c.FillOutlined(band, Linear(0, 12, 0, 96, {{0, Hex(0xFF6B7A)}, {1, Palette::RedDeep}}), Palette::Outline, 5.0f);
  c.Fill(RoundRect(62, 22, 458, 34, 5), Palette::White, 1.0f, 0.35f);
  return c;
}

Canvas UiShadow() {
  // A soft rounded shadow put under the opaque panels, drawn a little larger than them.
  Canvas c(240, 240);
  c.Fill(RoundRect(14, 14, 226, 226, 30), WithAlpha(Hex(0x0A0716), 0.65f), 12.0f);
  return c;
}

}  // namespace AssetGen::Art

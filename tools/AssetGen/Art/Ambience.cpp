// Decorative movers: soft clouds and small side-view cars (facing right).
#include "AssetGen/Art/Art.h"
#include "AssetGen/Art/Palette.h"

#include <cmath>

namespace AssetGen::Art {

// Variants count from 1 and wrap round, so 4 draws the same cloud as 1. Values below 1 must not be
// passed, as the remainder would be a negative index.
Canvas Cloud(int variant) {
  Canvas c(256, 128);
  struct Puff {
    float X, Y, R;
  };
  // Y grows downwards. Keep each Y + R below the base's bottom at 108 and each Y - R at 10 or
  // more, where the gradient starts; the third cloud's big puff touches that limit with 52 - 42.
  static const std::vector<Puff> shapes[3] = {
      {{56, 82, 24}, {98, 64, 36}, {150, 56, 42}, {196, 78, 26}},
      {{50, 86, 20}, {86, 72, 30}, {128, 62, 34}, {172, 72, 30}, {208, 86, 20}},
      {{44, 88, 18}, {76, 74, 30}, {122, 52, 42}, {168, 70, 32}, {204, 86, 20}},
  };
  const auto& puffs = shapes[(variant - 1) % 3];
  std::vector<Shape> parts;
  for (const Puff& p : puffs) parts.push_back(Circle(p.X, p.Y, p.R));
  // Puffs end above the base, whose round ends close the outline.
  const float bottom = 108;
  // The radius of 16 is half the base's height of 32, which makes its ends full half circles.
  parts.push_back(RoundRect(24, 76, 232, bottom, 16));
  // Merged before filling, so that one gradient runs over the whole cloud and no seams show
  // between puffs.
  Shape cloud = Union(parts);
  c.Fill(cloud, Linear(0, 10, 0, bottom, {{0, Palette::White}, {0.6f, Hex(0xFBF5FC)}, {1, Hex(0xE6D8F0)}}), 3.0f);
  // Lavender underside where the cloud turns away from the light.
  c.Fill(Intersect(Offset(cloud, -2), Rect(0, bottom - 16, 256, bottom)), Hex(0xD9C6EA), 6.0f, 0.55f);
  return c;
}

// Layers are painted back to front: shell, windows, trim, lamps and bumpers, then wheels. Variants
// count from 1 and wrap after 5.
Canvas Car(int variant) {
  Canvas c(96, 48);
  struct Style {
    Color Body;
    int Kind;  // 0 hatchback, 1 sedan, 2 van, 3 compact, 4 round
  };
  // The order is not that of Kind: variant 3 is the compact and variant 4 the van.
  static const Style styles[5] = {
      {Hex(0xEE5D5D), 0}, {Hex(0x4F8FE0), 1}, {Hex(0xF5BE45), 3}, {Hex(0x52B788), 2}, {Hex(0x9B7AD8), 4}};
  const Style& s = styles[(variant - 1) % 5];
  const Color body = s.Body, bodyDark = Shade(s.Body, -0.22f), outline = Palette::Outline;
  // The outer wheel disc has a radius of 7.5 + 2.5 = 10, so it ends at 38 + 10 = 48, exactly on
  // the canvas's lower edge.
  const float wheelY = 38, wheelR = 7.5f;
  float rearWheel = 24, frontWheel = 72;

  Shape lower = RoundRect(4, 20, 92, 39, 7);
  // Points run bottom left, top left, top right, bottom right. The pillar further down relies on
  // this order in glass.
  std::vector<Vec2> cabin;
  std::vector<Vec2> glass;
  switch (s.Kind) {
    case 0:  // hatchback: steep back, sloping windscreen
      cabin = {{12, 22}, {16, 8}, {58, 8}, {72, 22}};
      glass = {{18, 20}, {21, 11}, {56, 11}, {66, 20}};
      break;
    case 1:  // sedan: boot at the back
      lower = Union(RoundRect(3, 22, 93, 39, 7), RoundRect(3, 20, 30, 30, 5));
      cabin = {{24, 22}, {32, 9}, {60, 9}, {74, 22}};
      glass = {{29, 20}, {35, 12}, {58, 12}, {68, 20}};
      break;
    case 2:  // van: tall box
      lower = RoundRect(4, 12, 90, 39, 6);
      cabin = {{6, 18}, {6, 4}, {68, 4}, {86, 18}};
      glass = {{44, 16}, {44, 8}, {66, 8}, {78, 16}};
      break;
    case 3:  // compact: short and tall
      lower = RoundRect(10, 20, 86, 39, 8);
      cabin = {{18, 22}, {22, 7}, {58, 7}, {70, 22}};
      glass = {{24, 20}, {26, 10}, {56, 10}, {64, 20}};
      // The body is shorter, 10..86 instead of 4..92, so the wheels move inwards with it.
      rearWheel = 28;
      frontWheel = 68;
      break;
    default:  // round: one dome
      lower = RoundRect(4, 22, 92, 39, 9);
      cabin = {};
      glass = {};
      break;
  }
  // The dome has no cabin polygon. Its ellipse reaches down to 26 + 20 = 46, past the body's
  // bottom at 39, so it is cut off at 30.
  Shape shell = s.Kind == 4 ? Union(lower, Intersect(Ellipse(46, 26, 36, 20), Rect(0, 0, 96, 30))) : Union(lower, Offset(Polygon(cabin), 2));
  // Wheel arches behind the wheels read as part of the outline.
  c.FillOutlined(shell, Linear(0, 4, 0, 40, {{0, Shade(body, 0.15f)}, {0.6f, body}, {1, bodyDark}}), outline, 2.5f);
  // The dome has two panes. The front one is drawn here and the rear one by the fill shared with
  // the other kinds, which needs glass to be set by then.
  if (s.Kind == 4) {
    glass = {{22, 22}, {28, 13}, {46, 10}, {46, 22}};
    std::vector<Vec2> front = {{50, 22}, {50, 10}, {62, 13}, {70, 22}};
    c.FillOutlined(Offset(Polygon(front), 1), Linear(0, 10, 0, 22, {{0, Hex(0xDDF0FF)}, {1, Hex(0x9CC8F0)}}), outline, 2.0f);
  }
  c.FillOutlined(Offset(Polygon(glass), 1), Linear(0, 8, 0, 22, {{0, Hex(0xDDF0FF)}, {1, Hex(0x9CC8F0)}}), outline, 2.0f);
  // The pillar stands midway between the window's top corners: for the hatchback (21 + 56) / 2 =
  // 38.5. The dome has a gap between its panes instead, and the van's side window is separate.
  if (s.Kind != 2 && s.Kind != 4) {
    // Pillar between the side windows.
    float px = (glass[1].X + glass[2].X) * 0.5f;
    c.Fill(Rect(px - 1.8f, 8, px + 1.8f, 22), outline);
  }
  if (s.Kind == 2) {
    c.FillOutlined(RoundRect(12, 8, 38, 16, 2), Linear(0, 8, 0, 16, {{0, Hex(0xDDF0FF)}, {1, Hex(0x9CC8F0)}}), outline, 2.0f);
    c.Fill(Rect(6, 22, 88, 24.5f), Palette::White, 1.0f, 0.6f);
  }
  // Door line, handle, a light streak, lights and bumpers.
  c.Fill(Rect(46, 22, 47.5f, 34), outline, 1.0f, 0.5f);
  c.Fill(RoundRect(50, 25, 56, 27, 1), outline, 1.0f, 0.7f);
  c.Fill(Capsule(14, 24, 40, 24, 1.2f), Palette::White, 1.0f, 0.45f);
  // The car faces right, so the pale lamp goes at the right end and the red one at the left.
  c.FillOutlined(RoundRect(86, 24, 93, 29, 2), Hex(0xFFF0A8), outline, 1.5f);
  c.FillOutlined(RoundRect(3, 24, 9, 29, 2), Hex(0xFF6B6B), outline, 1.5f);
  c.Fill(RoundRect(2, 33, 12, 38, 2), Palette::SteelDark);
  c.Fill(RoundRect(84, 33, 94, 38, 2), Palette::SteelDark);
  // Discs go from largest to smallest, as each covers the middle of the one before. They come last
  // so that they also cover the body's lower edge.
  for (float wx : {rearWheel, frontWheel}) {
    c.Fill(Circle(wx, wheelY, wheelR + 2.5f), outline);
    c.Fill(Circle(wx, wheelY, wheelR - 0.5f), Hex(0x4A4058));
    c.Fill(Circle(wx, wheelY, 3.6f), Hex(0xD6D6E2));
    c.Fill(Circle(wx - 1, wheelY - 1, 1.2f), Palette::White, 1.0f, 0.7f);
  }
  return c;
}

}  // namespace AssetGen::Art

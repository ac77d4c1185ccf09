// The three storeys. A storey is 160x160 px (0.8 world units at 200 px per unit) and fills
// its box edge to edge, so the picture and the physics box are the same square. The floor
// slab straddles the seam between storeys: its lower half is at the top of every storey
// and its upper half at the bottom, so stacked storeys join into one building.
#include "AssetGen/Art/Art.h"
#include "AssetGen/Art/Palette.h"

#include <cmath>

namespace AssetGen::Art {

namespace {
// The canvases below are built with a literal 160, so changing this size means changing those
// calls too.
constexpr float kSize = 160.0f;
// Half of a 16 px slab: each storey shows 8 px of it at a seam.
constexpr float kSlabHalf = 8.0f;
constexpr float kSide = 3.0f;  // outline at the left and right walls

// Passing `y0` and `y1` lets RoomTop start its wall at the roof line, leaving the canvas above it
// for the antenna and the garden.
void Wall(Canvas& c, const RoomLook& look, float y0, float y1) {
  // Lit from the left; the shading runs across only, so storeys tile vertically.
  c.Fill(Rect(0, y0, kSize, y1), Linear(0, 0, kSize, 0, {{0.0f, look.Wall}, {0.7f, look.Wall}, {1.0f, look.WallShade}}));
  // A few soft brick hints break up the flat wall without drawing a pattern.
  const float bricks[][3] = {{12, 20, 0}, {132, 24, 1}, {70, 124, 0}, {8, 130, 1}, {140, 138, 0}, {84, 18, 1}};
  // Each entry is x, y and a size flag: a flag of 0 gives an 18 px brick, 1 gives a 14 px one.
  for (const auto& b : bricks) {
    // Drops bricks that would touch the end of a shortened wall. With RoomTop's range of 40 to
    // 160, the bricks at y 18, 20 and 24 fall below the limit of 44 and are skipped, while 124,
    // 130 and 138 stay.
    if (b[1] < y0 + 4 || b[1] > y1 - 8) continue;
    float w = b[2] > 0 ? 14.0f : 18.0f;
    c.Fill(RoundRect(b[0], b[1], b[0] + w, b[1] + 7, 2.5f), look.WallShade, 1.0f, 0.55f);
  }
}

// The floor slab centred on the seam at `seamY`; whatever falls outside the storey is clipped.
void Slab(Canvas& c, const RoomLook& look, float seamY) {
  // A seam at 0 gives -8 to 8, so the canvas keeps the shaded lower half and the shadow. A seam at
  // 160 gives 152 to 168, so it keeps the highlighted upper half and the shadow is lost outside.
  float top = seamY - kSlabHalf, bottom = seamY + kSlabHalf;
  // Shadow cast on the wall below the slab.
  c.Fill(Rect(0, bottom, kSize, bottom + 7), Linear(0, bottom, 0, bottom + 7, {{0, WithAlpha(look.Outline, 0.22f)}, {1, WithAlpha(look.Outline, 0.0f)}}));
  // The whole slab is filled with outline colour first; the body, inset by 2 px, then leaves a
  // line above and below but none along the seam, where it would cut the joined slab in two.
  c.Fill(Rect(0, top, kSize, bottom), look.Outline);
  // The colour stops match those in Wall, so the shading falls at the same place on both.
  Paint body = Linear(0, 0, kSize, 0, {{0.0f, look.Slab}, {0.7f, look.Slab}, {1.0f, look.SlabShade}});
  c.Fill(Rect(0, top + 2, kSize, bottom - 2), body);
  c.Fill(Rect(0, top + 2, kSize, top + 4), look.SlabLight);
  c.Fill(Rect(0, bottom - 4, kSize, bottom - 2), look.SlabShade);
}

// Call this after the wall and slabs: they run the full width and would paint over the lines.
void SideOutlines(Canvas& c, const RoomLook& look, float y0, float y1) {
  c.Fill(Rect(0, y0, kSide, y1), look.Outline);
  c.Fill(Rect(kSize - kSide, y0, kSize, y1), look.Outline);
}

// Takes the glass rectangle, not the frame. `left` mirrors the drape, so the two sides share all
// the proportions.
void Curtain(Canvas& c, const RoomLook& look, float gx0, float gy0, float gx1, float gy1, bool left) {
  float w = gx1 - gx0, h = gy1 - gy0;
  // Tied drape: wide at the rail, pinched at the tie, flaring a little below it.
  std::vector<Vec2> pts;
  const int n = 24;
  // Gives the drape's width at height fraction `t`, using a quarter sine wave for each part. For
  // 36 px of glass it goes from 14.4 px at the rail to about 5 px at the tie and 8.6 px at the
  // bottom. Both parts give `wTie` where they meet, so the edge has no jump.
  auto edge = [&](float t) {
    float tie = 0.62f;
    float wTop = 0.40f, wTie = 0.14f, wBottom = 0.24f;
    float f = t < tie ? wTop + (wTie - wTop) * std::sin(t / tie * 1.5708f)
                      : wTie + (wBottom - wTie) * std::sin((t - tie) / (1 - tie) * 1.5708f);
    return f * w;
  };
  // The points run down the free edge; the two added after the loop return along the wall side,
  // bottom first, so the polygon doesn't cross itself.
  for (int i = 0; i <= n; ++i) {
    float t = static_cast<float>(i) / n;
    float e = edge(t);
    pts.push_back({left ? gx0 + e : gx1 - e, gy0 + t * h});
  }
  // The wall side goes 1 px past the glass, so no strip of light shows beside the frame.
  pts.push_back({left ? gx0 - 1 : gx1 + 1, gy1});
  pts.push_back({left ? gx0 - 1 : gx1 + 1, gy0});
  Shape drape = Polygon(pts);
  c.FillOutlined(drape, Linear(left ? gx0 : gx1, 0, left ? gx0 + w * 0.4f : gx1 - w * 0.4f, 0,
                               {{0, look.CurtainDeep}, {0.45f, look.Curtain}, {1, Shade(look.Curtain, 0.15f)}}),
                 look.Outline, 2.0f);
  // One fold line and the tie.
  float fx = left ? gx0 + w * 0.09f : gx1 - w * 0.09f;
  c.Fill(Capsule(fx, gy0 + 4, fx, gy1 - 3, 0.8f), look.CurtainDeep, 1.0f, 0.8f);
  // The 0.62 must match `tie` in the lambda above, or the knot leaves the narrowest point. The
  // 0.07 is half of `wTie`, which centres the knot on the pinched cloth.
  float tieY = gy0 + h * 0.62f, tieX = left ? gx0 + w * 0.07f : gx1 - w * 0.07f;
  c.FillOutlined(Circle(tieX, tieY, 3.2f), look.Frame, look.Outline, 1.5f);
}

// A lit window with frame, curtains, valance, lintel and sill. (x0, y0)-(x1, y1) is the frame.
void Window(Canvas& c, const RoomLook& look, float x0, float y0, float x1, float y1) {
  // A look with zero glow skips this step. The glow goes down first so that the frame and glass
  // cover its middle.
  if (look.WindowGlow > 0) {
    c.Fill(RoundRect(x0 - 6, y0 - 6, x1 + 6, y1 + 8, 12), WithAlpha(look.Glass, look.WindowGlow), 22.0f);
  }
  // Lintel.
  c.FillOutlined(RoundRect(x0 - 4, y0 - 8, x1 + 4, y0 + 1, 2.5f), Mix(look.Wall, look.Slab, 0.45f), look.Outline, 2.5f);
  c.FillOutlined(RoundRect(x0, y0, x1, y1, 4), look.Frame, look.Outline, 3.0f);
  // The glass is the frame inset by 6 px, and the steps up to the valance are placed from it. A
  // frame of (20, 36) to (68, 114) gives glass of (26, 42) to (62, 108).
  float gx0 = x0 + 6, gy0 = y0 + 6, gx1 = x1 - 6, gy1 = y1 - 6;
  c.Fill(RoundRect(gx0, gy0, gx1, gy1, 2), Linear(0, gy0, 0, gy1, {{0, look.Glass}, {1, look.GlassLow}}));
  // Lamp light inside the room.
  c.Fill(Circle((gx0 + gx1) * 0.5f, gy0 + (gy1 - gy0) * 0.3f, (gx1 - gx0) * 0.5f),
         Radial((gx0 + gx1) * 0.5f, gy0 + (gy1 - gy0) * 0.3f, (gx1 - gx0) * 0.5f,
                {{0, WithAlpha(Palette::White, 0.55f)}, {1, WithAlpha(Palette::White, 0.0f)}}));
  // Mullion and transom.
  float mx = (gx0 + gx1) * 0.5f, ty = gy0 + (gy1 - gy0) * 0.36f;
  // The bars are painted before the curtains, which therefore hang in front of them.
  c.Fill(Rect(mx - 1.5f, gy0, mx + 1.5f, gy1), look.Frame);
  c.Fill(Rect(gx0, ty - 1.5f, gx1, ty + 1.5f), look.Frame);
  // A soft reflection streak on the glass.
  c.Fill(Intersect(Rotate(Rect(gx0 + 4, gy0 - 20, gx0 + 9, gy1 + 20), gx0 + 6, (gy0 + gy1) * 0.5f, 0.5f),
                   RoundRect(gx0, gy0, gx1, gy1, 2)),
         Palette::White, 1.0f, 0.25f);
  // The curtains start 5 px down, level with the bottom of the valance strip, so the valance
  // painted next hides their top edge.
  Curtain(c, look, gx0, gy0 + 5, gx1, gy1, true);
  Curtain(c, look, gx0, gy0 + 5, gx1, gy1, false);
  // Valance: a scalloped pelmet across the top of the glass.
  std::vector<Shape> valance{Rect(gx0 - 1, gy0 - 1, gx1 + 1, gy0 + 5)};
  // Scallops of radius 3.2 stand 6 px apart, so neighbours overlap by 0.4 px and the hem has no
  // gaps. Glass from 26 to 62 gets six of them, at 29 to 59.
  for (float sx = gx0 + 3; sx < gx1; sx += 6.0f) valance.push_back(Circle(sx, gy0 + 5, 3.2f));
  // The clip trims scallops that stick out past the ends of the strip.
  c.FillOutlined(Intersect(Union(valance), Rect(gx0 - 1, gy0 - 1, gx1 + 1, gy0 + 10)), look.CurtainDeep, look.Outline, 1.5f);
  // Sill.
  c.FillOutlined(RoundRect(x0 - 5, y1 - 2, x1 + 5, y1 + 6, 2.5f), look.Frame, look.Outline, 2.5f);
  c.Fill(Rect(x0 - 3, y1 + 3, x1 + 3, y1 + 4), Mix(look.Frame, look.Outline, 0.25f), 1.0f, 0.6f);
}

// Call this after Window, since it paints over the lower glass and sill. Leaves, flowers and box
// go down in that order, so the box hides the lower part of the leaves.
void FlowerBox(Canvas& c, const RoomLook& look, float x0, float x1, float sillY) {
  std::vector<Shape> leaves;
  for (float lx = x0 + 5; lx <= x1 - 4; lx += 6.5f) {
    // The height offset, from 0 up to 3 px, comes from the position instead of a random source, so
    // each run draws the same leaves. At x = 25 it is 0.25 px, at 31.5 about 2.66 px.
    leaves.push_back(Circle(lx, sillY - 11 + std::fmod(lx * 0.37f, 3.0f), 5.0f));
  }
  c.FillOutlined(Union(leaves), Linear(0, sillY - 18, 0, sillY - 6, {{0, look.Leaf}, {1, look.LeafDeep}}), look.Outline, 2.0f);
  const Color petals[] = {Hex(0xFF8FB1), Palette::Gold, Hex(0xFFFFFF), Hex(0xFF8FB1)};
  int i = 0;
  // A box from 20 to 68 gets four flowers, at 28, 39, 50 and 61. The modulo on `petals` keeps a
  // wider box inside the array.
  for (float fx = x0 + 8; fx <= x1 - 6; fx += 11.0f, ++i) {
    float fy = sillY - 15 + (i % 2) * 3.0f;
    c.FillOutlined(Circle(fx, fy, 3.2f), petals[i % 4], look.Outline, 1.2f);
    c.Fill(Circle(fx, fy, 1.1f), Palette::Orange);
  }
  c.FillOutlined(RoundRect(x0 + 1, sillY - 8, x1 - 1, sillY + 1, 2), Linear(0, sillY - 8, 0, sillY, {{0, look.Slab}, {1, look.SlabShade}}),
                 look.Outline, 2.0f);
}

// Everything scales with `w`, and `baseY` is the flat bottom edge. The parts are merged before
// outlining, so no lines appear inside the bush.
void Bush(Canvas& c, const RoomLook& look, float cx, float baseY, float w) {
  Shape bush = Union({Circle(cx - w * 0.28f, baseY - w * 0.22f, w * 0.26f), Circle(cx + w * 0.05f, baseY - w * 0.34f, w * 0.32f),
                      Circle(cx + w * 0.3f, baseY - w * 0.2f, w * 0.24f), RoundRect(cx - w * 0.5f, baseY - w * 0.25f, cx + w * 0.5f, baseY, w * 0.12f)});
  // The gradient starts at the top of the tallest circle: 0.34 + 0.32 = 0.66 of the width above
  // the base.
  c.FillOutlined(bush, Linear(0, baseY - w * 0.66f, 0, baseY, {{0, look.Leaf}, {1, look.LeafDeep}}), look.Outline, 2.5f);
  c.Fill(Circle(cx - w * 0.05f, baseY - w * 0.45f, w * 0.1f), Palette::White, 1.0f, 0.25f);
}
}  // namespace

RoomLook DuskLook() {
  RoomLook l;
  l.Outline = Palette::Outline;
  l.Wall = Hex(0xF8DDB8);
  l.WallShade = Hex(0xEBC79F);
  l.Slab = Hex(0xD88462);
  l.SlabLight = Hex(0xF2A984);
  l.SlabShade = Hex(0xB9654F);
  l.Frame = Hex(0xFFF6E6);
  l.Glass = Palette::WindowLit;
  l.GlassLow = Palette::WindowLitLow;
  l.Curtain = Hex(0xEF7A8C);
  l.CurtainDeep = Hex(0xCC5670);
  l.Plinth = Hex(0xB59AA6);
  l.Door = Hex(0x4E9A97);
  l.DoorDeep = Hex(0x35706F);
  l.AwningA = Hex(0xEE5D62);
  l.AwningB = Hex(0xFFF1DE);
  l.Leaf = Palette::Leaf;
  l.LeafDeep = Palette::LeafDeep;
  l.Roof = Hex(0xB85A4C);
  l.RoofLight = Hex(0xDB7F63);
  l.WindowGlow = 0.0f;
  return l;
}

// Starts from the dusk look, so a field added there carries over to night unless it is set here
// too. `Glass` and `GlassLow` are left alone on purpose of the lit windows: they keep their dusk
// colours against the darker wall.
RoomLook NightLook() {
  RoomLook l = DuskLook();
  l.Outline = Palette::OutlineNight;
  l.Wall = Hex(0x8F7FAE);
  l.WallShade = Hex(0x77699A);
  l.Slab = Hex(0x7A5A88);
  l.SlabLight = Hex(0x9A76A3);
  l.SlabShade = Hex(0x5E4573);
  l.Frame = Hex(0xD8CCE6);
  l.Curtain = Hex(0xE2708A);
  l.CurtainDeep = Hex(0xB04F70);
  l.Plinth = Hex(0x6C5F83);
  l.Door = Hex(0x3E6F86);
  l.DoorDeep = Hex(0x2C5068);
  l.AwningA = Hex(0xC2506A);
  l.AwningB = Hex(0xD9CBE0);
  l.Leaf = Hex(0x4E8C6E);
  l.LeafDeep = Hex(0x356552);
  l.Roof = Hex(0x5C4070);
  l.RoofLight = Hex(0x7D5A8C);
  l.WindowGlow = 0.5f;
  return l;
}

// Paints from back to front, with a slab at both seams so that this storey can repeat. Only the
// left window gets a flower box.
Canvas RoomBody(const RoomLook& look) {
  Canvas c(160, 160);
  Wall(c, look, 0, kSize);
  Slab(c, look, 0);
  Slab(c, look, kSize);
  Window(c, look, 20, 36, 68, 114);
  Window(c, look, 92, 36, 140, 114);
  FlowerBox(c, look, 20, 68, 112);
  SideOutlines(c, look, 0, kSize);
  return c;
}

// Has a slab at the top only, because the plinth takes the place of the lower seam.
Canvas RoomGround(const RoomLook& look) {
  Canvas c(160, 160);
  Wall(c, look, 0, kSize);
  Slab(c, look, 0);
  // Stone plinth the building stands on.
  float plinthY = 136;
  c.Fill(Rect(0, plinthY, kSize, kSize), look.Outline);
  c.Fill(Rect(0, plinthY + 2.5f, kSize, kSize - 3), Linear(0, plinthY, 0, kSize, {{0, look.Plinth}, {1, Shade(look.Plinth, -0.12f)}}));
  c.Fill(Rect(0, plinthY + 2.5f, kSize, plinthY + 5), Shade(look.Plinth, 0.25f));
  // The second row starts 12 px further along, half of the 24 px stone length, so the joints are
  // staggered. The mortar line is needed only between the rows.
  for (int row = 0; row < 2; ++row) {
    float y0 = plinthY + 5 + row * 9.5f;
    for (float x = (row ? 14.0f : 2.0f); x < kSize; x += 24.0f) c.Fill(Rect(x, y0 + 1, x + 2, y0 + 8), Shade(look.Plinth, -0.25f));
    if (row == 0) c.Fill(Rect(0, y0 + 8.5f, kSize, y0 + 10), Shade(look.Plinth, -0.2f));
  }

  // Door with an arched frame, a step and an awning.
  float dx0 = 58, dx1 = 102, dy0 = 66, dy1 = 146;
  // The shape reaches 30 px below the door and is then cut at `dy1`. This puts the lower rounded
  // corners past the cut, leaving an arch with a square foot; a radius above 30 would show
  // rounding at the bottom.
  c.FillOutlined(Clip(RoundRect(dx0 - 7, dy0 - 7, dx1 + 7, dy1 + 30, 28), 0, 1, dy1), look.Frame, look.Outline, 3.0f);
  Shape leaf = Clip(RoundRect(dx0, dy0, dx1, dy1 + 30, 22), 0, 1, dy1);
  c.FillOutlined(leaf, Linear(dx0, 0, dx1, 0, {{0, Shade(look.Door, 0.12f)}, {1, look.DoorDeep}}), look.Outline, 2.5f);
  c.Stroke(RoundRect(dx0 + 7, dy0 + 36, dx1 - 7, dy0 + 56, 3), 2.0f, look.DoorDeep);
  c.Stroke(RoundRect(dx0 + 7, dy0 + 60, dx1 - 7, dy1 - 6, 3), 2.0f, look.DoorDeep);
  c.FillOutlined(Circle((dx0 + dx1) * 0.5f, dy0 + 18, 9), Linear(0, dy0 + 9, 0, dy0 + 27, {{0, look.Glass}, {1, look.GlassLow}}), look.Outline, 2.5f);
  c.Fill(Rect((dx0 + dx1) * 0.5f - 1, dy0 + 10, (dx0 + dx1) * 0.5f + 1, dy0 + 26), look.Frame);
  c.FillOutlined(Circle(dx1 - 8, dy0 + 50, 3.2f), Palette::Gold, look.Outline, 1.5f);
  c.FillOutlined(RoundRect(dx0 - 10, dy1 - 1, dx1 + 10, dy1 + 7, 2), Shade(look.Plinth, 0.3f), look.Outline, 2.5f);

  // Striped awning with a scalloped hem.
  float ay0 = 44, ay1 = 60;
  Shape trapezoid = Polygon({{dx0 - 6, ay0}, {dx1 + 6, ay0}, {dx1 + 14, ay1}, {dx0 - 14, ay1}});
  std::vector<Shape> hem;
  // Nine circles, at 48 to 112 and 8 px apart, just touch and span 44 to 116, the same as the
  // awning's lower edge.
  for (float hx = dx0 - 10; hx <= dx1 + 11; hx += 8.0f) hem.push_back(Circle(hx, ay1, 4.0f));
  Shape awning = Union(trapezoid, Intersect(Union(hem), Rect(dx0 - 14, ay1 - 4, dx1 + 14, ay1 + 5)));
  // The outline is a grown copy painted underneath, so the stripes, clipped to `awning`, can't
  // cover it.
  c.Fill(Offset(awning, 2.5f), look.Outline);
  c.Fill(awning, look.AwningB);
  // The lower edge is 72 px wide and splits into six 12 px bands. Only bands 0, 2 and 4 are
  // painted; the base colour shows through as the others.
  for (int i = 0; i < 6; i += 2) {
    float sx0 = dx0 - 14 + i * (dx1 - dx0 + 28) / 6.0f, sx1 = sx0 + (dx1 - dx0 + 28) / 6.0f;
    c.Fill(Intersect(awning, Polygon({{sx0 + 4.5f, ay0 - 2}, {sx1 + 3.2f, ay0 - 2}, {sx1, ay1 + 6}, {sx0, ay1 + 6}})), look.AwningA);
  }
  c.Fill(Rect(dx0 - 8, ay0 - 2, dx1 + 8, ay0 + 3), look.Outline);
  c.Fill(Polygon({{dx0 - 6, ay1 - 6}, {dx1 + 6, ay1 - 6}, {dx1 + 10, ay1 - 2}, {dx0 - 10, ay1 - 2}}), look.Outline, 1.0f, 0.12f);

  // Two small windows with flower-filled bushes below.
  Window(c, look, 12, 66, 42, 110);
  Window(c, look, 118, 66, 148, 110);
  // The bushes are centred under the windows, at (12 + 42) / 2 = 27 and (118 + 148) / 2 = 133, and
  // stand in front of the plinth.
  Bush(c, look, 27, 150, 30);
  Bush(c, look, 133, 150, 30);
  SideOutlines(c, look, 0, kSize);
  // Repaints the base line, because the joints in the second plinth row run down to 158.5, past
  // its top edge at 157.
  c.Fill(Rect(0, kSize - 3, kSize, kSize), look.Outline);
  return c;
}

// Nothing fills the canvas above `roofY` except the antenna and garden. Both are painted before
// the parapet, which hides their feet.
Canvas RoomTop(const RoomLook& look) {
  Canvas c(160, 160);
  float roofY = 40;
  Wall(c, look, roofY, kSize);
  Slab(c, look, kSize);
  Window(c, look, 20, 82, 68, 132);
  Window(c, look, 92, 82, 140, 132);

  // Antenna with a warning light, behind the parapet.
  float ax = 130;
  // Each bar is a thick outline capsule with a thinner steel one on top, leaving a dark rim.
  c.Fill(Capsule(ax, roofY, ax, 8, 3.2f), look.Outline);
  c.Fill(Capsule(ax, roofY, ax, 8, 1.4f), Palette::Steel);
  for (float ty : {16.0f, 25.0f}) {
    float half = ty < 20 ? 9.0f : 13.0f;
    c.Fill(Capsule(ax - half, ty, ax + half, ty, 2.6f), look.Outline);
    c.Fill(Capsule(ax - half, ty, ax + half, ty, 1.0f), Palette::Steel);
  }
  // The glow reaches 3 px above the canvas, where it is cut off.
  c.Fill(Circle(ax, 6, 9), Radial(ax, 6, 9, {{0, WithAlpha(Palette::Red, 0.5f)}, {1, WithAlpha(Palette::Red, 0)}}));
  c.FillOutlined(Circle(ax, 6, 3.6f), Hex(0xFF6B6B), look.Outline, 1.5f);

  // Roof garden: a little tree and a planter.
  float tx = 34;
  c.FillOutlined(RoundRect(tx - 2.5f, 18, tx + 2.5f, roofY, 1.5f), Hex(0x9C6B4E), look.Outline, 2.0f);
  Shape crown = Union({Circle(tx, 14, 10), Circle(tx - 8, 20, 7), Circle(tx + 8, 20, 7)});
  c.FillOutlined(crown, Linear(0, 4, 0, 28, {{0, Shade(look.Leaf, 0.12f)}, {1, look.LeafDeep}}), look.Outline, 2.2f);
  c.Fill(Circle(tx - 3, 10, 3), Palette::White, 1.0f, 0.3f);
  std::vector<Shape> shrubs{Circle(56, 32, 6), Circle(64, 30, 7), Circle(72, 33, 5.5f)};
  c.FillOutlined(Union(shrubs), Linear(0, 22, 0, 38, {{0, look.Leaf}, {1, look.LeafDeep}}), look.Outline, 2.0f);
  c.FillOutlined(Circle(60, 27, 2.6f), Hex(0xFF8FB1), look.Outline, 1.0f);
  c.FillOutlined(Circle(70, 28, 2.6f), Palette::Gold, look.Outline, 1.0f);
  // Painted after the shrubs to hide their lower edges; its own last 2 px go behind the parapet.
  c.FillOutlined(RoundRect(48, 34, 80, roofY + 2, 2), look.Slab, look.Outline, 2.0f);

  // Parapet with a cap and a row of small brackets below it.
  c.Fill(Rect(0, roofY, kSize, roofY + 16), look.Outline);
  c.Fill(Rect(0, roofY + 2.5f, kSize, roofY + 13.5f), Linear(0, 0, kSize, 0, {{0, look.Roof}, {0.7f, look.Roof}, {1, Shade(look.Roof, -0.12f)}}));
  c.Fill(Rect(0, roofY + 2.5f, kSize, roofY + 5.5f), look.RoofLight);
  c.Fill(Rect(0, roofY + 16, kSize, roofY + 23), Linear(0, roofY + 16, 0, roofY + 23, {{0, WithAlpha(look.Outline, 0.22f)}, {1, WithAlpha(look.Outline, 0)}}));
  // Painted after the shadow so that the brackets stand out from it. The last one spans 150 to
  // 160, and SideOutlines covers its outer 3 px.
  for (float bx = 10; bx < kSize - 4; bx += 20) {
    c.FillOutlined(RoundRect(bx, roofY + 14, bx + 10, roofY + 22, 1.5f), look.SlabShade, look.Outline, 2.0f);
  }
  // Starts at the roof line, so no wall lines rise beside the garden.
  SideOutlines(c, look, roofY, kSize);
  return c;
}

}  // namespace AssetGen::Art

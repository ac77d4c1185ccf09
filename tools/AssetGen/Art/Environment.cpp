// The world around the tower: ground strip, dusk backdrop, the tiling night sky and the
// crane's hook block.
#include "AssetGen/Art/Art.h"
#include "AssetGen/Art/Palette.h"
#include "AssetGen/Noise.h"

#include <cmath>

namespace AssetGen::Art {

namespace {
// Rows of simple buildings standing on `baseY`, for distant skylines.
void Skyline(Canvas& c, uint64_t seed, float baseY, float minH, float maxH, float minW, float maxW, Color color,
             Color windowColor, float windowChance) {
  Rng rng(seed);
  float x = -rng.Range(0.0f, maxW);
  while (x < static_cast<float>(c.Width())) {
    float w = rng.Range(minW, maxW), h = rng.Range(minH, maxH);
    float top = baseY - h;
    std::vector<Shape> parts{Rect(x, top, x + w, baseY + 1)};
    int roof = rng.Range(0, 5);
    if (roof == 0) parts.push_back(Polygon({{x + w * 0.15f, top}, {x + w * 0.5f, top - w * 0.35f}, {x + w * 0.85f, top}}));
    if (roof == 1) parts.push_back(Circle(x + w * 0.5f, top, w * 0.28f));
    if (roof == 2) parts.push_back(Rect(x + w * 0.45f, top - h * 0.25f, x + w * 0.55f, top));
    if (roof == 3) parts.push_back(Rect(x + w * 0.2f, top - 6, x + w * 0.8f, top));
    c.Fill(Union(parts), color);
    if (windowChance > 0) {
      for (float wy = top + 6; wy < baseY - 8; wy += 9) {
        for (float wx = x + 4; wx < x + w - 5; wx += 7) {
          if (rng.Value() < windowChance) c.Fill(Rect(wx, wy, wx + 3, wy + 4), windowColor);
        }
      }
    }
    x += w + rng.Range(-4.0f, 6.0f);
  }
}
}  // namespace

Canvas Ground() {
  // Soil runs 3 units below the grass, deeper than any view reaches.
  const int w = 1024, h = 320;
  Canvas c(w, h);
  const float surface = 14, grassBottom = 36;
  // Soil with a darker stratum and scattered pebbles.
  c.Fill(Rect(0, grassBottom - 4, w, h), Linear(0, grassBottom, 0, h, {{0, Palette::Soil}, {1, Palette::SoilDeep}}));
  std::vector<Vec2> stratum;
  for (int x = 0; x <= w; x += 8) stratum.push_back({static_cast<float>(x), 82 + 6 * std::sin(x * 0.013f) + 3 * std::sin(x * 0.041f)});
  stratum.push_back({static_cast<float>(w), 98});
  for (int x = w; x >= 0; x -= 8) stratum.push_back({static_cast<float>(x), 94 + 5 * std::sin(x * 0.017f + 1.3f)});
  c.Fill(Polygon(stratum), Shade(Palette::SoilDeep, -0.05f), 1.0f, 0.45f);
  Rng rng(0x6A0D);
  for (int i = 0; i < 170; ++i) {
    float px = rng.Range(0.0f, static_cast<float>(w)), py = rng.Range(48.0f, static_cast<float>(h) - 6);
    float rx = rng.Range(3.0f, 8.0f), ry = rx * rng.Range(0.55f, 0.8f);
    Color stone = rng.Value() < 0.5f ? Shade(Palette::Soil, 0.18f) : Shade(Palette::Soil, -0.2f);
    c.FillOutlined(Ellipse(px, py, rx, ry), stone, WithAlpha(Palette::Outline, 0.5f), 1.5f);
    c.Fill(Ellipse(px - rx * 0.3f, py - ry * 0.35f, rx * 0.35f, ry * 0.3f), Palette::White, 1.0f, 0.25f);
  }
  // Grass band whose lower edge hangs over the soil in soft scallops.
  std::vector<Shape> grass{Rect(0, surface, w, grassBottom)};
  for (float x = 0; x <= w + 10; x += 15) grass.push_back(Circle(x, grassBottom, 7.0f + 2.0f * std::sin(x * 0.3f)));
  Shape band = Intersect(Union(grass), Rect(0, surface, w, h));
  c.Fill(Offset(band, 3), Palette::Outline);
  c.Fill(band, Linear(0, surface, 0, grassBottom + 8, {{0, Palette::Grass}, {1, Palette::GrassDeep}}));
  c.Fill(Rect(0, surface + 1.5f, w, surface + 4), Shade(Palette::Grass, 0.3f));
  // Tufts of blades poking up over the edge, and a few flowers.
  Rng tufts(0x7F75);
  for (float x = 12; x < w - 8; x += tufts.Range(28.0f, 70.0f)) {
    int blades = tufts.Range(2, 4);
    for (int b = 0; b < blades; ++b) {
      float bx = x + b * 5.0f, bh = tufts.Range(5.0f, 10.0f), lean = tufts.Range(-3.0f, 3.0f);
      Shape blade = Polygon({{bx - 3, surface + 2}, {bx + lean, surface - bh}, {bx + 3, surface + 2}});
      c.Fill(Offset(blade, 1.5f), Palette::Outline);
      c.Fill(blade, Palette::Grass);
    }
    if (tufts.Value() < 0.35f) {
      float fx = x + tufts.Range(14.0f, 22.0f);
      c.Fill(Capsule(fx, surface + 2, fx, surface - 7, 1.8f), Palette::Outline);
      c.Fill(Capsule(fx, surface + 2, fx, surface - 7, 0.6f), Palette::LeafDeep);
      Color petal = tufts.Value() < 0.5f ? Palette::White : Hex(0xFFB3C7);
      c.FillOutlined(Circle(fx, surface - 9, 3.4f), petal, Palette::Outline, 1.5f);
      c.Fill(Circle(fx, surface - 9, 1.2f), Palette::Gold);
    }
  }
  return c;
}

Canvas SkyBackdrop() {
  const int w = 512, h = 1024;
  Canvas c(w, h);
  // The top is the scene's night colour (and its fog's), so the backdrop has no upper edge
  // against the sky above it at any fog distance. Opaque, so it is drawn as a plain copy.
  c.Fill(Rect(0, 0, w, h), Linear(0, 0, 0, h,
                                   {{0.0f, Hex(0x2B2D63)},
                                    {0.02f, Hex(0x2B2D63)},
                                    {0.16f, Palette::SkyDeep},
                                    {0.3f, Palette::SkyViolet},
                                    {0.56f, Palette::SkyMauve},
                                    {0.76f, Palette::SkyCoral},
                                    {0.9f, Palette::SkyPeach},
                                    {1.0f, Palette::SkyGlow}}));
  // The first faint stars of the evening near the top.
  Rng rng(0x5C1E);
  for (int i = 0; i < 40; ++i) {
    float x = rng.Range(0.0f, static_cast<float>(w)), y = rng.Range(0.0f, 330.0f);
    float a = 0.6f * (1.0f - y / 330.0f) * rng.Range(0.4f, 1.0f);
    c.Fill(Gaussian(x, y, 1.3f, 1.3f, a), Palette::White);
  }
  // Setting sun and its glow, partly behind the city.
  float sx = 330, sy = 905;
  c.Fill(Circle(sx, sy, 300), Radial(sx, sy, 300, {{0, WithAlpha(Palette::SkyGlow, 0.7f)}, {1, WithAlpha(Palette::SkyGlow, 0)}}));
  c.Fill(Circle(sx, sy, 62), Linear(0, sy - 62, 0, sy + 62, {{0, Hex(0xFFF1C4)}, {1, Hex(0xFFC98A)}}));
  // Distant city: a hazy far row and a nearer, darker row with a few lit windows.
  Skyline(c, 0xC17F, 1024, 90, 200, 34, 70, Hex(0xD27F91), Hex(0xFFE3B0), 0.0f);
  Skyline(c, 0xC180, 1024, 40, 120, 26, 58, Hex(0xA8607F), Hex(0xFFD98A), 0.08f);
  return c;
}

Canvas StarrySky() {
  // Shown 51.2 x 102.4 units from 512 x 1024 px (10 px per unit both ways), wide enough
  // to fill the view behind the tower at its depth. Everything is laid out in world units.
  // Two copies stacked must meet without a seam.
  const int w = 512, h = 1024;
  const float pxPerUnitX = 10.0f, pxPerUnitY = 10.0f;
  const float worldH = h / pxPerUnitY;
  Canvas c(w, h);
  // Night with a faint band of nebula; the noise lattice wraps vertically.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      float u = static_cast<float>(x) / w * 4.0f, v = static_cast<float>(y) / h * 40.0f;
      float n = Fbm(u, v, 0x57A2, 3, 0, 40);
      float band = Fbm(u * 0.5f + 7.0f, v * 0.5f, 0x57B3, 2, 0, 20);
      Color sky = Mix(Palette::NightTop, Palette::NightMid, n * 0.9f);
      sky = Mix(sky, Hex(0x3B2F6E), std::max(0.0f, band - 0.55f) * 1.4f);
      sky.A = 0.92f;
      c.Set(x, y, sky);
    }
  }
  Rng rng(0x57A5);
  const float cell = 1.2f;
  const Color tints[] = {Palette::White, Hex(0xD6E4FF), Hex(0xFFF0CC), Palette::White};
  for (float wy = 0; wy < worldH; wy += cell) {
    for (float wx = 0; wx < static_cast<float>(w) / pxPerUnitX; wx += cell) {
      if (rng.Value() > 0.8f) continue;
      float sx = wx + rng.Range(0.1f, cell - 0.1f), sy = wy + rng.Range(0.1f, cell - 0.1f);
      float size = rng.Value();
      Color tint = tints[rng.Range(0, 4)];
      // Keep each star's reach clear of the seam so top and bottom rows meet cleanly.
      float reach = size > 0.85f ? 1.1f : 0.35f;
      if (sy < reach || sy > worldH - reach) continue;
      float px = sx * pxPerUnitX, py = sy * pxPerUnitY;
      float sigma = 0.035f + 0.06f * size * size;
      float peak = 0.45f + 0.55f * size;
      if (size > 0.85f) c.Fill(Gaussian(px, py, 0.3f * pxPerUnitX, 0.3f * pxPerUnitY, 0.22f), tint);
      c.Fill(Gaussian(px, py, sigma * pxPerUnitX, sigma * pxPerUnitY, peak), tint);
      if (size > 0.93f) {
        // A faint cross flare on the brightest; the level arm is kept about a row thick.
        c.Fill(Gaussian(px, py, 0.35f * pxPerUnitX, 0.125f * pxPerUnitY, 0.35f), tint);
        c.Fill(Gaussian(px, py, 0.025f * pxPerUnitX, 0.35f * pxPerUnitY, 0.35f), tint);
      }
    }
  }
  return c;
}

Canvas CraneHook() {
  // 100 x 76 (0.5 x 0.38 units at 200 ppu), pivot at the bottom centre. The shackle's top
  // is the top row, where the cable ends; the hook's bowl at the bottom holds the slings' eye.
  const int w = 100, h = 76;
  Canvas c(w, h);
  const float cx = 50;
  c.Fill(Arc(cx, 9, 6, 9.0f, 0, 6.2831853f), Palette::Outline);
  c.Fill(Arc(cx, 9, 6, 4.0f, 0, 6.2831853f), Palette::Steel);
  // Block with a sheave and hazard stripes.
  Shape block = RoundRect(14, 16, 86, 50, 9);
  c.FillOutlined(block, Linear(0, 16, 0, 50, {{0, Hex(0xFFD45C)}, {1, Hex(0xF2A23A)}}), Palette::Outline, 4.5f);
  Shape stripeBand = Intersect(Offset(block, -4.5f), Rect(0, 40, w, 50));
  c.Fill(stripeBand, Palette::Outline, 1.0f, 0.85f);
  for (float sx = 4; sx < 96; sx += 12) {
    c.Fill(Intersect(stripeBand, Polygon({{sx, 50}, {sx + 6, 50}, {sx + 16, 40}, {sx + 10, 40}})), Hex(0xFFD45C));
  }
  c.Fill(Rect(19, 20, 81, 23), Palette::White, 1.0f, 0.45f);
  c.FillOutlined(Circle(cx, 31, 8.5f), Palette::Steel, Palette::Outline, 3.5f);
  c.FillOutlined(Circle(cx, 31, 3.0f), Palette::SteelDark, Palette::Outline, 1.5f);
  // Shank and the open hook.
  c.FillOutlined(RoundRect(cx - 5, 49, cx + 5, 60, 2), Palette::SteelDark, Palette::Outline, 3.0f);
  const float deg = 3.14159265f / 180.0f;
  c.Fill(Arc(cx, 66, 6.0f, 9.0f, -60 * deg, 250 * deg), Palette::Outline);
  c.Fill(Arc(cx, 66, 6.0f, 4.0f, -60 * deg, 250 * deg), Palette::Steel);
  return c;
}

}  // namespace AssetGen::Art

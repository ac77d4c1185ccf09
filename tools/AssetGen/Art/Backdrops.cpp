// Full-screen backgrounds at 540x960 (half the 1080x1920 reference canvas, drawn scaled).
#include "AssetGen/Art/Art.h"
#include "AssetGen/Art/Palette.h"
#include "AssetGen/Noise.h"

#include <cmath>

namespace AssetGen::Art {

namespace {
void NightStars(Canvas& c, uint64_t seed, int count, float maxY) {
  Rng rng(seed);
  for (int i = 0; i < count; ++i) {
    float x = rng.Range(0.0f, static_cast<float>(c.Width()));
    // Denser towards the top.
    float t = rng.Value();
    float y = t * t * maxY;
    float size = rng.Value();
    float fade = 1.0f - 0.6f * y / maxY;
    if (size > 0.95f) {
      c.Fill(Gaussian(x, y, 7, 7, 0.25f * fade), Palette::White);
      c.Fill(Sparkle(x, y, 7.0f, 0.12f), Palette::White, 1.0f, fade);
    } else {
      c.Fill(Gaussian(x, y, 0.7f + 1.1f * size, 0.7f + 1.1f * size, (0.5f + 0.5f * size) * fade), size > 0.6f ? Hex(0xFFF3D6) : Palette::White);
    }
  }
}

void SoftCloud(Canvas& c, float cx, float cy, float scale, Color color, float opacity, float feather) {
  Shape cloud = Union({Circle(cx - 40 * scale, cy, 26 * scale), Circle(cx, cy - 14 * scale, 36 * scale), Circle(cx + 42 * scale, cy - 2 * scale, 28 * scale),
                       RoundRect(cx - 66 * scale, cy - 4 * scale, cx + 70 * scale, cy + 22 * scale, 13 * scale)});
  cloud = Intersect(cloud, Rect(cx - 200 * scale, cy - 200 * scale, cx + 200 * scale, cy + 22 * scale));
  c.Fill(cloud, color, feather, opacity);
}
}  // namespace

Canvas MenuBackdrop() {
  const int w = 540, h = 960;
  Canvas c(w, h);
  c.Fill(Rect(0, 0, w, h), Linear(0, 0, 0, h, {{0, Palette::NightTop}, {0.45f, Palette::NightMid}, {0.8f, Palette::NightLow}, {1, Hex(0x6A4A80)}}));
  NightStars(c, 0x3E17, 170, 760);
  // Moon with its halo, off to the side of the tower and below the title.
  c.Fill(Circle(440, 430, 120), Radial(440, 430, 120, {{0, WithAlpha(Hex(0xFFF1C8), 0.28f)}, {1, WithAlpha(Hex(0xFFF1C8), 0)}}));
  c.Fill(Subtract(Circle(440, 430, 32), Circle(456, 419, 28)), Hex(0xFFF1C8));
  // Night clouds drifting behind the city.
  SoftCloud(c, 110, 560, 1.1f, Hex(0x4A447F), 0.6f, 4.0f);
  SoftCloud(c, 470, 640, 0.9f, Hex(0x4A447F), 0.5f, 4.0f);
  // Distant skyline with a few lit windows.
  Rng rng(0x3E18);
  for (int layer = 0; layer < 2; ++layer) {
    Color color = layer == 0 ? Hex(0x3A3570) : Hex(0x272453);
    float base = 785, x = -20;
    while (x < w) {
      float bw = rng.Range(30.0f, 64.0f), bh = layer == 0 ? rng.Range(110.0f, 230.0f) : rng.Range(60.0f, 150.0f);
      c.Fill(Rect(x, base - bh, x + bw, base), color);
      if (rng.Value() < 0.3f) c.Fill(Rect(x + bw * 0.45f, base - bh - 16, x + bw * 0.5f, base - bh), color);
      for (float wy = base - bh + 8; wy < base - 10; wy += 12) {
        for (float wx = x + 5; wx < x + bw - 6; wx += 9) {
          if (rng.Value() < (layer == 0 ? 0.06f : 0.12f)) c.Fill(Rect(wx, wy, wx + 4, wy + 5), Hex(0xFFD98A), 1.0f, 0.55f + 0.3f * layer);
        }
      }
      x += bw + rng.Range(-6.0f, 4.0f);
    }
  }
  // The finished tower: night storeys, each one a touch off-centre like a real stack.
  // The ground stands high enough that the menu's buttons sit on the soil below the tower.
  const float s = 68, groundY = 770;
  c.Fill(Circle(270, 580, 230), Radial(270, 580, 230, {{0, WithAlpha(Hex(0xFFC98A), 0.16f)}, {1, WithAlpha(Hex(0xFFC98A), 0)}}));
  Canvas ground = Ground();
  float gh = static_cast<float>(ground.Height()) * w / 1024.0f;
  float gy = groundY - 14.0f * w / 1024.0f;
  c.Fill(Rect(0, gy + gh - 2, w, h), Palette::SoilDeep);
  c.Draw(ground, 0, gy, w, gh);
  c.Tint(Rect(0, gy - 10, w, h), Color{0.42f, 0.44f, 0.72f, 1});
  RoomLook night = NightLook();
  Canvas body = RoomBody(night), bottom = RoomGround(night), top = RoomTop(night);
  const int storeys = 6;
  for (int i = 0; i < storeys; ++i) {
    float y = groundY - s * static_cast<float>(i + 1);
    float x = 270 - s * 0.5f + (i == 0 ? 0.0f : 3.5f * std::sin(static_cast<float>(i) * 1.1f));
    const Canvas& room = i == 0 ? bottom : (i == storeys - 1 ? top : body);
    c.Draw(room, std::round(x), y, s, s);
  }
  // Street lamps either side of the tower.
  for (float lx : {120.0f, 420.0f}) {
    const float ly = groundY - 90;
    c.Fill(Circle(lx, ly, 46), Radial(lx, ly, 46, {{0, WithAlpha(Hex(0xFFE09A), 0.45f)}, {1, WithAlpha(Hex(0xFFE09A), 0)}}));
    c.Fill(Capsule(lx, ly + 6, lx, groundY, 3.5f), Palette::OutlineNight);
    c.Fill(Capsule(lx, ly + 6, lx, groundY, 1.5f), Hex(0x5A5680));
    c.FillOutlined(Circle(lx, ly, 7), Hex(0xFFE9B0), Palette::OutlineNight, 2.5f);
  }
  // A gentle vignette keeps the eye on the tower.
  c.Overlay([&](float x, float y) {
    float dx = (x - w * 0.5f) / (w * 0.75f), dy = (y - h * 0.5f) / (h * 0.75f);
    return std::max(0.0f, dx * dx + dy * dy - 0.3f) * 0.6f;
  }, Palette::NightTop);
  return c;
}

Canvas LoginBackdrop() {
  // Soft and edge-free: it is drifted by about a unit either way, so nothing may end at
  // the border in a way the eye would catch.
  const int w = 540, h = 960;
  Canvas c(w, h);
  c.Fill(Rect(0, 0, w, h), Linear(0, 0, 0, h, {{0, Hex(0x6F63BE)}, {0.4f, Hex(0xB487C6)}, {0.75f, Hex(0xF3A6A6)}, {1, Hex(0xFFD2A6)}}));
  Rng rng(0x1091);
  for (int i = 0; i < 26; ++i) {
    float x = rng.Range(-20.0f, w + 20.0f), y = rng.Range(0.0f, h * 0.8f), r = rng.Range(8.0f, 46.0f);
    c.Fill(Circle(x, y, r), Palette::White, 6.0f, rng.Range(0.05f, 0.14f));
  }
  SoftCloud(c, 120, 250, 1.2f, Palette::White, 0.35f, 10.0f);
  SoftCloud(c, 430, 420, 1.5f, Palette::White, 0.4f, 10.0f);
  SoftCloud(c, 90, 640, 1.8f, Hex(0xFFF4F0), 0.55f, 8.0f);
  SoftCloud(c, 460, 760, 2.1f, Hex(0xFFF4F0), 0.6f, 8.0f);
  // Rolling hills at the bottom.
  std::vector<Vec2> far, near;
  for (int x = -40; x <= w + 40; x += 10) {
    far.push_back({static_cast<float>(x), 860 - 30 * std::sin(x * 0.008f + 0.6f) - 14 * std::sin(x * 0.021f)});
    near.push_back({static_cast<float>(x), 905 - 22 * std::sin(x * 0.011f + 2.2f) - 8 * std::sin(x * 0.03f)});
  }
  far.push_back({w + 40.0f, static_cast<float>(h) + 40});
  far.push_back({-40.0f, static_cast<float>(h) + 40});
  near.push_back({w + 40.0f, static_cast<float>(h) + 40});
  near.push_back({-40.0f, static_cast<float>(h) + 40});
  c.Fill(Polygon(far), Hex(0xD78AA8), 3.0f);
  c.Fill(Polygon(near), Hex(0xB7739E), 3.0f);
  return c;
}

}  // namespace AssetGen::Art

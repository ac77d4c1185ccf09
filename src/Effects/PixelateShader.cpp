/*
 * Reduces an image to coarse blocks and few colours. SourceWidth and Run read the same block
 * count, so when the camera has drawn at the width asked for, Run only has to map colours through
 * a table; otherwise it also picks one source pixel per block.
 */
#include "Effects/PixelateShader.h"

#include "Effects/EffectMaterial.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace Effects::PixelateShader {

namespace {
// Non-finite values become 0 and large ones are clamped first, so the conversion to int can't
// overflow.
int Rounded(float v) { return std::isfinite(v) ? static_cast<int>(std::lround(std::clamp(v, -1e6f, 1e6f))) : 0; }

// With 4 levels, 100 gives step 1 and becomes 85, while 128 gives step 2 and becomes 170. Below 2
// levels the table maps each value to itself, which also avoids dividing by zero.
std::array<uint8_t, 256> LevelTable(int levels) {
  std::array<uint8_t, 256> table{};
  for (int v = 0; v < 256; ++v) {
    if (levels < 2) {
      table[static_cast<size_t>(v)] = static_cast<uint8_t>(v);
      continue;
    }
    const int step = static_cast<int>(std::lround(v * (levels - 1) / 255.0));
    table[static_cast<size_t>(v)] = static_cast<uint8_t>(std::lround(step * 255.0 / (levels - 1)));
  }
  return table;
}
}  // namespace

void Register() { EffectMaterial::RegisterShader(kName, {&Run, &SourceWidth}); }

int SourceWidth(const EffectMaterial& material, int viewportWidth) {
  const int blocks = Rounded(material.GetFloat(kPixelSize, 0));
  if (blocks <= 0 || blocks >= viewportWidth) return 0;
  return blocks;
}

void Run(const EffectMaterial& material, const Engine::RenderImage& source, Engine::RenderImage& destination) {
  const int w = source.Width(), h = source.Height();
  destination.Resize(w, h);
  if (source.Empty()) return;
  // At 256 levels the table already leaves colours unchanged, so a higher count would add nothing.
  const int levels = std::min(256, Rounded(material.GetFloat(kColorLevels, 0)));
  const std::array<uint8_t, 256> table = LevelTable(levels);
  const int blocks = Rounded(material.GetFloat(kPixelSize, 0));
  const uint8_t* in = source.Data();
  uint8_t* out = destination.Data();
  // An image drawn at the requested width ends here: 128 blocks on 128 pixels needs no snapping.
  if (blocks <= 0 || blocks >= w) {
    const size_t n = static_cast<size_t>(w) * h;
    for (size_t i = 0; i < n; ++i) {
      out[i * 4 + 0] = table[in[i * 4 + 0]];
      out[i * 4 + 1] = table[in[i * 4 + 1]];
      out[i * 4 + 2] = table[in[i * 4 + 2]];
      out[i * 4 + 3] = in[i * 4 + 3];
    }
    return;
  }
  // Not drawn small: every pixel takes the colour at the centre of its block.
  const double block = static_cast<double>(w) / blocks;
  // 1920x1080 with 128 blocks gives blocks 15 wide and 72 rows; x = 20 falls in block 1 and reads
  // column 22. At least one row is kept so that blockY never divides by zero on very flat images.
  const int rows = std::max(1, static_cast<int>(std::lround(h / block)));
  const double blockY = static_cast<double>(h) / rows;
  for (int y = 0; y < h; ++y) {
    const int sy = std::min(h - 1, static_cast<int>((std::floor(y / blockY) + 0.5) * blockY));
    for (int x = 0; x < w; ++x) {
      const int sx = std::min(w - 1, static_cast<int>((std::floor(x / block) + 0.5) * block));
      const uint8_t* p = in + (static_cast<size_t>(sy) * w + sx) * 4;
      uint8_t* q = out + (static_cast<size_t>(y) * w + x) * 4;
      q[0] = table[p[0]];
      q[1] = table[p[1]];
      q[2] = table[p[2]];
      q[3] = p[3];
    }
  }
}

}  // namespace Effects::PixelateShader

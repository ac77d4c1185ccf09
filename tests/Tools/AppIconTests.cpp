// The committed desktop icons are what the generator draws today, at every hicolor size,
// with transparent corners so the desktop's background shows around the rounded plate.
#include "AssetGen/Icons/AppIcon.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Returns tightly packed RGBA rows, top row first, or an empty vector when the file cannot be
// loaded; w and h are then left as they were.
std::vector<uint8_t> DecodeRgba(const std::string& path, int& w, int& h) {
  SDL_Surface* raw = IMG_Load(path.c_str());
  if (!raw) return {};
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  w = s->w;
  h = s->h;
  std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
  // Copied row by row, because a surface's pitch may be larger than w * 4.
  for (int y = 0; y < h; ++y)
    std::memcpy(&out[static_cast<size_t>(y) * w * 4], static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch,
                static_cast<size_t>(w) * 4);
  SDL_FreeSurface(s);
  return out;
}

}  // namespace

TEST(AppIconTest, CommittedIconsMatchTheGeneratorAtEverySize) {
  const std::string root = std::string(TOWERSTACK_SOURCE_DIR) + "/packaging/icons/hicolor/";
  for (int size : AssetGen::AppIconSizes()) {
    SCOPED_TRACE(size);
    int w = 0, h = 0;
    std::vector<uint8_t> committed = DecodeRgba(root + AssetGen::AppIconRelativePath(size), w, h);
    ASSERT_FALSE(committed.empty()) << "cannot decode the " << size << " px icon: " << IMG_GetError()
                                    << " (towerstack-assetgen --icons packaging/icons/hicolor)";
    // The size is settled before any pixel is indexed, since the centre offset below is computed
    // from size and not from w and h.
    ASSERT_EQ(w, size);
    ASSERT_EQ(h, size);
    EXPECT_EQ(committed, AssetGen::AppIcon(size).ToRgba8()) << "regenerate: towerstack-assetgen --icons packaging/icons/hicolor";
    EXPECT_EQ(committed[3], 0) << "the corner should be transparent";
    // Byte offset of the centre pixel: for size 16 it is (8 * 16 + 8) * 4 = 544, so its alpha is
    // byte 547.
    size_t centre = (static_cast<size_t>(size / 2) * size + size / 2) * 4;
    EXPECT_EQ(committed[centre + 3], 255) << "the plate should be opaque";
  }
}

// Small images made on the spot, encoded as a server would send them.
#pragma once

#include "Support/TestApp.h"

#include <SDL.h>
#include <SDL_image.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace Testing {

// A w×h image filled with `rgba` (0xRRGGBBAA), as PNG (or JPEG) bytes.
inline std::string EncodeImage(int w, int h, uint32_t rgba, bool jpeg = false) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) throw std::runtime_error(SDL_GetError());
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, rgba >> 24, (rgba >> 16) & 0xff, (rgba >> 8) & 0xff, rgba & 0xff));
  TempDir dir;
  std::string path = dir.File(jpeg ? "image.jpg" : "image.png");
  int rc = jpeg ? IMG_SaveJPG(s, path.c_str(), 95) : IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);
  if (rc != 0) throw std::runtime_error(IMG_GetError());
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace Testing

// The PNG/JPEG header reader that sizes downloaded images before anything is decoded.
#include "Platform/Engine/Web/WebImageRequest.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Engine::ImageHeader h = Engine::ReadImageHeader(data, size);
  if (h.Kind == Engine::ImageHeader::Format::Unknown && (h.Width != 0 || h.Height != 0)) __builtin_trap();
  if (h.Width < 0 || h.Height < 0) __builtin_trap();
  return 0;
}

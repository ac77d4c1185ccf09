// Colours from text ("#RRGGBB", "#RRGGBBAA") as layouts and rich text give them.
#include "Platform/Core/Math.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Core::Color c;
  if (Core::Color::TryParseHex(std::string(reinterpret_cast<const char*>(data), size), c)) {
    // A parsed colour is a colour: every channel within 0..1.
    if (!(c.r >= 0 && c.r <= 1 && c.g >= 0 && c.g <= 1 && c.b >= 0 && c.b <= 1 && c.a >= 0 && c.a <= 1)) __builtin_trap();
  }
  return 0;
}

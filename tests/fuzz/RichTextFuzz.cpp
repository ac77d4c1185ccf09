// Rich text ("<color=#RRGGBB>…</color>") laid out with the game's font, wrapped or not.
#include "FuzzSupport.h"
#include "Platform/Engine/Render/RenderTypes.h"
#include "Platform/Engine/Render/Text.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fuzz::App();
  static const bool registered = (Engine::RegisterRenderTypes(), true);  // the font loader
  (void)registered;
  Engine::TextRenderer& text = Engine::TextRenderer::Current();
  static std::shared_ptr<Engine::Font> font = text.DefaultFont();
  if (!font) __builtin_trap();  // without the font nothing is laid out: no fuzzing at all
  if (size == 0) return 0;
  Engine::TextStyle style;
  style.Size = 8 + data[0] % 40;
  style.Wrap = data[0] & 1;
  std::string_view utf8(reinterpret_cast<const char*>(data) + 1, size - 1);
  Core::Vector2 measured = text.Measure(*font, utf8, style, style.Wrap ? 50.0f + data[0] : 0.0f);
  if (!(measured.x >= 0) || !(measured.y >= 0)) __builtin_trap();
  return 0;
}

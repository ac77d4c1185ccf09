// Test main: headless defaults for SDL (set only when the caller did not choose), and
// sanitizer options for third-party libraries we cannot fix.
#include <gtest/gtest.h>

#include <cstdlib>

extern "C" {
// LeakSanitizer: allocations that third-party libraries keep for the life of the process.
const char* __lsan_default_suppressions() {
  return
      // SDL's video and audio drivers and the X/Wayland client libraries they load keep
      // global state that is never freed.
      "leak:libSDL2\n"
      "leak:libX11\n"
      "leak:libxcb\n"
      "leak:libasound\n"
      "leak:libpulse\n"
      "leak:libdbus\n"
      // fontconfig caches (pulled in by SDL_ttf's FreeType through the system) live forever.
      "leak:libfontconfig\n"
      // Mesa / GPU drivers loaded by SDL's renderer.
      "leak:libGL\n"
      "leak:libEGL\n"
      "leak:dri\n";
}
}

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("SDL_RENDER_DRIVER", "software", 0);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

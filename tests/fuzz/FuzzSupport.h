// What the fuzz programs share: a headless application made once per process, with the
// component types the loader knows and the log kept quiet.
#pragma once

#include "Platform/Core/Log.h"
#include "Platform/Engine/Application.h"

#include <cstdlib>

namespace Fuzz {

// Never destroyed: the engine's own statics may go first at exit, and the program only
// ends when the fuzzing does.
inline Engine::Application& App() {
  static Engine::Application* app = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Loader errors are the expected answer to most inputs; printing them only slows the run.
    Core::Log::SetLevel(Core::LogLevel::Fatal);
    Engine::ApplicationOptions options;
    options.FixedDeltaTime = 1.0 / 60.0;
    return new Engine::Application(options);
  }();
  return *app;
}

}  // namespace Fuzz

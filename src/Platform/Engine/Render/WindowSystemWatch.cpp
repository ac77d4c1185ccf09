/*
 * Turns X errors about a lost window into a single SDL_QUIT event. The Xlib error handler sets an
 * atomic flag and posts the event. The periodic check sends a request that fails once the window
 * is gone, and the teardown helper keeps the handler installed while the window is destroyed.
 * Builds without TOWERSTACK_HAS_X11 get stubs that watch nothing.
 */
#include "Platform/Engine/Render/WindowSystemWatch.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#ifdef TOWERSTACK_HAS_X11
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#endif

namespace Engine {

#ifdef TOWERSTACK_HAS_X11
namespace {
std::atomic<bool> g_quitRequested{false};

int OnXError(Display*, XErrorEvent* error) {
  // Runs inside Xlib: no logging machinery here, only what is safe from any thread.
  const bool drawableGone = error->error_code == BadWindow || error->error_code == BadDrawable ||
                            error->error_code == BadMatch || error->error_code == BadPixmap;
  // exchange returns the old value, so only the first such error posts the event; later ones are
  // swallowed.
  if (drawableGone && !g_quitRequested.exchange(true)) {
    std::fprintf(stderr, "The window system took the window away (X error %d); ending the game\n",
                 static_cast<int>(error->error_code));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  }
  return 0;
}
}  // namespace

void WatchWindowSystem() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return;
  XSetErrorHandler(&OnXError);
}

bool WindowSystemTookWindow() { return g_quitRequested; }

void CheckWindowStillThere(SDL_Window* window) {
  static Uint32 lastCheck = 0;
  const Uint32 now = SDL_GetTicks();
  // Unsigned subtraction survives the tick counter wrapping: 0x10 - 0xFFFFFFF0 is 32 ms.
  if (!window || g_quitRequested || now - lastCheck < 250) return;
  lastCheck = now;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  XWindowAttributes attributes;
  // A window that is gone fails this request, and the watch's handler answers it.
  XErrorHandler previous = XSetErrorHandler(&OnXError);
  // This waits for the reply, so a failure reaches OnXError before the previous handler returns.
  XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes);
  XSetErrorHandler(previous);
}

void DestroyTakenWindow(SDL_Window* window, const std::function<void()>& destroy) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  // Fetched before destroy(), after which the window can no longer be queried.
  Display* display = SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 ? info.info.x11.display : nullptr;
  XErrorHandler previous = XSetErrorHandler(&OnXError);
  destroy();
  // Waits until the server has answered everything sent, so late errors still meet OnXError.
  if (display) XSync(display, False);
  XSetErrorHandler(previous);
}
#else
void WatchWindowSystem() {}
bool WindowSystemTookWindow() { return false; }
void CheckWindowStillThere(SDL_Window*) {}
void DestroyTakenWindow(SDL_Window*, const std::function<void()>& destroy) { destroy(); }
#endif

}  // namespace Engine

// What the window system can do to the window from outside. On X11 a window that another
// client destroys makes the next drawing request fail, and Xlib's default answer to a failed
// request is to end the process on the spot (code 1, nothing saved). The watch answers those
// failures instead: the first one about a drawable asks the application to quit (an SDL_QUIT
// event), so the game ends as when its window is closed.
#pragma once

#include <SDL.h>

#include <functional>

namespace Engine {

// Once a window is open on the "x11" video driver; does nothing elsewhere.
void WatchWindowSystem();
// Asks the window system, at most four times a second, whether the window is still there:
// a window taken away while no drawing request happens to fail would go unnoticed. A window
// that is gone gets the same answer as a failed request (the application is asked to quit).
void CheckWindowStillThere(SDL_Window* window);
// The window system took the window away: tearing it down must expect more failed
// requests (SDL swaps the error handler on its way out, so the watch is put back first).
bool WindowSystemTookWindow();
// Tears the window down with the watch in place: `destroy` runs, then the window system's
// answers to it are taken while the watch still answers failures (SDL's own way out would
// hand them to Xlib's default handler, which ends the process).
void DestroyTakenWindow(SDL_Window* window, const std::function<void()>& destroy);

}  // namespace Engine

/*
 * Opens, resizes and tears down one SDL window with its renderer, or a plain surface with a
 * software renderer when there is no display. Open runs Create once, which settles size, place and
 * renderer, then hands the drawable size to Screen. After that, events from SdlSystem drive
 * OnEvent, which updates focus, placement and the flag that tells Present the shown frame was
 * lost. The copy cache exists only with a software renderer, so Present and SoftwareTarget also
 * use it as the sign of one. Teardown runs from what depends on the renderer down to the window
 * itself.
 */
#include "Platform/Engine/Render/Window.h"

#include "Platform/Core/Log.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/Render/CopyCache.h"
#include "Platform/Engine/Render/RendererChoice.h"
#include "Platform/Engine/Render/Texture.h"
#include "Platform/Engine/Render/WindowSystemWatch.h"
#include "Platform/Engine/Screen.h"
#include "Platform/Engine/Sdl.h"

#include <algorithm>
#include <cstring>

namespace Engine {

// The listener captures `this`, so its id is kept for the destructor to take it out again.
Window::Window() {
  _eventListener = SdlSystem::Current().AddEventListener([this](const SDL_Event& e) { OnEvent(e); });
}

// The Try lookups let the window go even when the application or its SdlSystem is no longer there.
Window::~Window() {
  if (auto* app = Application::TryCurrent())
    if (auto* sdl = app->TryService<SdlSystem>()) sdl->RemoveEventListener(_eventListener);
  Destroy();
}

// A failed Create still returns the window object, with IsOpen false, and the next Open tries
// again. TryCurrent gives nullptr in that state.
Window& Window::Open(const WindowOptions& options) {
  Window& w = Application::Current().Service<Window>();
  if (!w.IsOpen()) w.Create(options);
  return w;
}

Window* Window::TryCurrent() {
  Application* app = Application::TryCurrent();
  Window* w = app ? app->TryService<Window>() : nullptr;
  return w && w->IsOpen() ? w : nullptr;
}

std::string Window::RendererName() const {
  SDL_RendererInfo info;
  if (!_renderer || SDL_GetRendererInfo(_renderer, &info) != 0) return "";
  return info.name;
}

bool Window::Create(const WindowOptions& options) {
  SdlSystem& sdl = SdlSystem::Current();
  // Events are required apart from video, so that a machine without a usable display can still go
  // on headless.
  sdl.Require(SDL_INIT_EVENTS);
  bool videoOk = sdl.Require(SDL_INIT_VIDEO);
  const char* driver = videoOk ? SDL_GetCurrentVideoDriver() : nullptr;
  bool headless = options.Headless || !videoOk || !driver || std::strcmp(driver, "dummy") == 0 ||
                  std::strcmp(driver, "offscreen") == 0;
  _fullscreen = options.Fullscreen;
  if (headless) return CreateHeadless(options.Width, options.Height);

  uint32_t flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.Fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  int width = options.Width, height = options.Height;
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  SDL_Rect usable{};
  // The display that holds the remembered corner is also the one the size is fitted to; without
  // such a corner it is display 0, where SDL centres the window.
  int display = 0;
  if (options.X && options.Y) {
    // A remembered place counts only while a display still shows it.
    SDL_Point corner{*options.X, *options.Y};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
      SDL_Rect bounds;
      // Only the top left corner is tested, and the right and bottom edges are outside: with
      // usable bounds of 1920x1080 at 0,0, a corner at x = 1920 counts only if another display
      // begins there.
      if (SDL_GetDisplayUsableBounds(i, &bounds) == 0 && SDL_PointInRect(&corner, &bounds)) {
        x = *options.X, y = *options.Y, display = i;
        break;
      }
    }
  }
  if (options.FitToDisplay && SDL_GetDisplayUsableBounds(display, &usable) == 0) {
    auto [w, h] = FitSize(width, height, usable.w, usable.h);
    if (w != width || h != height)
      Core::Log::Info("Window {}x{} does not fit the display's usable {}x{}; opening {}x{}", width, height, usable.w,
                      usable.h, w, h);
    width = w, height = h;
  }
  _window = SDL_CreateWindow(options.Title.c_str(), x, y, width, height, flags);
  if (!_window) {
    Core::Log::Warning("No window could be opened ({}); drawing headless", SDL_GetError());
    // Headless takes the requested size, not the one fitted to the display.
    return CreateHeadless(options.Width, options.Height);
  }
  RendererFacts facts = GatherRendererFacts(_window, options.Renderer);
  RendererChoice choice = ChooseRenderer(facts);
  _renderer = CreateRenderer(choice.Driver, options.VSync);
  // A renderer asked for by name gets one attempt. Clearing the request makes ChooseRenderer
  // decide from the other facts, and `choice` must follow, since the steps below read it.
  if (!_renderer && !facts.Requested.empty()) {
    Core::Log::Warning("The renderer \"{}\" asked for by {} could not be made ({}); choosing one", facts.Requested,
                       facts.RequestedBy, SDL_GetError());
    facts.Requested.clear();
    choice = ChooseRenderer(facts);
    _renderer = CreateRenderer(choice.Driver, options.VSync);
  }
  // The recheck needs a live renderer, because it judges the GL renderer actually obtained. If it
  // turns to software, the first renderer must go before the second is made: SDL allows one
  // renderer per window.
  if (_renderer && !choice.Software()) {
    RendererChoice kept = RecheckRenderer(choice, CurrentGlRenderer());
    if (kept.Software()) {
      // The GL driver is loaded by now; what the software renderer saves here is frame time.
      SDL_DestroyRenderer(_renderer);
      _renderer = CreateRenderer(kept.Driver, options.VSync);
    }
    choice = kept;
  }
  // Last resort for a GPU choice that failed. A failed software choice is not tried again and ends
  // in the error below.
  if (!_renderer && !choice.Software()) {
    Core::Log::Warning("No {} renderer ({}); using the software renderer",
                       choice.Driver.empty() ? "GPU" : "\"" + choice.Driver + "\"", SDL_GetError());
    choice = {"software", "the renderer chosen first could not be made"};
    _renderer = CreateRenderer(choice.Driver, options.VSync);
  }
  if (!_renderer) {
    Core::Log::Error("No renderer could be made: {}", SDL_GetError());
    // With both pointers null the window counts as closed, so a later Open starts from the
    // beginning.
    SDL_DestroyWindow(_window);
    _window = nullptr;
    return false;
  }
  // The renderer itself is asked, rather than `choice`, whether it is a software one.
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(_renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE))
    _copies = std::make_unique<CopyCache>(_renderer);
  _focused = (SDL_GetWindowFlags(_window) & SDL_WINDOW_INPUT_FOCUS) != 0;
  // A starting value for a window opened fullscreen, where RememberPlacement returns without
  // reading anything. X and Y may then be SDL_WINDOWPOS_CENTERED, which SDL_SetWindowPosition
  // accepts when fullscreen is left.
  _placement = {x, y, width, height};
  RememberPlacement();
  WatchWindowSystem();
  RefreshScreen();
  Core::Log::Info("Window {}x{} ({} renderer)", Screen::Width(), Screen::Height(), RendererName());
  Core::Log::Info("Renderer \"{}\" chosen: {}", RendererName(), choice.Reason);
  return true;
}

// An empty `driver` lets SDL pick an accelerated renderer; a name must match a render driver
// exactly. The hints are set before SDL_CreateRenderer because SDL reads them while making the
// renderer.
SDL_Renderer* Window::CreateRenderer(const std::string& driver, bool vsync) {
  uint32_t flags = SDL_RENDERER_TARGETTEXTURE;
  if (driver.empty()) {
    if (vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
    return SDL_CreateRenderer(_window, -1, flags | SDL_RENDERER_ACCELERATED);
  }
  const bool software = driver == "software";
  // The software renderer cannot wait for the display; the main loop paces its frames.
  if (vsync && !software) flags |= SDL_RENDERER_PRESENTVSYNC;
  if (software) {
    // On X11 straight into the window's shared-memory framebuffer: SDL's default would stream
    // it through a GL texture, loading the GL driver after all. Elsewhere (Wayland) that
    // texture is the only way SDL has.
    if (const char* video = SDL_GetCurrentVideoDriver(); video && std::strcmp(video, "x11") == 0)
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  } else {
    // SDL batches only the renderers it picks itself; nothing here calls GL around it.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  }
  // SDL_CreateRenderer takes an index, not a name, so the name is looked up first.
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
    SDL_RendererInfo info{};
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name && driver == info.name)
      return SDL_CreateRenderer(_window, i, flags);
  }
  // Sets SDL's error text, which the warnings in Create print.
  SDL_SetError("there is no render driver \"%s\"", driver.c_str());
  return nullptr;
}

// Also serves SetSize when already headless. The new surface and renderer are complete before the
// old ones are touched, so a failure leaves the old pair in use. A width or height of zero or less
// becomes the default.
bool Window::CreateHeadless(int width, int height) {
  _headless = true;
  width = width > 0 ? width : Screen::kDefaultWidth;
  height = height > 0 ? height : Screen::kDefaultHeight;
  // ARGB8888 is the format SDL's software blitters are fastest on.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (!renderer) {
    Core::Log::Error("The headless renderer could not be made: {}", SDL_GetError());
    if (surface) SDL_FreeSurface(surface);
    return false;
  }
  // The old cache was built on the old renderer and goes first; then textures forget that
  // renderer, it is destroyed, and only then is the surface it drew into freed.
  _copies.reset();
  if (_renderer) {
    Texture::ForgetRenderer(_renderer);
    SDL_DestroyRenderer(_renderer);
  }
  if (_surface) SDL_FreeSurface(_surface);
  _surface = surface;
  _renderer = renderer;
  _copies = std::make_unique<CopyCache>(renderer);
  Screen::SetSize(width, height, 1.0f);
  return true;
}

void Window::Present(bool changed) {
  if (!_renderer) return;
  // A software renderer's window still shows the last frame unless the window system lost
  // it; a GPU renderer's back buffer is undefined after each present, so it always draws.
  if (!changed && _copies && !_headless && !_shownLost) return;
  // One loss costs one extra present; after it, unchanged frames are skipped again.
  _shownLost = false;
  SDL_RenderPresent(_renderer);
}

SDL_Surface* Window::SoftwareTarget() const {
  if (!_copies) return nullptr;
  if (_headless) return _surface;
  // SDL owns this surface and replaces it when the window is resized, so it is fetched on each
  // call and must be neither stored nor freed.
  return _window ? SDL_GetWindowSurface(_window) : nullptr;
}

void Window::Destroy() {
  _copies.reset();
  // Each pointer is cleared once released, so running these steps again does nothing. The renderer
  // goes before the surface or window it draws into.
  auto destroy = [this] {
    if (_renderer) {
      Texture::ForgetRenderer(_renderer);
      SDL_DestroyRenderer(_renderer);
      _renderer = nullptr;
    }
    if (_surface) SDL_FreeSurface(_surface);
    _surface = nullptr;
    if (_window) SDL_DestroyWindow(_window);
    _window = nullptr;
  };
  if (_window && WindowSystemTookWindow())
    DestroyTakenWindow(_window, destroy);
  else
    destroy();
}

// Headless there is no window, and CreateHeadless has set the size itself. For a window 540 points
// wide with 1080 pixels of output the scale is 2.
void Window::RefreshScreen() {
  if (!_window || !_renderer) return;
  int pw = 0, ph = 0, w = 0, h = 0;
  SDL_GetRendererOutputSize(_renderer, &pw, &ph);
  SDL_GetWindowSize(_window, &w, &h);
  Screen::SetSize(pw, ph, w > 0 ? static_cast<float>(pw) / static_cast<float>(w) : 1.0f);
}

std::pair<int, int> Window::FitSize(int width, int height, int usableWidth, int usableHeight) {
  // Room for the title bar and the frame the window manager adds around the client area.
  constexpr int kDecorationHeight = 48, kDecorationWidth = 16;
  int maxW = usableWidth - kDecorationWidth, maxH = usableHeight - kDecorationHeight;
  // Sizes that already fit, or that make no sense, come back unchanged. Past this line at least
  // one side is too long, so the scale is below 1 and nothing is enlarged.
  if (width <= 0 || height <= 0 || maxW <= 0 || maxH <= 0 || (width <= maxW && height <= maxH)) return {width, height};
  // For 540x960 on a usable 1366x768 the limits are 1350x720, the scale is min(2.5, 0.75) = 0.75
  // and the result is 405x720.
  double scale = std::min(static_cast<double>(maxW) / width, static_cast<double>(maxH) / height);
  return {std::max(1, static_cast<int>(width * scale)), std::max(1, static_cast<int>(height * scale))};
}

void Window::RememberPlacement() {
  if (!_window || _fullscreen) return;
  // A maximised, minimised or fullscreen size would overwrite the normal one that leaving
  // fullscreen restores. SDL's desktop fullscreen includes the SDL_WINDOW_FULLSCREEN bit, so this
  // mask catches it.
  if (SDL_GetWindowFlags(_window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) return;
  SDL_GetWindowPosition(_window, &_placement.X, &_placement.Y);
  SDL_GetWindowSize(_window, &_placement.Width, &_placement.Height);
}

void Window::SetFullscreen(bool fullscreen) {
  if (_fullscreen == fullscreen) return;
  // Must come before `_fullscreen` is set, because RememberPlacement does nothing once it is.
  if (fullscreen) RememberPlacement();
  _fullscreen = fullscreen;
  if (!_window) return;
  if (SDL_SetWindowFullscreen(_window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Core::Log::Warning("Fullscreen could not be {}: {}", fullscreen ? "entered" : "left", SDL_GetError());
  } else {
    Core::Log::Info("Fullscreen {}", fullscreen ? "entered" : "left");
  }
  // Back to the size and place the window had, whatever the window manager chose meanwhile.
  if (!fullscreen && _placement.Width > 0 && _placement.Height > 0) {
    SDL_SetWindowSize(_window, _placement.Width, _placement.Height);
    SDL_SetWindowPosition(_window, _placement.X, _placement.Y);
  }
  RefreshScreen();
}

void Window::SetSize(int width, int height) {
  if (width <= 0 || height <= 0) return;
  // A successful headless resize replaces renderer, surface and copy cache, so pointers taken
  // earlier from SdlRenderer, SoftwareTarget or Copies must be fetched again.
  if (_headless) {
    CreateHeadless(width, height);
    return;
  }
  if (!_window) return;
  SDL_SetWindowSize(_window, width, height);
  RefreshScreen();
}

uint32_t Window::AddFocusListener(FocusListener listener) { return _focusListeners.AddNumbered(std::move(listener)); }

void Window::RemoveFocusListener(uint32_t id) { _focusListeners.RemoveNumbered(id); }

void Window::SetFocused(bool focused) {
  if (_focused == focused) return;
  // Stored before the dispatch, so a listener that calls HasFocus sees the new state. Repeated
  // events with the same state reach no listener.
  _focused = focused;
  _focusListeners.Dispatch([focused](const FocusListener& fn) { fn(focused); }, "focus listener");
}

void Window::OnEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      Application::Current().Quit(0);
      break;
    case SDL_WINDOWEVENT: {
      // Synthetic events (tests) carry no window id.
      if (_window && e.window.windowID != 0 && e.window.windowID != SDL_GetWindowID(_window)) break;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          Application::Current().Quit(0);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          SetFocused(true);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          SetFocused(false);
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        // SDL can send both events for one resize; handling them twice does no harm, as each step
        // just reads the current state again.
        case SDL_WINDOWEVENT_RESIZED:
          _shownLost = true;
          RefreshScreen();
          RememberPlacement();
          break;
        case SDL_WINDOWEVENT_MOVED:
          RememberPlacement();
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
          _shownLost = true;
          break;
        default:
          break;
      }
      break;
    }
    case SDL_KEYDOWN:
      // Key repeats are ignored, so holding F11 toggles once instead of flickering between the
      // modes.
      if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) SetFullscreen(!_fullscreen);
      break;
    default:
      break;
  }
}

}  // namespace Engine

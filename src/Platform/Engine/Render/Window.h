// The window and the SDL renderer everything draws through.
//
// Window::Open (called once by the program, or by a test) makes the window: portrait
// 540×960 by default, resizable, high-DPI aware; Screen gets the drawable size in pixels
// and the pixel scale (drawable pixels per window point). With a display the renderer is
// chosen as RendererChoice.h describes (a GPU renderer with vsync where GL is accelerated,
// SDL's software renderer on the window's own framebuffer elsewhere). Headless (the "dummy" or
// "offscreen" video driver, or Headless set) there is no window on screen: the software
// renderer draws into a surface of the requested size, pixel for pixel the same on every run.
//
// Events come from SdlSystem's pump: closing the window (or SDL_QUIT) quits the
// application with code 0; F11 toggles fullscreen; focus changes reach the focus
// listeners (the game opens its pause menu when focus is lost).
#pragma once

#include "Platform/Core/ListenerList.h"

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine {

class CopyCache;

struct WindowOptions {
  std::string Title = "TowerStack";
  int Width = 540;  // window points (pixels when headless)
  int Height = 960;
  // Position on the desktop; centred when unset or off every display.
  std::optional<int> X, Y;
  // A window larger than the display's usable area (without panels and title bar) is
  // shrunk to fit, keeping its aspect.
  bool FitToDisplay = true;
  bool Fullscreen = false;
  bool VSync = true;
  // A render driver by name ("software", "opengl", ...); "" or "auto": chosen (RendererChoice.h).
  std::string Renderer;
  bool Headless = false;  // forced; also chosen for the dummy/offscreen video drivers
};

class Window {
 public:
  Window();
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Opens the application's window (once; later calls return the open one).
  static Window& Open(const WindowOptions& options = {});
  // The open window, or nullptr.
  static Window* TryCurrent();

  bool IsOpen() const { return _renderer != nullptr; }
  bool IsHeadless() const { return _headless; }
  SDL_Renderer* SdlRenderer() const { return _renderer; }
  // The surface SDL's software renderer draws the screen into (nullptr on a GPU renderer).
  SDL_Surface* SoftwareTarget() const;
  // Shows the frame drawn. `changed` false: the frame is the last one again, which a software
  // renderer's window still shows unless the window system lost it.
  void Present(bool changed = true);
  // Scaled copies for the software renderer (nullptr on a GPU renderer).
  CopyCache* Copies() const { return _copies.get(); }
  SDL_Window* SdlWindow() const { return _window; }
  // Name of the SDL render driver in use ("software", "opengl", ...).
  std::string RendererName() const;

  void SetFullscreen(bool fullscreen);
  bool IsFullscreen() const { return _fullscreen; }
  // Window points; headless, the drawing surface's pixels.
  void SetSize(int width, int height);
  bool HasFocus() const { return _focused; }
  // The window's place and size when not fullscreen (the last one seen), for the next launch.
  struct Placement {
    int X = 0, Y = 0, Width = 0, Height = 0;
  };
  Placement NormalPlacement() const { return _placement; }
  // `width`×`height` shrunk to fit `usableWidth`×`usableHeight` (minus room for a title bar
  // and borders), keeping the aspect.
  static std::pair<int, int> FitSize(int width, int height, int usableWidth, int usableHeight);

  using FocusListener = std::function<void(bool focused)>;
  uint32_t AddFocusListener(FocusListener listener);
  void RemoveFocusListener(uint32_t id);

 private:
  bool Create(const WindowOptions& options);
  SDL_Renderer* CreateRenderer(const std::string& driver, bool vsync);
  bool CreateHeadless(int width, int height);
  void Destroy();
  void OnEvent(const SDL_Event& event);
  void RefreshScreen();
  void SetFocused(bool focused);
  void RememberPlacement();

  SDL_Window* _window = nullptr;
  SDL_Renderer* _renderer = nullptr;
  SDL_Surface* _surface = nullptr;  // headless drawing surface
  std::unique_ptr<CopyCache> _copies;
  bool _headless = false;
  bool _fullscreen = false;
  bool _focused = true;
  bool _shownLost = false;
  Placement _placement;
  uint32_t _eventListener = 0;
  Core::ListenerList<FocusListener> _focusListeners;
};

}  // namespace Engine

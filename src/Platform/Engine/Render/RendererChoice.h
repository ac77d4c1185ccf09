// Which SDL renderer a window gets, and why.
//
// A GPU renderer pays for itself only on a GPU: where the only OpenGL is a software
// rasteriser (Mesa's llvmpipe, softpipe or swrast), SDL's "opengl" renderer draws through a
// second software pipeline, is no faster than SDL's own software renderer and costs ~70 MB
// more (the GL driver and LLVM). So, unless a driver is asked for by name:
//   - the software renderer where nothing could accelerate GL: no GPU device node, an X
//     server without direct rendering (Xvfb, most VNC servers), or Mesa told to draw in
//     software (LIBGL_ALWAYS_SOFTWARE, GALLIUM_DRIVER);
//   - else SDL's first accelerated renderer, kept unless its GL_RENDERER names a software
//     rasteriser (then the window falls back to the software renderer).
// A driver asked for (the --renderer flag, else SDL_RENDER_DRIVER) is used as it is.
#pragma once

#include <SDL.h>

#include <string>
#include <string_view>

namespace Engine {

struct RendererFacts {
  std::string Requested;    // a render driver asked for by name ("" or "auto": choose)
  std::string RequestedBy;  // where the request came from, for the log
  std::string SoftwareGlBy;  // the setting that makes Mesa draw in software ("" when none)
  bool GpuDevice = true;     // a GPU device node is there (/dev/dri, /dev/nvidia0, /dev/dxg)
  // The display offers direct GL rendering (an X server with DRI2, DRI3 or NVIDIA's GLX);
  // true off X11, where the device nodes decide.
  bool DirectGl = true;
  std::string DisplayName;  // for the log: the X display, when DirectGl is false
};

struct RendererChoice {
  // The SDL render driver to create; "" means SDL's first accelerated one.
  std::string Driver;
  std::string Reason;
  bool Software() const { return Driver == "software"; }
};

RendererChoice ChooseRenderer(const RendererFacts& facts);
// Once the chosen renderer is made, with its GL_RENDERER ("" when it has none): a renderer
// SDL picked on its own gives way to the software one when its GL is a software rasteriser;
// one asked for by name stays.
RendererChoice RecheckRenderer(const RendererChoice& made, std::string_view glRenderer);
// GL_RENDERER strings of software rasterisers.
bool IsSoftwareRasteriser(std::string_view glRenderer);

// The facts of this process and display: the environment, /dev and, on X11, the server's
// extensions (asked on the window's own connection). `requested` is the --renderer flag.
RendererFacts GatherRendererFacts(SDL_Window* window, const std::string& requested);
// GL_RENDERER of the current GL context ("" when there is none).
std::string CurrentGlRenderer();

}  // namespace Engine

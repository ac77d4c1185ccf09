/*
 * Settles which SDL renderer a window gets, in two passes. GatherRendererFacts reads the
 * environment, the device nodes and the X server into a plain struct, and ChooseRenderer turns
 * that struct into a driver name and a reason without touching the system. Once a renderer exists,
 * the string from CurrentGlRenderer goes to RecheckRenderer, which can still turn an automatic
 * choice into the software one.
 */
#include "Platform/Engine/Render/RendererChoice.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#ifdef TOWERSTACK_HAS_X11
#include <X11/Xlib.h>
#endif

namespace Engine {

namespace {
std::string Lower(std::string_view s) {
  std::string out(s);
  // The unsigned char parameter keeps bytes above 127 from reaching std::tolower as negative
  // values, which is undefined.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// Mesa's reading of a boolean variable.
bool EnvTrue(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return false;
  const std::string s = Lower(v);
  return s == "1" || s == "true" || s == "yes" || s == "y";
}
}  // namespace

RendererChoice ChooseRenderer(const RendererFacts& facts) {
  if (!facts.Requested.empty() && Lower(facts.Requested) != "auto")
    return {Lower(facts.Requested), "asked for by " + (facts.RequestedBy.empty() ? "name" : facts.RequestedBy)};
  // With no explicit request, the first test that rules out accelerated GL also supplies the
  // logged reason.
  if (!facts.SoftwareGlBy.empty())
    return {"software", facts.SoftwareGlBy + " makes OpenGL a software rasteriser"};
  if (!facts.GpuDevice) return {"software", "no GPU device, so OpenGL could only be a software rasteriser"};
  if (!facts.DirectGl)
    return {"software", "the display " + facts.DisplayName +
                            " offers no direct rendering, so OpenGL would be a software rasteriser"};
  return {"", "a GPU device and direct rendering are there"};
}

RendererChoice RecheckRenderer(const RendererChoice& made, std::string_view glRenderer) {
  if (glRenderer.empty()) return made;
  const std::string gl(glRenderer);
  // Only an empty Driver can be overturned: "opengl" asked for by name on llvmpipe stays, and just
  // gains the GL string in its reason.
  if (made.Driver.empty() && IsSoftwareRasteriser(gl))
    return {"software", "OpenGL is \"" + gl + "\", a software rasteriser"};
  return {made.Driver, made.Reason + " (OpenGL: " + gl + ")"};
}

bool IsSoftwareRasteriser(std::string_view glRenderer) {
  const std::string s = Lower(glRenderer);
  // Searched for as substrings of the lowered string, so entries must be lower case.
  static constexpr std::array<const char*, 7> kNames = {"llvmpipe",  "softpipe",            "software rasterizer",
                                                        "swrast",    "basic render driver", "gdi generic",
                                                        "swr ("};
  for (const char* name : kNames)
    if (s.find(name) != std::string::npos) return true;
  return false;
}

RendererFacts GatherRendererFacts(SDL_Window* window, const std::string& requested) {
  RendererFacts facts;
  // "--renderer auto" counts as no request, so SDL_RENDER_DRIVER still applies after it.
  if (!requested.empty() && Lower(requested) != "auto") {
    facts.Requested = requested;
    facts.RequestedBy = "--renderer";
  } else if (const char* env = std::getenv("SDL_RENDER_DRIVER"); env && *env) {
    facts.Requested = env;
    facts.RequestedBy = "SDL_RENDER_DRIVER";
  }
  if (EnvTrue("LIBGL_ALWAYS_SOFTWARE")) {
    facts.SoftwareGlBy = "LIBGL_ALWAYS_SOFTWARE";
  } else if (const char* gallium = std::getenv("GALLIUM_DRIVER")) {
    const std::string g = Lower(gallium);
    if (g == "llvmpipe" || g == "softpipe" || g == "swr") facts.SoftwareGlBy = "GALLIUM_DRIVER=" + g;
  }
#ifdef __linux__
  // With an error_code, opening a missing /dev/dri gives an end iterator instead of an exception,
  // and the loop is skipped.
  std::error_code ec;
  facts.GpuDevice = false;
  for (const char* node : {"/dev/nvidiactl", "/dev/dxg"})
    if (std::filesystem::exists(node, ec)) facts.GpuDevice = true;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) facts.GpuDevice = true;
  }
#endif
#ifdef TOWERSTACK_HAS_X11
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo reads the version to learn the struct's layout, so it must be filled in
  // first.
  SDL_VERSION(&info.version);
  if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display) {
    Display* display = info.info.x11.display;
    int opcode = 0, event = 0, error = 0;
    // The default of true is withdrawn only for a real X11 window; any one of the three extensions
    // restores it.
    facts.DirectGl = false;
    for (const char* extension : {"DRI3", "DRI2", "NV-GLX"})
      if (XQueryExtension(display, extension, &opcode, &event, &error)) facts.DirectGl = true;
    facts.DisplayName = DisplayString(display);
  }
#else
  (void)window;
#endif
  return facts;
}

std::string CurrentGlRenderer() {
  // glGetString means something only with a current context, so this test comes before the lookup.
  if (!SDL_GL_GetCurrentContext()) return "";
  using GetString = const unsigned char* (*)(unsigned int);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned int kGlRenderer = 0x1F01;
  const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
  return name ? reinterpret_cast<const char*>(name) : "";
}

}  // namespace Engine

// Which renderer a window gets: the software one wherever OpenGL could only be a software
// rasteriser, a GPU one elsewhere, and a driver asked for by name always.
#include "Platform/Engine/Render/RendererChoice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

using Engine::RendererFacts;

// Sets (or with nullopt unsets) an environment variable for one scope.
class ScopedEnv {
 public:
  // Takes over the variable at construction and remembers what it held, so the destructor can undo
  // the change even when a test leaves its scope early.
  ScopedEnv(const char* name, std::optional<std::string> value) : _name(name) {
    // Copied into a string before the variable changes, because a later setenv or unsetenv may
    // invalidate the pointer getenv returned.
    if (const char* old = std::getenv(name)) _old = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  // A variable that was absent is unset again rather than left empty. Scopes on the same variable
  // must end in reverse order of creation, as locals do, or an older value would be restored too
  // soon.
  ~ScopedEnv() {
    if (_old)
      setenv(_name, _old->c_str(), 1);
    else
      unsetenv(_name);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the string literals used here
  // do.
  const char* _name;
  std::optional<std::string> _old;
};

// Default facts stand for a machine with a GPU and direct rendering and no request. Each case
// below changes only the fields it is about, so a changed default would shift them all.
RendererFacts Gpu() { return {}; }

}  // namespace

TEST(RendererChoiceTest, SoftwareWhereOpenGlCannotBeAcceleratedAndANamedDriverAlways) {
  struct Case {
    const char* What;
    RendererFacts Facts;
    const char* Driver;    // "" = SDL's first accelerated renderer
    const char* InReason;  // a part of the reason the log gives
  };
  RendererFacts noDevice = Gpu();
  noDevice.GpuDevice = false;
  RendererFacts xvfb = Gpu();
  xvfb.DirectGl = false;
  xvfb.DisplayName = ":77";
  RendererFacts mesaSoftware = Gpu();
  mesaSoftware.SoftwareGlBy = "LIBGL_ALWAYS_SOFTWARE";
  // Built on the facts without a device, which alone give "software", so "opengl" can only come
  // from the request. The mixed case of "OpenGL" also checks that the choice carries the
  // lower-case name.
  RendererFacts asked = noDevice;
  asked.Requested = "OpenGL";
  asked.RequestedBy = "SDL_RENDER_DRIVER";
  RendererFacts askedSoftware = Gpu();
  askedSoftware.Requested = "software";
  askedSoftware.RequestedBy = "--renderer";
  // Same starting point as above, but here the result has to match the case with no request at
  // all.
  RendererFacts autoAsked = noDevice;
  autoAsked.Requested = "auto";
  const Case cases[] = {
      {"a GPU with direct rendering", Gpu(), "", "GPU device"},
      {"no GPU device node", noDevice, "software", "no GPU device"},
      {"an X server without direct rendering", xvfb, "software", ":77"},
      {"Mesa told to draw in software", mesaSoftware, "software", "LIBGL_ALWAYS_SOFTWARE"},
      {"a driver by name beats every fact", asked, "opengl", "SDL_RENDER_DRIVER"},
      {"software by name on a GPU", askedSoftware, "software", "--renderer"},
      {"auto by name is no request", autoAsked, "software", "no GPU device"},
  };
  for (const Case& c : cases) {
    Engine::RendererChoice choice = Engine::ChooseRenderer(c.Facts);
    EXPECT_EQ(choice.Driver, c.Driver) << c.What;
    EXPECT_NE(choice.Reason.find(c.InReason), std::string::npos) << c.What << ": " << choice.Reason;
  }
}

TEST(RendererChoiceTest, SoftwareRasterisersAreToldFromGpusByTheirGlRendererString) {
  for (const char* software : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Software Rasterizer",
                               "Mesa DRI swrast", "SWR (LLVM 11.0.1, 256 bits)", "zink (llvmpipe (LLVM 15.0.6))",
                               "D3D12 (Microsoft Basic Render Driver)", "GDI Generic"})
    EXPECT_TRUE(Engine::IsSoftwareRasteriser(software)) << software;
  // The first name contains "LLVM" although it is a GPU, so that word alone must not count as a
  // software rasteriser. An empty name must not count either.
  for (const char* gpu : {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)",
                          "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2",
                          "virgl (ANGLE (Apple, Apple M1, OpenGL 4.1))", ""})
    EXPECT_FALSE(Engine::IsSoftwareRasteriser(gpu)) << gpu;
}

TEST(RendererChoiceTest, AnAcceleratedRendererOnASoftwareRasteriserGivesWayUnlessItWasAskedFor) {
  // An empty driver marks an automatic pick, which the recheck may replace; a named one is kept,
  // and only its reason gains the OpenGL name.
  const Engine::RendererChoice picked{"", "a GPU device and direct rendering are there"};
  const Engine::RendererChoice asked{"opengl", "asked for by SDL_RENDER_DRIVER"};
  struct Case {
    Engine::RendererChoice Made;
    const char* Gl;
    const char* Driver;
    const char* InReason;
  };
  const Case cases[] = {
      {picked, "llvmpipe (LLVM 15.0.6, 256 bits)", "software", "\"llvmpipe (LLVM 15.0.6, 256 bits)\", a software"},
      {picked, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "", "(OpenGL: Mesa Intel(R) UHD Graphics 620 (KBL GT2))"},
      {picked, "", "", "direct rendering are there"},  // not a GL renderer
      {asked, "llvmpipe (LLVM 15.0.6, 256 bits)", "opengl", "SDL_RENDER_DRIVER (OpenGL: llvmpipe"},
  };
  for (const Case& c : cases) {
    Engine::RendererChoice kept = Engine::RecheckRenderer(c.Made, c.Gl);
    EXPECT_EQ(kept.Driver, c.Driver) << c.Gl;
    EXPECT_NE(kept.Reason.find(c.InReason), std::string::npos) << kept.Reason;
  }
}

TEST(RendererChoiceTest, TheFlagOutranksTheEnvironmentAndMesaSettingsAreReadAsMesaReadsThem) {
  ScopedEnv driver("SDL_RENDER_DRIVER", "opengl");
  // Unset for the whole test, so a value from the machine running it can't fill SoftwareGlBy.
  ScopedEnv gallium("GALLIUM_DRIVER", std::nullopt);
  {
    ScopedEnv always("LIBGL_ALWAYS_SOFTWARE", "0");
    RendererFacts facts = Engine::GatherRendererFacts(nullptr, "");
    EXPECT_EQ(facts.Requested, "opengl");
    EXPECT_EQ(facts.RequestedBy, "SDL_RENDER_DRIVER");
    EXPECT_EQ(facts.SoftwareGlBy, "") << "0 turns Mesa's software drawing off";
    facts = Engine::GatherRendererFacts(nullptr, "software");
    EXPECT_EQ(facts.Requested, "software");
    EXPECT_EQ(facts.RequestedBy, "--renderer");
    facts = Engine::GatherRendererFacts(nullptr, "auto");
    EXPECT_EQ(facts.RequestedBy, "SDL_RENDER_DRIVER") << "--renderer auto leaves the choice to the variable";
  }
  {
    // Hides the outer "opengl" for this block only; the destructor brings it back at the closing
    // brace.
    ScopedEnv empty("SDL_RENDER_DRIVER", "");
    ScopedEnv always("LIBGL_ALWAYS_SOFTWARE", "true");
    RendererFacts facts = Engine::GatherRendererFacts(nullptr, "");
    EXPECT_EQ(facts.Requested, "") << "an empty variable asks for nothing";
    EXPECT_EQ(facts.SoftwareGlBy, "LIBGL_ALWAYS_SOFTWARE");
  }
  {
    ScopedEnv always("LIBGL_ALWAYS_SOFTWARE", std::nullopt);
    ScopedEnv llvmpipe("GALLIUM_DRIVER", "llvmpipe");
    EXPECT_EQ(Engine::GatherRendererFacts(nullptr, "").SoftwareGlBy, "GALLIUM_DRIVER=llvmpipe");
    // Nested on the same variable: this one saves "llvmpipe" and is destroyed first, putting that
    // back, then the outer one returns the variable to unset.
    ScopedEnv iris("GALLIUM_DRIVER", "iris");
    EXPECT_EQ(Engine::GatherRendererFacts(nullptr, "").SoftwareGlBy, "");
  }
}

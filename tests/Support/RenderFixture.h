// A headless application with a small software-rendered window, render types and
// loaders registered, and a temporary asset folder the test fills with textures.
#pragma once

#include "Platform/Engine/AssetSource.h"
#include "Platform/Engine/Assets.h"
#include "Platform/Engine/Render/Camera.h"
#include "Platform/Engine/Render/CopyCache.h"
#include "Platform/Engine/Render/RenderImage.h"
#include "Platform/Engine/Render/RenderTypes.h"
#include "Platform/Engine/Render/Renderer.h"
#include "Platform/Engine/Render/Window.h"
#include "Platform/Engine/SceneObject.h"
#include "Platform/Engine/World.h"
#include "Support/TestApp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include <algorithm>

namespace Testing {

class RenderFixture : public ::testing::Test {
 protected:
  static constexpr int kWidth = 200;
  static constexpr int kHeight = 200;

  void SetUp() override {
    Engine::RegisterRenderTypes();
    Engine::WindowOptions options;
    options.Width = kWidth;
    options.Height = kHeight;
    // A test that checks the accelerated renderers runs a copy of itself with a real
    // window (see RenderTests' tiled line on the GPU renderer).
    options.Headless = std::getenv("TOWERSTACK_TEST_WINDOWED") == nullptr;
    Engine::Window::Open(options);
    UseAssets();
  }

  // Re-reads the asset folder (after the test wrote files into it).
  void UseAssets() { app.World().SetAssetSource(std::make_shared<Engine::DirectoryAssetSource>(assets.Path())); }

  // A solid-colour PNG of w×h pixels in the asset folder.
  void WritePng(const std::string& name, int w, int h, Engine::Pixel color) {
    Engine::RenderImage image(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) image.Set(x, y, color);
    ASSERT_TRUE(image.SavePng(assets.File(name + ".png")));
  }
  void WriteFile(const std::string& name, const std::string& text) { std::ofstream(assets.File(name)) << text; }

  // The next frame, as presented.
  Engine::RenderImage Capture() {
    Engine::RenderImage out;
    Engine::Renderer::Current().RequestCapture(0, [&](const Engine::RenderImage& image) { out.CopyFrom(image); });
    app.Step();
    return out;
  }

  // A camera looking along +z that clears to black; orthographic size 5 (20 px per unit).
  Engine::Camera& MakeCamera(Core::Vector3 position = {0, 0, -10}, bool orthographic = true) {
    auto& o = Engine::SceneObject::Create("Camera");
    o.GetTransform().SetPosition(position);
    auto& c = o.AddComponent<Engine::Camera>();
    c.Orthographic = orthographic;
    c.OrthographicSize = 5;
    c.ClearFlags = Engine::CameraClear::SolidColor;
    c.BackgroundColor = Core::Color::Black();
    return c;
  }

  TestApp app;
  TempDir assets;
};

// The same, drawing straight into the window's ARGB8888 software pixels and its copy cache.
class SoftwareTargetFixture : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    window = Engine::Window::TryCurrent();
    ASSERT_NE(window, nullptr);
    target = window->SoftwareTarget();
    copies = window->Copies();
    ASSERT_NE(target, nullptr);
    ASSERT_NE(copies, nullptr);
    ASSERT_EQ(target->format->format, SDL_PIXELFORMAT_ARGB8888);
  }

  // The whole target, row by row, from and into a packed image.
  void PutPixels(const std::vector<uint32_t>& image) {
    for (int y = 0; y < target->h; ++y)
      std::copy_n(image.begin() + ptrdiff_t(y) * target->w, target->w,
                  reinterpret_cast<uint32_t*>(static_cast<Uint8*>(target->pixels) + y * target->pitch));
  }
  std::vector<uint32_t> TakePixels() const {
    std::vector<uint32_t> out(size_t(target->w) * target->h);
    for (int y = 0; y < target->h; ++y)
      std::copy_n(reinterpret_cast<const uint32_t*>(static_cast<const Uint8*>(target->pixels) + y * target->pitch),
                  target->w, out.begin() + ptrdiff_t(y) * target->w);
    return out;
  }

  Engine::Window* window = nullptr;
  SDL_Surface* target = nullptr;
  Engine::CopyCache* copies = nullptr;
};

// Pixel colour within a tolerance per channel.
inline bool Near(Engine::Pixel a, Engine::Pixel b, int tolerance = 2) {
  return std::abs(a.R - b.R) <= tolerance && std::abs(a.G - b.G) <= tolerance && std::abs(a.B - b.B) <= tolerance;
}

}  // namespace Testing

namespace Engine {
inline std::ostream& operator<<(std::ostream& os, const Pixel& p) {
  return os << "(" << int(p.R) << "," << int(p.G) << "," << int(p.B) << "," << int(p.A) << ")";
}
}  // namespace Engine

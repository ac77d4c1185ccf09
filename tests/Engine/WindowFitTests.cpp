// The first window fits the display's usable area and keeps its aspect.
#include "Platform/Engine/Render/Window.h"

#include <gtest/gtest.h>

TEST(WindowFitTest, ALargeWindowShrinksToTheUsableAreaKeepingItsAspect) {
  struct Case {
    int W, H, UsableW, UsableH, ExpectW, ExpectH;
  };
  const Case cases[] = {
      {540, 960, 1920, 1040, 540, 960},   // fits
      {540, 960, 1366, 728, 382, 680},    // a 768-px screen with a panel
      {540, 960, 1280, 1024, 540, 960},   // exactly room for the title bar
      {1280, 720, 1024, 700, 1008, 567},  // landscape, limited by the width
      {540, 960, 0, 0, 540, 960},         // no display information
  };
  for (const Case& c : cases) {
    auto [w, h] = Engine::Window::FitSize(c.W, c.H, c.UsableW, c.UsableH);
    EXPECT_EQ(w, c.ExpectW) << c.W << "x" << c.H << " in " << c.UsableW << "x" << c.UsableH;
    EXPECT_EQ(h, c.ExpectH) << c.W << "x" << c.H << " in " << c.UsableW << "x" << c.UsableH;
    if (c.UsableH > 0) {
      EXPECT_NEAR(static_cast<double>(w) / h, static_cast<double>(c.W) / c.H, 0.01);
    }
  }
}

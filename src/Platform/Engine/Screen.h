// The screen the game draws to: size in pixels and the safe area. The window sets
// these when it opens or resizes; headless runs keep the default portrait 540×960.
// Screen coordinates have their origin at the bottom left, x right, y up.
#pragma once

#include "Platform/Core/Math.h"

namespace Engine {

class Screen {
 public:
  static int Width() { return _width; }
  static int Height() { return _height; }
  // Drawable pixels per window point (2 on a high-DPI display).
  static float PixelScale() { return _pixelScale; }
  // Safe area in screen pixels (origin bottom left); the whole screen unless set.
  static Core::Rect SafeArea();

  static void SetSize(int width, int height, float pixelScale = 1.0f);
  static void SetSafeArea(Core::Rect area);
  static void Reset();

  static constexpr int kDefaultWidth = 540;
  static constexpr int kDefaultHeight = 960;

 private:
  static int _width, _height;
  static float _pixelScale;
  static bool _hasSafeArea;
  static Core::Rect _safeArea;
};

}  // namespace Engine

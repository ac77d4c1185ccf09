/*
 * Holds the screen state in statics: SetSize and SetSafeArea store it, SafeArea falls back to the
 * whole screen, and Reset restores the defaults.
 */
#include "Platform/Engine/Screen.h"

namespace Engine {

int Screen::_width = Screen::kDefaultWidth;
int Screen::_height = Screen::kDefaultHeight;
float Screen::_pixelScale = 1.0f;
bool Screen::_hasSafeArea = false;
Core::Rect Screen::_safeArea;

Core::Rect Screen::SafeArea() {
  if (_hasSafeArea) return _safeArea;
  return {0, 0, static_cast<float>(_width), static_cast<float>(_height)};
}

void Screen::SetSize(int width, int height, float pixelScale) {
  // Sizes of 0 or less become 1, so an aspect ratio taken from them never divides by zero.
  _width = width > 0 ? width : 1;
  _height = height > 0 ? height : 1;
  _pixelScale = pixelScale > 0 ? pixelScale : 1.0f;
}

void Screen::SetSafeArea(Core::Rect area) {
  _safeArea = area;
  _hasSafeArea = true;
}

void Screen::Reset() {
  _width = kDefaultWidth;
  _height = kDefaultHeight;
  _pixelScale = 1.0f;
  _hasSafeArea = false;
}

}  // namespace Engine

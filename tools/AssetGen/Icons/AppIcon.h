// The desktop icon: a tower of three storeys hanging from the crane's hook on a dusk sky,
// drawn at each size of the hicolor theme the package installs. The storeys are the
// game's own room art, so the icon changes with it.
#pragma once

#include "AssetGen/Canvas.h"

#include <string>
#include <vector>

namespace AssetGen {

inline const std::vector<int>& AppIconSizes() {
  static const std::vector<int> sizes = {64, 128, 256, 512};
  return sizes;
}

// A square icon of `size` pixels (drawn at 512 and scaled down, so every size matches).
Canvas AppIcon(int size);

// "<size>x<size>/apps/towerstack.png", relative to a hicolor theme root.
std::string AppIconRelativePath(int size);

// Writes every size below `dir` (a hicolor theme root); false with a message on failure.
bool WriteAppIcons(const std::string& dir, std::string* error);

}  // namespace AssetGen

// Every texture the generator makes: its address (the file name without extension), the
// folder under Assets/Textures, its pixel size and what it promises about alpha and
// tiling. Tests read the same table to check the committed files.
#pragma once

#include "AssetGen/Canvas.h"

#include <functional>
#include <string>
#include <vector>

namespace AssetGen {

enum class AlphaUse {
  Opaque,       // every pixel fully opaque
  Cutout,       // a shape on a fully transparent background
  Translucent,  // the body itself is see-through (HUD plates, night sky)
};

struct TextureAsset {
  std::string Name;
  std::string Folder;
  int Width = 0;
  int Height = 0;
  AlphaUse Alpha = AlphaUse::Cutout;
  // Top and bottom rows meet without a seam when two copies are stacked.
  bool TilesVertically = false;
  std::function<Canvas()> Draw;
  // Left and right columns meet when copies are laid side by side (textures repeated
  // along a line: the line runs along the texture's width).
  bool TilesHorizontally = false;

  // "Textures/<Folder>/<Name>.png", relative to the assets root.
  std::string RelativePath() const;
};

const std::vector<TextureAsset>& TextureCatalog();

}  // namespace AssetGen

// A sprite: a region of a texture with a pivot, sized in world units by pixels per unit.
#pragma once

#include "Platform/Core/Math.h"
#include "Platform/Engine/Render/Texture.h"

#include <memory>
#include <string>

namespace Engine {

struct Sprite {
  std::shared_ptr<Texture> Tex;
  Core::Rect Region;                // pixels, origin at the texture's bottom left
  Core::Vector2 Pivot{0.5f, 0.5f};  // fraction of the region
  float PixelsPerUnit = 100.0f;
  // The settings file the pivot and scale came from; empty when the defaults apply.
  std::string SettingsFile;

  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Core::Rect region,
                                        Core::Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f) {
    auto s = std::make_shared<Sprite>();
    s->Tex = std::move(texture);
    s->Region = region;
    s->Pivot = pivot;
    s->PixelsPerUnit = pixelsPerUnit;
    return s;
  }
  // Size in world units.
  Core::Vector2 WorldSize() const { return {Region.width / PixelsPerUnit, Region.height / PixelsPerUnit}; }
};

}  // namespace Engine

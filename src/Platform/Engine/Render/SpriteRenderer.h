// Draws a sprite in the world: a quad the size of the sprite's world size (pixels / pixels
// per unit) times the transform's scale, placed at the sprite's pivot, tinted by Color
// (alpha included), optionally flipped. JSON: "sprite" (address), "color",
// "sortingOrder", "flipX", "flipY".
#pragma once

#include "Platform/Engine/Render/Sprite.h"
#include "Platform/Engine/Render/WorldRenderer.h"

#include <memory>

namespace Engine {

class SpriteRenderer : public WorldRenderer {
 public:
  Core::Color Color = Core::Color::White();
  bool FlipX = false;
  bool FlipY = false;

  const std::shared_ptr<Sprite>& GetSprite() const { return _sprite; }
  void SetSprite(std::shared_ptr<Sprite> sprite) {
    _sprite = std::move(sprite);
    _boundsStamp = 0;
  }

  bool WorldBounds(Bounds& out) override;
  void Draw(WorldDrawContext& context) override;
  bool StillKey(uint64_t& key) override;
  void Deserialize(FieldReader& fields) override;

 private:
  void Corners(Core::Vector3 (&out)[4]) const;

  std::shared_ptr<Sprite> _sprite;
  Bounds _bounds;
  uint64_t _boundsStamp = 0;  // transform stamp the bounds were made at
};

}  // namespace Engine

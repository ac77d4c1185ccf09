// Draws a polyline as a strip of quads `Width` wide, facing the camera, in Color. With a
// texture, TextureMode Stretch maps the texture once along the whole line; Tile repeats
// it every Width × (texture width / height) world units, each repeat its own quad so it
// tiles on every SDL backend. Points are world positions, or local to the transform when
// UseWorldSpace is off. JSON: "points" [[x,y,z],...], "useWorldSpace", "width", "color",
// "texture" (address), "textureMode" ("stretch" | "tile"), "sortingOrder".
#pragma once

#include "Platform/Engine/Render/Texture.h"
#include "Platform/Engine/Render/WorldRenderer.h"

#include <memory>
#include <vector>

namespace Engine {

enum class LineTextureMode { Stretch, Tile };

class LineRenderer : public WorldRenderer {
 public:
  bool UseWorldSpace = true;
  float Width = 0.1f;
  Core::Color Color = Core::Color::White();
  LineTextureMode TextureMode = LineTextureMode::Stretch;

  void SetPositions(std::vector<Core::Vector3> points) { _points = std::move(points); }
  void SetPosition(int index, Core::Vector3 point);
  const std::vector<Core::Vector3>& Positions() const { return _points; }
  int PositionCount() const { return static_cast<int>(_points.size()); }
  void SetTexture(std::shared_ptr<Texture> texture) { _texture = std::move(texture); }
  const std::shared_ptr<Texture>& GetTexture() const { return _texture; }

  bool WorldBounds(Bounds& out) override;
  void Draw(WorldDrawContext& context) override;
  void Deserialize(FieldReader& fields) override;
  bool StillKey(uint64_t& key) override;

 private:
  Core::Vector3 WorldPoint(size_t i) const;

  std::vector<Core::Vector3> _points;
  std::shared_ptr<Texture> _texture;
};

}  // namespace Engine

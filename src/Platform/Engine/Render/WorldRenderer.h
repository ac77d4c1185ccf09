// The base of everything the cameras draw in the world (sprites, lines, particles).
//
// A world renderer registers with the renderer while it is active and enabled. Each
// frame, for each camera whose culling mask has the object's layer, the renderer asks for
// its world bounds, skips it when the camera cannot see them, and draws the rest back to
// front: greater depth along the view axis first, then lower SortingOrder first.
// Bounds are cached by the subclasses and recomputed only when the transform moved, so a
// renderer outside the view costs a bounds test and nothing more.
#pragma once

#include "Platform/Core/Math.h"
#include "Platform/Engine/Component.h"

#include <SDL.h>

namespace Engine {

class RenderContext;
class Texture;
struct CameraView;
struct FogSettings;

// World-space axis-aligned box.
struct Bounds {
  Core::Vector3 Min, Max;
  Core::Vector3 Center() const { return (Min + Max) * 0.5f; }
  Core::Vector3 Extents() const { return (Max - Min) * 0.5f; }
  void Encapsulate(Core::Vector3 p) {
    Min = {std::min(Min.x, p.x), std::min(Min.y, p.y), std::min(Min.z, p.z)};
    Max = {std::max(Max.x, p.x), std::max(Max.y, p.y), std::max(Max.z, p.z)};
  }
  static Bounds Point(Core::Vector3 p) { return {p, p}; }
  void Expand(float amount) {
    Min -= Core::Vector3{amount, amount, amount};
    Max += Core::Vector3{amount, amount, amount};
  }
};

// What a world renderer draws with for one camera: projection, fog and the output.
class WorldDrawContext {
 public:
  WorldDrawContext(RenderContext& output, const CameraView& view, const FogSettings* fog);

  const CameraView& View() const { return _view; }
  RenderContext& Output() { return _output; }
  // 1 where fog leaves the colour alone, 0 where only fog shows.
  float FogFactor(float depth) const;

  // One quad from four world corners in order around it; `uv` in SDL orientation (v
  // down). A null texture draws plain colour. Fog is applied per corner. `picture`: the
  // quad shows one whole picture (a sprite), which lets a turned one use a turned copy.
  void DrawQuad(Texture* texture, const Core::Vector3 (&corners)[4], const Core::Vector2 (&uv)[4], Core::Color color,
                bool picture = false);
  int Quads() const { return _quads; }

 private:
  RenderContext& _output;
  const CameraView& _view;
  bool _fog = false;
  Core::Color _fogColor;
  float _fogStart = 0, _fogEnd = 0;
  int _quads = 0;
};

class WorldRenderer : public Component {
 public:
  int SortingOrder = 0;

  // World bounds of what would be drawn; false when there is nothing to draw.
  virtual bool WorldBounds(Bounds& out) = 0;
  virtual void Draw(WorldDrawContext& context) = 0;
  // What is drawn, as a number that changes whenever the drawing would (a move, a new
  // colour or picture); false for renderers that change on their own (particles). Lets
  // the renderer keep unchanging layers flattened.
  virtual bool StillKey(uint64_t& key) { return false; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class Renderer;
  int32_t _rendererIndex = -1;  // slot in the renderer's list
};

}  // namespace Engine

// A tiled background sliding along world depth: `ScrollSpeed` units per second of game
// time from where it stood at start, jumping back one `TileSizeZ` each time it has moved
// a whole tile (seamless for repeating tiles). A tile length of 0 or less leaves it where
// it started. JSON: "ScrollSpeed", "TileSizeZ".
#pragma once

#include "Platform/Core/Math.h"
#include "Platform/Engine/Component.h"

namespace GameLogic {

class BhvBackgroundScroller final : public Engine::Component {
 public:
  float ScrollSpeed = 0;
  float TileSizeZ = 0;

  Core::Vector3 StartPosition() const { return _startPosition; }
  void Deserialize(Engine::FieldReader& fields) override;
  void Start() override;
  void Update() override;

 private:
  Core::Vector3 _startPosition;
  double _elapsed = 0;
};

}  // namespace GameLogic

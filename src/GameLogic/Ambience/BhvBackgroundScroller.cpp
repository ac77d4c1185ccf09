/*
 * Places the background at its start position plus an offset computed afresh from total elapsed
 * time, so rounding errors don't add up from frame to frame.
 */
#include "GameLogic/Ambience/BhvBackgroundScroller.h"

#include "Platform/Engine/FieldReader.h"
#include "Platform/Engine/Time.h"
#include "Platform/Engine/Transform.h"

#include <algorithm>
#include <cmath>

namespace GameLogic {

void BhvBackgroundScroller::Deserialize(Engine::FieldReader& f) {
  ScrollSpeed = f.Float("ScrollSpeed", ScrollSpeed);
  TileSizeZ = f.Float("TileSizeZ", TileSizeZ);
}

void BhvBackgroundScroller::Start() {
  _startPosition = GetTransform().Position();
  _elapsed = 0;
}

void BhvBackgroundScroller::Update() {
  _elapsed += Engine::Time::ScaledDeltaSeconds();
  // Written as a negated test so that a NaN tile length is caught too.
  if (!(TileSizeZ > 0) || !std::isfinite(ScrollSpeed)) return;
  // In double: a float time grows too coarse for a smooth slide within hours.
  const double tile = TileSizeZ;
  double a = _elapsed * ScrollSpeed;
  // Flooring makes negative speeds wrap as well: with a tile of 20, -5 becomes 15.
  double d = std::clamp(a - std::floor(a / tile) * tile, 0.0, tile);
  GetTransform().SetPosition(_startPosition + Core::Vector3(0, 0, static_cast<float>(d)));
}

}  // namespace GameLogic

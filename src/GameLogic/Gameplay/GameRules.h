// The game's rules as named numbers, read by the build run, the controllers, the autoplay
// bot and the tests, and the offset judgement as a pure function of the offset. Numbers
// the game itself names (MaxHp, ComboDuration, ShakeSpeed, SwingSpeed, ...) stay on
// their classes; these are the ones it leaves unnamed.
#pragma once

#include "Platform/Core/Math.h"

#include <algorithm>
#include <cstdint>

namespace GameLogic::Rules {

// One storey: a room stands this far above the one below it, and the tower rises by it.
constexpr float kRoomHeight = 0.8f;

// Offset bands (world units between a room's centre and the one below it).
constexpr float kComboOffset = 0.2f;   // below: a combo, snapped to the centre
constexpr float kSwayOffset = 0.3f;    // above: the tower sways harder
constexpr float kStandOffset = 0.41f;  // from here on the room does not stand: it slides off

enum class Landing { Combo, Plain, Sway, SlidesOff };

// What a landing this far off means. A NaN offset slides off.
constexpr Landing JudgeOffset(float offset) {
  if (!(offset < kStandOffset)) return Landing::SlidesOff;
  if (offset >= 0 && offset < kComboOffset) return Landing::Combo;
  if (offset > kSwayOffset) return Landing::Sway;
  return Landing::Plain;
}

// The throw: a released room keeps this share of the crane's sideways speed and starts
// down at kThrowDownSpeed.
constexpr float kThrowSwingShare = 0.6f;
constexpr float kThrowDownSpeed = -10.0f;
inline Core::Vector3 ThrowVelocity(const Core::Vector3& swingVelocity) {
  return {swingVelocity.x * kThrowSwingShare, kThrowDownSpeed, swingVelocity.z};
}

// Tower sway, in degrees: a wide landing adds a step, a combo takes a smaller one off
// (never below the floor); the amplitude glides to its target at kSwayGlidePerSecond.
constexpr float kSwayStepUp = 0.3f;
constexpr float kSwayStepDown = 0.15f;
constexpr float kSwayGlidePerSecond = 0.5f;
// The floor follows the tower from this many rooms on, up to kSwayFloorCap.
constexpr int32_t kSwayFloorFromRooms = 3;
constexpr float kSwayFloorBase = 0.4f;
constexpr float kSwayFloorPerTenRooms = 0.3f;
constexpr float kSwayFloorCap = 10.0f;
// The swaying chain starts at most this many rooms below the newest.
constexpr int32_t kSwayChainRooms = 10;
constexpr float SwayFloor(int32_t rooms) {
  return std::min(static_cast<float>(rooms) / 10.0f * kSwayFloorPerTenRooms + kSwayFloorBase, kSwayFloorCap);
}

// Every this many rooms the player gets a life back (up to MaxHp).
constexpr int32_t kRoomsPerHeal = 20;

// The ground-floor landing shakes the camera (magnitude, seconds).
constexpr float kGroundShakeMagnitude = 0.15f;
constexpr float kGroundShakeSeconds = 0.1f;

}  // namespace GameLogic::Rules

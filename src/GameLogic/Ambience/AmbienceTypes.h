// Registers the scene-ambience components by their JSON names: "BhvBackgroundScroller",
// "BhvCloud", "BhvResMove", "BhvRandomRot", "BhvRot", "CarSpawner", "CarMover". Called
// once at start-up (and by test fixtures); again is harmless.
#pragma once

namespace GameLogic {

void RegisterAmbienceTypes();

}  // namespace GameLogic

// The physics device in one include: the world, bodies, colliders and contact
// listeners, and the registration of their JSON names.
#pragma once

#include "Platform/Engine/Physics/BoxCollider.h"
#include "Platform/Engine/Physics/ContactListener.h"
#include "Platform/Engine/Physics/PhysicsWorld.h"
#include "Platform/Engine/Physics/Rigidbody.h"

namespace Engine {

// Registers "Rigidbody" and "BoxCollider" with the component registry, so scenes and
// templates can carry them. The program and the tests call it once at start-up; calling
// it again is harmless.
void RegisterPhysicsTypes();

}  // namespace Engine

/*
 * Registers the platform's render, physics, UI and root module types first, then the game's own
 * and the effects; StartGame runs this before it loads a scene, because scenes and templates refer
 * to these types by name.
 */
#include "App/GameTypes.h"

#include "Effects/PixelatePostEffect.h"
#include "GameLogic/Ambience/AmbienceTypes.h"
#include "GameLogic/Gameplay/GameplayTypes.h"
#include "GameLogic/Screens/ScreenTypes.h"
#include "Platform/Engine/Physics/Physics.h"
#include "Platform/Engine/Render/RenderTypes.h"
#include "Platform/Framework/RootModule.h"
#include "Platform/UI/UITypes.h"

namespace App {

void RegisterGameTypes() {
  Engine::RegisterRenderTypes();
  // The tower scene and the room templates carry bodies and colliders.
  Engine::RegisterPhysicsTypes();
  UI::RegisterUITypes();
  Framework::RootModule::RegisterType();
  GameLogic::RegisterGameplayTypes();
  GameLogic::RegisterScreenTypes();
  GameLogic::RegisterAmbienceTypes();
  Effects::RegisterEffectTypes();
}

}  // namespace App

#include "GameLogic/Screens/ScreenTypes.h"

#include "GameLogic/Screens/BhvUIRoot.h"
#include "Platform/Engine/ComponentRegistry.h"

namespace GameLogic {

void RegisterScreenTypes() { Engine::ComponentRegistry::Register<BhvUIRoot>("BhvUIRoot"); }

}  // namespace GameLogic

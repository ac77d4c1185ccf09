#include "GameLogic/Screens/ScreenTypes.h"

#include "GameLogic/Screens/BhvUIRoot.h"
#include "GameLogic/Screens/PerfectBanner.h"
#include "GameLogic/Screens/ShowWithWindow.h"
#include "Platform/Engine/ComponentRegistry.h"

namespace GameLogic {

void RegisterScreenTypes() {
  Engine::ComponentRegistry::Register<BhvUIRoot>("BhvUIRoot");
  Engine::ComponentRegistry::Register<PerfectBanner>("PerfectBanner");
  Engine::ComponentRegistry::Register<ShowWithWindow>("ShowWithWindow");
}

}  // namespace GameLogic

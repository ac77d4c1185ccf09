// The one loader of scenes, templates and layouts: any text either builds objects or is a
// load error, never a crash, an abort in the physics engine or a stack overflow.
#include "FuzzSupport.h"
#include "Platform/Engine/FieldReader.h"
#include "Platform/Engine/Physics/Physics.h"
#include "Platform/Engine/Render/RenderTypes.h"
#include "Platform/Engine/SceneLoader.h"
#include "Platform/Engine/World.h"
#include "Platform/UI/UITypes.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Engine::Application& app = Fuzz::App();
  static const bool registered = [] {
    Engine::RegisterRenderTypes();
    Engine::RegisterPhysicsTypes();
    UI::RegisterUITypes();
    return true;
  }();
  (void)registered;
  Engine::World& world = app.GetWorld();
  try {
    auto doc = Engine::SceneLoader::Parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json");
    if (!doc->is_object()) return 0;
    Engine::SceneObject& made = world.Loader().BuildObject(doc, *doc, "fuzz.json", "", nullptr, nullptr);
    // A frame with physics: what a loaded template does once it is in the world.
    app.RunFrame();
    world.DestroyImmediate(made);
  } catch (const std::exception&) {
    // Load and asset errors name what was wrong; that is the answer for bad input.
  }
  return 0;
}

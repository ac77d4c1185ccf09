/*
 * Binds the UI toolkit's JSON names to their C++ types in the engine's component registry.
 * RectTransform takes the separate transform registration and brings its own Deserialize function,
 * while the component types register with a name alone.
 */
#include "Platform/UI/UITypes.h"

#include "Platform/Engine/ComponentRegistry.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/EventSystem.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/Selectable.h"

namespace UI {

void RegisterUITypes() {
  using Engine::ComponentRegistry;
  ComponentRegistry::RegisterTransform<RectTransform>("RectTransform", &RectTransform::Deserialize);
  ComponentRegistry::Register<Canvas>("Canvas");
  ComponentRegistry::Register<CanvasScaler>("CanvasScaler");
  ComponentRegistry::Register<Raycaster>("Raycaster");
  ComponentRegistry::Register<Image>("Image");
  ComponentRegistry::Register<Text>("Text");
  ComponentRegistry::Register<Button>("Button");
  ComponentRegistry::Register<Slider>("Slider");
}

}  // namespace UI

/*
 * Links the UI module to two things outside it: the camera under its root, whose culling mask the
 * UI system takes over, and the debugger module, which decides whether an error log is made.
 */
#include "GameLogic/UI/UIModule.h"

#include "Platform/Engine/Render/Camera.h"
#include "Platform/Framework/DebuggerModule.h"
#include "Platform/Framework/Module.h"
#include "Platform/UI/UISystem.h"

namespace GameLogic {

Engine::Camera* UIModule::UICamera() const { return _uiCamera.Get(); }

void UIModule::InitCamera(Engine::SceneObject& uiRoot) {
  _uiCamera = uiRoot.GetComponentInChildren<Engine::Camera>(true);
  // Canvases show on the layers this camera draws (5) and hide on the others (2).
  if (Engine::Camera* cam = _uiCamera.Get()) UI::UISystem::Current().SetCullingMask(cam->CullingMask);
}

void UIModule::InitErrorLog() {
  auto* debugger = Framework::ModuleSystem::TryGet<Framework::DebuggerModule>();
  // With no debugger module the flag keeps its earlier value and no logger is made, so a true flag
  // alone does not promise a logger.
  if (!debugger) return;
  _enableErrorLog = debugger->ActiveWindow();
  if (_enableErrorLog) _errorLogger = std::make_unique<ErrorLogger>(*this);
}

void UIModule::DisposeErrorLog() {
  if (_errorLogger) _errorLogger->Dispose();
  _errorLogger.reset();
}

}  // namespace GameLogic

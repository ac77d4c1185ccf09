// Reading and pressing the launcher's screens as a player would: what the progress screen
// and the message box show, and taps on the box's buttons through pointer input.
#pragma once

#include "Launcher/LauncherMgr.h"
#include "Launcher/UIDefine.h"
#include "Platform/Engine/Input/Input.h"
#include "Platform/Engine/SceneObject.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/Selectable.h"
#include "Support/TestApp.h"

#include <optional>
#include <string>

namespace Testing {

inline Launcher::UILoadTip* LauncherBox() {
  return dynamic_cast<Launcher::UILoadTip*>(Launcher::LauncherMgr::GetActiveUI(Launcher::UIDefine::UILoadTip));
}
inline Launcher::UILoadUpdate* LauncherProgress() {
  return dynamic_cast<Launcher::UILoadUpdate*>(Launcher::LauncherMgr::GetActiveUI(Launcher::UIDefine::UILoadUpdate));
}
inline std::string BoxMessage() {
  auto* box = LauncherBox();
  return box ? box->Message() : "";
}
inline std::string StatusText() {
  auto* p = LauncherProgress();
  return p ? p->StatusText() : "";
}

inline bool Visible(const Engine::Component* c) { return c && c->GetSceneObject().ActiveInHierarchy(); }

inline std::string ButtonLabel(const UI::Button* b) {
  auto* t = b ? b->GetSceneObject().GetComponentInChildren<UI::Text>(true) : nullptr;
  return t ? t->GetText() : "";
}

inline std::optional<Core::Vector2> ScreenCentre(const Engine::Component* c) {
  if (!Visible(c)) return std::nullopt;
  auto* rect = dynamic_cast<UI::RectTransform*>(&c->GetTransform());
  auto* canvas = c->GetSceneObject().GetComponentInParent<UI::Canvas>();
  if (!rect || !canvas) return std::nullopt;
  Core::Vector3 corners[4];
  rect->GetWorldCorners(corners);
  return canvas->WorldToScreen((corners[0] + corners[2]) * 0.5f);
}

// Presses and releases on the button as a finger would; false when it is not on screen.
inline bool TapButton(TestApp& app, const UI::Button* b) {
  auto pos = ScreenCentre(b);
  if (!pos) return false;
  Engine::Input::Current().InjectPointerDown(*pos);
  app.Step();
  Engine::Input::Current().InjectPointerUp(*pos);
  app.Step();
  return true;
}

inline bool TapConfirm(TestApp& app) { return LauncherBox() && TapButton(app, LauncherBox()->ConfirmButton()); }
inline bool TapCancel(TestApp& app) { return LauncherBox() && TapButton(app, LauncherBox()->CancelButton()); }

}  // namespace Testing

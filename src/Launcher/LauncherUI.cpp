/*
 * Runs the two launcher screens, from the controls found in their layouts to the actions behind
 * their buttons. In both, Awake looks up the controls, Start connects the clicks, and OnEnter
 * writes the text. The clear button opens the message box through LauncherMgr with an action held
 * by the application. A click in the box goes through Run, which calls the stored action and then
 * closes the box unless the action has put a new message in it.
 */
#include "Launcher/LauncherUI.h"

#include "Launcher/LauncherMgr.h"
#include "Launcher/LoadStyle.h"
#include "Launcher/LoadText.h"
#include "Launcher/UIDefine.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/ComponentRegistry.h"
#include "Platform/Engine/SceneObject.h"
#include "Platform/Engine/Transform.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/Selectable.h"

namespace Launcher {

namespace {
// Null when either the path or the component is missing. The handles filled from it can therefore
// be empty, which is why the screens test Get() before they use a control.
template <class T>
T* Child(const Engine::Component& owner, const char* path) {
  Engine::Transform* t = owner.GetTransform().Find(path);
  return t ? t->GetSceneObject().GetComponent<T>() : nullptr;
}
}  // namespace

// The pointer form of any_cast yields null on a type mismatch instead of throwing. A string
// literal stored in std::any arrives as const char*, hence the second test.
std::string ParamText(const std::any& param) {
  if (const auto* s = std::any_cast<std::string>(&param)) return *s;
  if (const auto* c = std::any_cast<const char*>(&param)) return *c ? *c : "";
  return "";
}

// ---- progress screen ----

void UILoadUpdate::Awake() {
  _btn_clear = Child<UI::Button>(*this, "m_btnClear");
  _obj_progress = Child<UI::Slider>(*this, "m_sliderProgress");
  _label_desc = Child<UI::Text>(*this, "m_textDesc");
  _label_appid = Child<UI::Text>(*this, "m_textAppId");
  _label_resid = Child<UI::Text>(*this, "m_textResId");
}

void UILoadUpdate::Start() {
  if (UI::Button* b = _btn_clear.Get()) {
    b->OnClick.AddListener(Core::Action::Bind<&UILoadUpdate::OnClear>(this));
    b->GetSceneObject().SetActive(true);
  }
  OnUpdateUIProgress(0);
}

void UILoadUpdate::OnEnter(const std::any& param) {
  // An empty parameter leaves the last status text and Param in place.
  if (!param.has_value()) return;
  Param = param;
  if (UI::Text* t = _label_desc.Get()) t->SetText(ParamText(param));
}

void UILoadUpdate::OnRefreshVersion(const std::string& appId, const std::string& resId) {
  const LoadText& texts = LoadText::Instance();
  if (UI::Text* t = _label_appid.Get()) t->SetText(FormatText(texts.Label_App_id, {appId}));
  if (UI::Text* t = _label_resid.Get()) t->SetText(FormatText(texts.Label_Res_id, {resId}));
}

// The cancel action is a lambda that does nothing, not an empty std::function: Run would answer an
// empty one with the warning text and leave the box open.
void UILoadUpdate::OnClear() {
  LauncherMgr::ShowMessageBox(LoadText::Instance().Label_Clear_Comfirm, MessageShowType::TwoButton,
                              StyleEnum::Style_Clear, ClearAction(), [] {});
}

namespace {
// Kept with the application and not in the screen, so the action can be set before a progress
// screen exists and survives the screen's destruction.
struct ClearHolder {
  std::function<void()> Action;
};
}  // namespace

void UILoadUpdate::SetClearAction(std::function<void()> action) {
  Engine::Application::Current().Service<ClearHolder>().Action = std::move(action);
}

// OnClear asks for this at each click, so an action set after the screen was opened still takes
// effect.
std::function<void()> UILoadUpdate::ClearAction() {
  auto& action = Engine::Application::Current().Service<ClearHolder>().Action;
  if (action) return action;
  return [] { LauncherMgr::QuitApplication(); };
}

void UILoadUpdate::OnUpdateUIProgress(float progress) {
  UI::Slider* s = _obj_progress.Get();
  if (!s) return;
  s->GetSceneObject().SetActive(true);
  s->SetValue(progress);
}

std::string UILoadUpdate::StatusText() const {
  UI::Text* t = _label_desc.Get();
  return t ? t->GetText() : "";
}

float UILoadUpdate::Progress() const {
  UI::Slider* s = _obj_progress.Get();
  return s ? s->Value() : 0.0f;
}

// ---- message box ----

void UILoadTip::Awake() {
  _btn_update = Child<UI::Button>(*this, "Panel/Buttons/m_btnUpdate");
  _btn_ignore = Child<UI::Button>(*this, "Panel/Buttons/m_btnIgnore");
  _btn_package = Child<UI::Button>(*this, "Panel/Buttons/m_btnPackage");
  _label_desc = Child<UI::Text>(*this, "Panel/m_textDesc");
}

void UILoadTip::Start() {
  if (UI::Button* b = _btn_update.Get()) b->OnClick.AddListener(Core::Action::Bind<&UILoadTip::OnGameUpdate>(this));
  if (UI::Button* b = _btn_ignore.Get()) b->OnClick.AddListener(Core::Action::Bind<&UILoadTip::OnGameIgnore>(this));
  if (UI::Button* b = _btn_package.Get()) b->OnClick.AddListener(Core::Action::Bind<&UILoadTip::OnInvoke>(this));
}

void UILoadTip::OnEnter(const std::any& data) {
  Param = data;
  UI::Button* confirm = _btn_update.Get();
  UI::Button* cancel = _btn_ignore.Get();
  UI::Button* third = _btn_package.Get();
  // The box is reused between messages, so every button is hidden first; a OneButton message after
  // a TwoButton one would otherwise keep the cancel button.
  for (UI::Button* b : {confirm, cancel, third})
    if (b) b->GetSceneObject().SetActive(false);
  auto show = [](UI::Button* b) {
    if (b) b->GetSceneObject().SetActive(true);
  };
  switch (Showtype) {
    case MessageShowType::OneButton:
      show(confirm);
      break;
    case MessageShowType::TwoButton:
      show(confirm);
      show(cancel);
      break;
    case MessageShowType::ThreeButton:
      show(confirm);
      show(cancel);
      show(third);
      break;
    case MessageShowType::None:
      break;
  }
  if (UI::Text* t = _label_desc.Get()) t->SetText(ParamText(data));
  // Has to follow the visibility changes, since only active buttons are given a slot.
  LayoutButtons();
}

void UILoadTip::Run(const std::function<void()>& action) {
  if (!action) {
    if (UI::Text* t = _label_desc.Get()) t->SetText("<color=#BA3026>该按钮不应该存在</color>");
    return;
  }
  // A copy: the action may replace this box's actions (a retry that fails at once).
  std::function<void()> run = action;
  // With the count at 3, an action that calls ShowMessageBox on this box raises it to 4 and the
  // box stays; an action that shows no new message leaves it at 3 and the box closes.
  const uint64_t before = _generation;
  // Taken before the call because the action may destroy this box. The condition below tests the
  // handle first, so _generation is not read from a box that is gone.
  Engine::Handle<Engine::SceneObject> self(&GetSceneObject());
  run();
  // A box the action re-opened stays; this message is done otherwise.
  if (self && !self->IsDestroying() && _generation == before) _OnClose();
}

void UILoadTip::OnGameUpdate() { Run(OnOk); }
void UILoadTip::OnGameIgnore() { Run(OnCancel); }
void UILoadTip::OnInvoke() { Run(OnOk); }

// Hide works by name, so this check keeps an outdated box from closing a newer one that is
// registered under the same name.
void UILoadTip::_OnClose() {
  if (LauncherMgr::GetActiveUI(UIDefine::UILoadTip) == this) LauncherMgr::Hide(UIDefine::UILoadTip);
}

std::string UILoadTip::Message() const {
  UI::Text* t = _label_desc.Get();
  return t ? t->GetText() : "";
}

void UILoadTip::LayoutButtons() {
  Engine::Transform* row = GetTransform().Find("Panel/Buttons");
  auto* rowRect = dynamic_cast<UI::RectTransform*>(row);
  if (!rowRect) return;
  std::vector<UI::RectTransform*> visible;
  for (int i = 0; i < row->ChildCount(); ++i) {
    auto* c = dynamic_cast<UI::RectTransform*>(row->GetChild(i));
    if (c && c->GetSceneObject().ActiveSelf()) visible.push_back(c);
  }
  // Even slots across the row, by sibling order.
  const float width = rowRect->GetRect().width;
  // In a row 600 wide, two visible buttons get slots of 300 and sit at 150 and 450; three get
  // slots of 200 and sit at 100, 300 and 500. With none visible the division by zero is avoided
  // and the loop does nothing.
  const float slot = visible.empty() ? 0.0f : width / static_cast<float>(visible.size());
  for (size_t i = 0; i < visible.size(); ++i) {
    // Both anchors go to the middle of the row's left edge, so the x set below is measured from
    // that edge whatever anchors the layout gave the button.
    visible[i]->SetAnchorMin({0, 0.5f});
    visible[i]->SetAnchorMax({0, 0.5f});
    visible[i]->SetAnchoredPosition({slot * (static_cast<float>(i) + 0.5f), 0});
  }
}

void RegisterLauncherTypes() {
  Engine::ComponentRegistry::Register<UILoadUpdate>("Launcher.UILoadUpdate");
  Engine::ComponentRegistry::Register<UILoadTip>("Launcher.UILoadTip");
  Engine::ComponentRegistry::Register<LoadStyle>("Launcher.LoadStyle");
}

}  // namespace Launcher

#include "App/Autoplay.h"

#include "GameLogic/Events/EventInterfaces.h"
#include "GameLogic/Gameplay/BuildTowerSystem.h"
#include "GameLogic/Screens/RectWipeTransitionUI.h"
#include "GameLogic/UI/UIModule.h"
#include "Launcher/LauncherMgr.h"
#include "Launcher/UIDefine.h"
#include "Platform/Core/Log.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/Input/Input.h"
#include "Platform/Engine/Time.h"
#include "Platform/Framework/GameEvent.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/Selectable.h"

#include <SDL.h>

#include <cmath>

namespace App {

namespace {
constexpr float kRoomHeight = 0.8f;
constexpr float kFallSpeed = 10.0f;
constexpr float kGravity = 9.81f;
constexpr float kSwingShare = 0.6f;

const std::string kLogin = "GameLogic.LoginUI";
const std::string kMainMenu = "GameLogic.MainMenuUI";
const std::string kHud = "GameLogic.BuildTowerUI";
const std::string kTips = "GameLogic.TipsUI";
const std::string kFinish = "GameLogic.FinishUI";
const std::string kPause = "GameLogic.PauseMenuUI";
const std::string kWipe = "GameLogic.RectWipeTransitionUI";
}  // namespace

Autoplay::Autoplay(AutoplayOptions options) : _options(options), _random(options.Seed ^ 0xB07ull) {
  _options.Skill = Core::Mathf::Clamp01(_options.Skill);
  // After the frame's updates, so what it sees is what the frame will show.
  _hook = Engine::Application::Current().AddHook(Engine::FramePhase::LateUpdate, [this] { Tick(); }, 100);
  Framework::GameEvent::AddEventListener<int32_t, int32_t, int32_t>(
      GameLogic::IFinishUI_Event::Finish, Core::Delegate<void(int32_t, int32_t, int32_t)>::Bind<&Autoplay::OnFinish>(this));
}

Autoplay::~Autoplay() {
  if (auto* app = Engine::Application::TryCurrent()) app->RemoveHook(_hook);
}

void Autoplay::OnFinish(int32_t rooms, int32_t, int32_t) {
  ++_runsFinished;
  Core::Log::Info("[Autoplay] run {} finished with {} rooms", _runsFinished, rooms);
}

bool Autoplay::IsOpen(const std::string& windowClass) const {
  if (!GameLogic::UIModule::IsValid()) return false;
  GameLogic::UIWindow* w = GameLogic::UIModule::Instance().GetWindow(windowClass);
  return w && w->IsPrepare() && w->Visible() && !w->IsHide();
}

std::optional<Core::Vector2> Autoplay::ScreenPositionOf(const std::string& windowClass, const std::string& path) const {
  if (!IsOpen(windowClass)) return std::nullopt;
  GameLogic::UIWindow* w = GameLogic::UIModule::Instance().GetWindow(windowClass);
  Engine::Transform* t = w->rootTransform() ? w->rootTransform()->Find(path) : nullptr;
  auto* rect = dynamic_cast<UI::RectTransform*>(t);
  auto* canvas = t ? t->GetSceneObject().GetComponentInParent<UI::Canvas>() : nullptr;
  if (!rect || !canvas || !t->GetSceneObject().ActiveInHierarchy()) return std::nullopt;
  Core::Vector3 corners[4];
  rect->GetWorldCorners(corners);
  Core::Vector3 centre = (corners[0] + corners[2]) * 0.5f;
  return canvas->WorldToScreen(centre);
}

bool Autoplay::Tap(const std::string& windowClass, const std::string& path) {
  auto pos = ScreenPositionOf(windowClass, path);
  if (!pos) return false;
  Engine::Input::Current().InjectPointerDown(*pos);
  _held = *pos;
  return true;
}

bool Autoplay::AnswerLauncherBox(double now) {
  auto* box = dynamic_cast<Launcher::UILoadTip*>(Launcher::LauncherMgr::GetActiveUI(Launcher::UIDefine::UILoadTip));
  if (!box) return false;
  if (now < _nextActionAt) return true;
  auto shown = [](UI::Button* b) { return b && b->GetSceneObject().ActiveInHierarchy() ? b : nullptr; };
  UI::Button* confirm = shown(box->ConfirmButton());
  UI::Button* cancel = shown(box->CancelButton());
  const std::string message = box->Message();
  // A player who wants to play takes the download, retries a failure once, then gives up.
  const bool offer = message.rfind("Found update patch files", 0) == 0;
  UI::Button* choice = nullptr;
  if (offer || !cancel) {
    choice = confirm;
  } else if (confirm && _launcherRetries < 1) {
    choice = confirm;
    ++_launcherRetries;
  } else {
    choice = cancel;
  }
  if (!choice) return true;
  auto* rect = dynamic_cast<UI::RectTransform*>(&choice->GetTransform());
  auto* canvas = choice->GetSceneObject().GetComponentInParent<UI::Canvas>();
  if (!rect || !canvas) return true;
  Core::Vector3 corners[4];
  rect->GetWorldCorners(corners);
  Core::Vector2 pos = canvas->WorldToScreen((corners[0] + corners[2]) * 0.5f);
  Core::Log::Info("[Autoplay] launcher box: {}", choice == confirm ? "confirm" : "cancel");
  Engine::Input::Current().InjectPointerDown(pos);
  _held = pos;
  _nextActionAt = now + _random.Range(0.4f, 0.8f);
  return true;
}

void Autoplay::Tick() {
  auto& input = Engine::Input::Current();
  const double now = Engine::Time::UnscaledNow();
  if (_held) {
    input.InjectPointerUp(*_held);
    _held.reset();
    return;
  }
  if (AnswerLauncherBox(now)) return;
  // Nothing to press while the wipe covers the screen: a tap would land on its bars.
  if (GameLogic::UIModule::IsValid()) {
    auto* wipe = dynamic_cast<GameLogic::RectWipeTransitionUI*>(GameLogic::UIModule::Instance().GetWindow(kWipe));
    if (wipe && wipe->Progress() > 0.0f) return;
  }
  if (now < _nextActionAt) return;
  auto pause = [&](double minSeconds, double maxSeconds) {
    _nextActionAt = now + _random.Range(static_cast<float>(minSeconds), static_cast<float>(maxSeconds));
  };

  if (_quitting) {
    // Back on the main menu after the last run: close the game.
    if (_options.StartedInRun || IsOpen(kMainMenu)) {
      Core::Log::Info("[Autoplay] {} runs done, closing the game", _runsFinished);
      Engine::Application::Current().Quit(0);
    }
    return;
  }
  if (IsOpen(kFinish)) {
    if (_runsFinished >= _options.Runs) {
      if (_options.StartedInRun) {
        _quitting = true;
      } else if (Tap(kFinish, "Panel/m_btnQuit")) {
        _quitting = true;
      }
    } else {
      Tap(kFinish, "Panel/m_btnAgain");
    }
    pause(0.8, 1.5);
    return;
  }
  if (IsOpen(kPause)) {
    Tap(kPause, "Panel/m_btnContinue");
    pause(0.5, 1.0);
    return;
  }
  if (IsOpen(kTips)) {
    Tap(kTips, "m_btnTouch");
    pause(0.6, 1.2);
    return;
  }
  if (IsOpen(kLogin)) {
    Tap(kLogin, "m_btnLogin");
    pause(2.0, 3.0);
    return;
  }
  if (IsOpen(kMainMenu)) {
    if (_runsFinished >= _options.Runs) {
      _quitting = true;
      return;
    }
    Tap(kMainMenu, "Panel/m_btnStartOnec");
    pause(2.0, 3.0);
    return;
  }
  if (IsOpen(kHud)) PlayRun();
}

void Autoplay::PlayRun() {
  using GameLogic::BuildTowerSystem;
  using GameLogic::ESteps;
  if (!BuildTowerSystem::IsValid()) return;
  BuildTowerSystem& run = BuildTowerSystem::Instance();
  Engine::SceneObject* room = run.CurHomeNode().Get();
  if (run.Steps != ESteps::WaitDrop || !room) {
    _hasLastRoomPosition = false;
    _dropAt = -1;
    return;
  }
  const double now = Engine::Time::Now();
  const float dt = Engine::Time::DeltaTime();
  Core::Vector3 p = room->GetTransform().Position();
  if (!_hasLastRoomPosition || dt <= 0) {
    _lastRoomPosition = p;
    _hasLastRoomPosition = true;
    return;
  }
  Core::Vector3 v = (p - _lastRoomPosition) / dt;
  _lastRoomPosition = p;

  if (_dropAt >= 0) {
    if (now >= _dropAt) {
      _dropAt = -1;
      ++_dropsRequested;
      // Mostly the touch control; now and then the keyboard, as players mix them.
      if (_dropsRequested % 4 == 0) {
        Engine::Input::Current().InjectKeyPress(SDLK_SPACE);
      } else {
        Tap(kHud, "m_btnTouch");
      }
      _nextActionAt = Engine::Time::UnscaledNow() + 0.3;
    }
    return;
  }

  // Where would it land if dropped now?
  Engine::SceneObject* last = run.LastHomeNode().Get();
  float targetX = last ? last->GetTransform().Position().x : p.x;
  float landingY = last ? last->GetTransform().Position().y + kRoomHeight : p.y - 6.0f;
  float h = std::max(0.0f, p.y - landingY);
  float fall = (-kFallSpeed + std::sqrt(kFallSpeed * kFallSpeed + 2 * kGravity * h)) / kGravity;
  float landX = p.x + kSwingShare * v.x * fall;
  float offset = std::fabs(landX - targetX);
  if (!last) {
    // The ground floor: anywhere near the middle of the swing is fine.
    Engine::SceneObject* group = run.HomeGroup().Get();
    float centre = group ? group->GetTransform().Position().x : 0.0f;
    offset = std::fabs(landX - centre);
  }
  const float skill = _options.Skill;
  const float tolerance = 0.03f + (1.0f - skill) * 0.35f;
  if (offset <= tolerance) {
    // Reaction time: a weaker player presses later, sometimes much later.
    float reaction = _random.Range(0.0f, (1.0f - skill) * 0.45f);
    _dropAt = now + reaction;
  }
}

}  // namespace App

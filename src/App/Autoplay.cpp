#include "App/Autoplay.h"

#include "GameLogic/Events/EventInterfaces.h"
#include "GameLogic/Events/WindowNames.h"
#include "GameLogic/Gameplay/BuildTowerSystem.h"
#include "GameLogic/Gameplay/GameRules.h"
#include "GameLogic/Gameplay/HomeSwingCtrl.h"
#include "Platform/Core/Log.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/Input/Input.h"
#include "Platform/Engine/Time.h"
#include "Platform/Framework/GameEvent.h"

#include <SDL.h>

#include <cmath>
#include <limits>

namespace App {

namespace {
namespace Rules = GameLogic::Rules;
constexpr float kGravity = 9.81f;
// One full swing of the crane, in game seconds.
constexpr double kSwingPeriod = 2 * 3.14159265358979 / GameLogic::HomeSwingCtrl::SwingSpeed;
// Patience: for this long the bot waits for a landing within its tolerance; then for one
// more swing it takes the best moment it has seen (even a miss); after that it drops.
constexpr double kPatience = 2 * kSwingPeriod;
constexpr double kGiveUp = kPatience + 1.5 * kSwingPeriod;
// "As good as the best seen" margin, world units.
constexpr float kBestMargin = 0.02f;

using namespace GameLogic::WindowNames;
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

bool Autoplay::IsOpen(const std::string& windowClass) const { return UIInputDriver::Shown(windowClass) != nullptr; }

bool Autoplay::Tap(const std::string& windowClass, const std::string& path) { return _input.Tap(windowClass, path); }

void Autoplay::Tick() {
  const double now = Engine::Time::UnscaledNow();
  if (_input.ReleaseHeld()) return;
  // Nothing to press while the wipe covers the screen: a tap would land on its bars.
  if (!UIInputDriver::ScreenUncovered()) return;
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
  if (IsOpen(kPauseMenu)) {
    Tap(kPauseMenu, "Panel/m_btnContinue");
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
  if (IsOpen(kBuildTower)) PlayRun();
}

void Autoplay::PlayRun() {
  using GameLogic::BuildTowerSystem;
  using GameLogic::ESteps;
  if (!BuildTowerSystem::IsValid()) return;
  BuildTowerSystem& run = BuildTowerSystem::Instance();
  Engine::SceneObject* room = run.CurHomeNode().Get();
  const double now = Engine::Time::Now();
  if (run.Steps != ESteps::WaitDrop || !room) {
    _hasLastRoomPosition = false;
    _dropAt = -1;
    _waitStart = -1;
    return;
  }
  if (_waitStart < 0) {
    _waitStart = now;
    _bestOffset = std::numeric_limits<float>::infinity();
  }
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
        Tap(kBuildTower, "m_btnTouch");
      }
      _nextActionAt = Engine::Time::UnscaledNow() + 0.3;
    }
    return;
  }

  // Where would it land if dropped now?
  Engine::SceneObject* last = run.LastHomeNode().Get();
  float targetX = last ? last->GetTransform().Position().x : p.x;
  float landingY = last ? last->GetTransform().Position().y + Rules::kRoomHeight : p.y - 6.0f;
  float h = std::max(0.0f, p.y - landingY);
  const Core::Vector3 thrown = Rules::ThrowVelocity(v);
  const float down = -thrown.y;
  float fall = (-down + std::sqrt(down * down + 2 * kGravity * h)) / kGravity;
  float landX = p.x + thrown.x * fall;
  float offset = std::fabs(landX - targetX);
  if (!last) {
    // The ground floor: anywhere near the middle of the swing is fine.
    Engine::SceneObject* group = run.HomeGroup().Get();
    float centre = group ? group->GetTransform().Position().x : 0.0f;
    offset = std::fabs(landX - centre);
  }
  const float skill = _options.Skill;
  const float tolerance = 0.03f + (1.0f - skill) * 0.35f;
  const double waited = now - _waitStart;
  const bool good = offset <= tolerance;
  // A tower leaning out of the crane's reach never gives a good moment: a player drops
  // anyway at the best one (a miss, maybe) rather than wait forever.
  const bool bestSeen = waited >= kPatience && offset <= _bestOffset + kBestMargin;
  _bestOffset = std::min(_bestOffset, offset);
  if (good || bestSeen || waited >= kGiveUp) {
    if (!good) Core::Log::Info("[Autoplay] no good moment after {:.1f} s: dropping at {:.2f} off", waited, offset);
    // Reaction time: a weaker player presses later, sometimes much later.
    float reaction = _random.Range(0.0f, (1.0f - skill) * 0.45f);
    _dropAt = now + reaction;
  }
}

}  // namespace App

/*
 * Turns two hooks on the frame loop and two game events into the session's figures. The Input hook
 * measures whole frames, from one start to the next, while the EndOfFrame hook stamps each launch
 * milestone the first time its condition holds. The finish and room events feed the run counters.
 * Everything gathers in plain members until ToJson works out the percentiles and Write sends the
 * text to a file or stdout. The object must be built while an Engine::Application is current,
 * since both hooks are added to it.
 */
#include "App/Stats.h"

#include "GameLogic/Events/EventInterfaces.h"
#include "GameLogic/Events/WindowNames.h"
#include "GameLogic/Gameplay/BuildTowerSystem.h"
#include "GameLogic/Screens/RectWipeTransitionUI.h"
#include "GameLogic/UI/UIModule.h"
#include "Launcher/LauncherMgr.h"
#include "Platform/Core/Log.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/Time.h"
#include "Platform/Framework/GameEvent.h"
#include "Platform/Framework/Procedure.h"
#include "Procedure/Procedures.h"

#include <nlohmann/json.hpp>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>

namespace App {

Stats::Stats() {
  // The first hook of the frame: the time between two of them is one whole frame.
  _hook = Engine::Application::Current().AddHook(Engine::FramePhase::Input, [this] { OnFrameStart(); }, -1000);
  _endHook = Engine::Application::Current().AddHook(Engine::FramePhase::EndOfFrame, [this] { OnFrameEnd(); }, 1000);
  Framework::GameEvent::AddEventListener<int32_t, int32_t, int32_t>(
      GameLogic::IFinishUI_Event::Finish, Core::Delegate<void(int32_t, int32_t, int32_t)>::Bind<&Stats::OnFinish>(this));
  // Every placed room counts, also in a run that never finishes.
  Framework::GameEvent::AddEventListener<int32_t, GameLogic::SceneObjectRef>(
      GameLogic::IBuildTowerLogic_Event::DropSuccess,
      Core::Delegate<void(int32_t, GameLogic::SceneObjectRef)>::Bind<&Stats::OnRoomPlaced>(this));
  // An unset or empty variable means no trace. A file that cannot be opened is logged and leaves
  // _trace null, which OnFrameStart tests, so the session goes on without it.
  if (const char* trace = std::getenv("TOWERSTACK_FRAME_TRACE"); trace && *trace) {
    _trace.reset(std::fopen(trace, "w"));
    if (!_trace) Core::Log::Error("Cannot write the frame trace to {}", trace);
  }
}

namespace {
// Each section adds " name=1.23" with a leading space, so the text can follow the run flag in the
// trace line directly.
std::string SectionsText(const Engine::FrameProfile& p) {
  std::string out;
  for (int i = 0; i < Engine::FrameProfile::Count; ++i)
    out += fmt::format(" {}={:.2f}", Engine::FrameProfile::SectionName(i), p.SectionMs[i]);
  return out;
}
}  // namespace

void Stats::OnRoomPlaced(int32_t roomsInRun, GameLogic::SceneObjectRef) {
  ++_roomsTotal;
  _bestRooms = std::max(_bestRooms, static_cast<int>(roomsInRun));
}

Stats::~Stats() {
  // The application may already be gone, and its hooks with it; then there is nothing to remove.
  if (auto* app = Engine::Application::TryCurrent()) {
    app->RemoveHook(_hook);
    app->RemoveHook(_endHook);
  }
}

void Stats::OnFrameEnd() {
  double ms = Engine::Time::RealtimeSinceStartup() * 1000.0;
  // A negative value means "not reached yet", so each milestone keeps the first frame that met it.
  if (_firstFrameMs < 0) _firstFrameMs = ms;
  if (_launcherFrameMs < 0 && Launcher::LauncherMgr::LiveScreenCount() > 0) _launcherFrameMs = ms;
  if (_entranceMs < 0) {
    auto* procedures = Framework::ModuleSystem::TryGet<Framework::ProcedureModule>();
    if (procedures && procedures->IsCurrent<Procedure::ProcedureStartGame>()) _entranceMs = ms;
  }
  // Ends the window lookups once the menu has been stamped; before that, the UI module may not
  // exist yet.
  if (_menuInteractiveMs >= 0 || !GameLogic::UIModule::IsValid()) return;
  auto& ui = GameLogic::UIModule::Instance();
  GameLogic::UIWindow* menu = ui.GetWindow(GameLogic::WindowNames::kMainMenu);
  auto* wipe = dynamic_cast<GameLogic::RectWipeTransitionUI*>(ui.GetWindow(GameLogic::WindowNames::kRectWipe));
  // A wipe window that exists but stands at progress 0 covers nothing, so it does not hold the
  // stamp back.
  if (menu && menu->IsPrepare() && menu->Visible() && (!wipe || wipe->Progress() <= 0.0f)) _menuInteractiveMs = ms;
}

void Stats::OnFrameStart() {
  double now = Engine::Time::RealtimeSinceStartup();
  // The first call has no earlier start to measure from and only sets _frameStart.
  if (_frameStart >= 0) {
    float ms = static_cast<float>((now - _frameStart) * 1000.0);
    _frameMs.push_back(ms);
    // _inRun still holds what was noted when the measured frame began; it is updated for the new
    // frame only at the end of this method.
    if (_inRun) _runFrameMs.push_back(ms);
    const Engine::FrameProfile& profile = Engine::Application::Current().LastFrameProfile();
    if (ms > _slowestMs) {
      _slowestMs = ms;
      // The measured time belongs to the frame before the one now starting, hence the minus one.
      _slowestFrame = Engine::Time::FrameCount() - 1;
      _slowestProfile = profile;
    }
    if (_trace && ms > kTraceMs)
      std::fprintf(_trace.get(), "frame %llu wall=%.2f cpu=%.2f run=%d%s\n",
                   static_cast<unsigned long long>(profile.Frame), ms, profile.CpuMs, _inRun ? 1 : 0,
                   SectionsText(profile).c_str());
  }
  _frameStart = now;
  // The frame starting now counts as the run's when a run is under way (not paused).
  _inRun = GameLogic::BuildTowerSystem::IsValid() &&
           GameLogic::BuildTowerSystem::Instance().Steps != GameLogic::ESteps::None && Engine::Time::TimeScale() > 0;
}

void Stats::OnFinish(int32_t rooms, int32_t, int32_t combo) {
  ++_runsFinished;
  _bestRooms = std::max(_bestRooms, rooms);
  _maxCombo = std::max(_maxCombo, combo);
}

double Stats::PeakRssMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;  // kilobytes on Linux
}

namespace {
// Nearest-rank percentile, 0 for no values. The index is p * (n - 1) rounded to the nearest: 4
// values at 0.50 give 1.5 + 0.5 = 2, the third smallest; 101 values at 0.99 give index 99. The
// vector is taken by value because nth_element reorders it, and _frameMs must stay in frame order.
double Percentile(std::vector<float> values, double p) {
  if (values.empty()) return 0;
  size_t k = static_cast<size_t>(p * (values.size() - 1) + 0.5);
  std::nth_element(values.begin(), values.begin() + static_cast<long>(k), values.end());
  return values[k];
}
}  // namespace

std::string Stats::ToJson() const {
  nlohmann::json j;
  j["frames"] = Engine::Time::FrameCount();
  j["game_time_s"] = Engine::Time::Now();
  j["runs_finished"] = _runsFinished;
  j["rooms_placed_total"] = _roomsTotal;
  j["best_rooms"] = _bestRooms;
  j["max_combo"] = _maxCombo;
  j["frame_ms_p50"] = Percentile(_frameMs, 0.50);
  j["frame_ms_p99"] = Percentile(_frameMs, 0.99);
  j["run_frame_ms_p50"] = Percentile(_runFrameMs, 0.50);
  j["run_frame_ms_p99"] = Percentile(_runFrameMs, 0.99);
  j["slowest_frame_ms"] = _slowestMs;
  j["slowest_frame"] = _slowestFrame;
  j["slowest_frame_cpu_ms"] = _slowestProfile.CpuMs;
  nlohmann::json sections = nlohmann::json::object();
  for (int i = 0; i < Engine::FrameProfile::Count; ++i)
    sections[Engine::FrameProfile::SectionName(i)] = _slowestProfile.SectionMs[i];
  j["slowest_frame_sections_ms"] = sections;
  j["rss_peak_mb"] = PeakRssMegabytes();
  j["launch_to_first_frame_ms"] = _firstFrameMs;
  // Where "launch" is on the monotonic clock (static initialisation, after the dynamic
  // loader's work): a launcher that stamps the clock before exec adds what precedes it.
  const double nowMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
  // Both clocks are read close together, so their difference is the start: a steady clock at 50000
  // ms with 2000 ms since start-up gives 48000.
  j["launch_clock_ms"] = nowMs - Engine::Time::RealtimeSinceStartup() * 1000.0;
  // Milestones still at -1 become JSON null, so a reader cannot take them for a time.
  auto orNull = [](double v) { return v >= 0 ? nlohmann::json(v) : nlohmann::json(); };
  j["launch_to_launcher_first_frame_ms"] = orNull(_launcherFrameMs);
  j["launch_to_game_entrance_ms"] = orNull(_entranceMs);
  j["launch_to_menu_interactive_ms"] = _menuInteractiveMs >= 0 ? nlohmann::json(_menuInteractiveMs) : nlohmann::json();
  return j.dump();
}

bool Stats::Write(const std::string& path) const {
  std::string text = ToJson() + "\n";
  if (path == "-") {
    std::cout << text << std::flush;
    return true;
  }
  std::ofstream out(path);
  out << text;
  if (!out) {
    Core::Log::Error("Cannot write the stats to {}", path);
    return false;
  }
  return true;
}

}  // namespace App

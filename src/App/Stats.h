// Figures of a session written as one JSON object at exit (--stats FILE, or - for
// stdout): frames, game time, finished runs, rooms, the best run, the longest combo,
// frame-time percentiles (of every frame, and of the frames of runs alone: not the menus,
// not a paused run), the slowest frame, its number, its main-thread CPU time and where its
// wall time went, the peak resident memory, and the
// launch: milliseconds from the start of the process to the end of the first frame, of the
// first frame with a launcher screen, of the frame in which the boot entered the game, and
// of the first frame in which the main menu is open and uncovered (null when one never
// happened).
#pragma once

#include "GameLogic/Events/EventInterfaces.h"
#include "Platform/Core/Keyed.h"
#include "Platform/Engine/Application.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace App {

class Stats : public Core::Keyed {
 public:
  Stats();
  ~Stats() override;

  // Writes the figures; false (and an Error) when the file cannot be written.
  bool Write(const std::string& path) const;
  std::string ToJson() const;

  static double PeakRssMegabytes();

 private:
  void OnFrameStart();
  void OnFrameEnd();
  void OnFinish(int32_t rooms, int32_t best, int32_t combo);
  void OnRoomPlaced(int32_t roomsInRun, GameLogic::SceneObjectRef room);

  uint32_t _hook = 0;
  uint32_t _endHook = 0;
  double _firstFrameMs = -1;
  double _menuInteractiveMs = -1;
  double _launcherFrameMs = -1;  // the first frame that shows a launcher screen
  double _entranceMs = -1;       // the end of the frame the boot entered the game in
  double _frameStart = -1;
  std::vector<float> _frameMs;
  std::vector<float> _runFrameMs;
  bool _inRun = false;
  float _slowestMs = 0;
  uint64_t _slowestFrame = 0;
  Engine::FrameProfile _slowestProfile;
  // TOWERSTACK_FRAME_TRACE=FILE: one line per frame over kTraceMs, with its sections.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> _trace{nullptr, &std::fclose};
  static constexpr double kTraceMs = 18.0;  // a paced frame is 16.7
  int _runsFinished = 0;
  int64_t _roomsTotal = 0;
  int _bestRooms = 0;
  int _maxCombo = 0;
};

}  // namespace App

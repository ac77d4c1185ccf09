// Figures of a session written as one JSON object at exit (--stats FILE, or - for
// stdout): frames, game time, finished runs, rooms, the best run, the longest combo,
// frame-time percentiles (of every frame, and of the frames of runs alone: not the menus,
// not a paused run), the slowest frame and its number, the peak resident memory, and the
// launch: milliseconds from the
// start of the process to the end of the first frame and to the first frame in which the
// main menu is open and uncovered (null when it never was).
#pragma once

#include "GameLogic/Events/EventInterfaces.h"
#include "Platform/Core/Keyed.h"

#include <cstdint>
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
  double _frameStart = -1;
  std::vector<float> _frameMs;
  std::vector<float> _runFrameMs;
  bool _inRun = false;
  float _slowestMs = 0;
  uint64_t _slowestFrame = 0;
  int _runsFinished = 0;
  int64_t _roomsTotal = 0;
  int _bestRooms = 0;
  int _maxCombo = 0;
};

}  // namespace App

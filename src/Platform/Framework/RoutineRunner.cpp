/*
 * Steps coroutines held in a list of entries: Step polls the current wait and resumes the frame
 * once when it has passed. StartRoutine and Update both raise _depth while routine code runs. In
 * that time a stop only marks its entry, since erasing it could free a frame that is still
 * executing. Marked entries are swept when _depth is back at 0.
 */
#include "Platform/Framework/RoutineRunner.h"

#include "Platform/Core/Log.h"

#include <algorithm>

namespace Framework {

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (_h) _h.destroy();
    _h = std::exchange(other._h, {});
  }
  return *this;
}

Routine::~Routine() {
  if (_h) _h.destroy();
}

bool Routine::Step() {
  if (Done()) return false;
  auto& p = _h.promise();
  if (p.WaitFor && !p.WaitFor()) return true;
  p.WaitFor = nullptr;
  _h.resume();
  // final_suspend keeps the ended frame alive, so done() and the stored error can still be read
  // here.
  if (_h.done() && p.Error) std::rethrow_exception(std::exchange(p.Error, nullptr));
  return !_h.done();
}

RoutineRunner::RoutineId RoutineRunner::StartRoutine(Routine routine) {
  RoutineId id = _nextId++;
  auto body = std::make_unique<Routine>(std::move(routine));
  // Points at the heap object, so it stays valid when the routine starts others and the vector
  // reallocates.
  Routine* raw = body.get();
  _routines.push_back({id, std::move(body)});
  // First run now, up to the routine's first wait.
  ++_depth;
  bool alive = false;
  try {
    alive = raw->Step();
  } catch (const std::exception& e) {
    Core::Log::Exception(e, "routine");
  }
  --_depth;
  if (!alive) StopRoutine(id);
  return id;
}

bool RoutineRunner::StopRoutine(RoutineId id) {
  for (auto& e : _routines) {
    if (e.Id != id || e.Stopped) continue;
    e.Stopped = true;
    // Freed after the pass when a routine stops itself or another one mid-pass.
    if (_depth == 0) std::erase_if(_routines, [](const Entry& x) { return x.Stopped; });
    return true;
  }
  return false;
}

bool RoutineRunner::IsRunning(RoutineId id) const {
  for (const auto& e : _routines)
    if (e.Id == id) return !e.Stopped;
  return false;
}

size_t RoutineRunner::Count() const {
  return static_cast<size_t>(
      std::count_if(_routines.begin(), _routines.end(), [](const Entry& e) { return !e.Stopped; }));
}

void RoutineRunner::Update(float, float) {
  ++_depth;
  // Index loop over the routines that existed at the start of the pass.
  const size_t n = _routines.size();
  // Routines added mid-pass had their first run in StartRoutine; stepping them here would give
  // them two in one frame.
  for (size_t i = 0; i < n && i < _routines.size(); ++i) {
    if (_routines[i].Stopped) continue;
    Routine* r = _routines[i].Body.get();
    bool alive = false;
    try {
      alive = r->Step();
    } catch (const std::exception& e) {
      Core::Log::Exception(e, "routine");
    }
    if (!alive) _routines[i].Stopped = true;
  }
  --_depth;
  if (_depth == 0) std::erase_if(_routines, [](const Entry& x) { return x.Stopped; });
}

void RoutineRunner::Shutdown() { _routines.clear(); }

}  // namespace Framework

/*
 * Wires the car-specific steps (copy a random template, activate, park, destroy) into the general
 * object pool.
 */
#include "GameLogic/Ambience/CarPool.h"

#include "GameLogic/Core/SceneObjectPool.h"
#include "Platform/Core/Random.h"

#include <stdexcept>

namespace GameLogic {

namespace {
using CarHandle = Engine::Handle<Engine::SceneObject>;
}

// The creation callback captures this and reads _templates at each new car, so the CarPool must
// stay at its address while _pool is in use.
CarPool::CarPool(std::vector<CarHandle> templates)
    : _templates(std::move(templates)),
      _pool(
          [this]() -> CarHandle {
            if (_templates.empty()) throw std::logic_error("a car pool needs at least one car template");
            const int i = Core::Random::Shared().Range(0, static_cast<int>(_templates.size()));
            const CarHandle& templ = _templates[static_cast<size_t>(i)];
            if (!templ) throw std::logic_error("a car template is gone");
            return CarHandle(&Engine::World::Current().Instantiate(*templ));
          },
          [](CarHandle& car) { car->SetActive(true); },
          [](CarHandle& car) { SceneObjectPool::Park(*car, /*parkBody=*/false); },
          [](CarHandle& car) {
            if (car) Engine::World::Current().Destroy(*car);
          },
          /*collectionCheck=*/false, kDefaultCapacity, kMaxSize) {}

// The pool's own collection check is off, so the activity test here keeps one car from being
// stored twice. It also means that a car must still be active when it is handed back.
void CarPool::Release(CarHandle car) {
  // Parked cars are always inactive; an inactive car handed back again is already here.
  if (!car || !car->ActiveSelf()) return;
  _pool.Release(std::move(car));
}

}  // namespace GameLogic

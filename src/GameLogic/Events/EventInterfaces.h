// The typed event contracts between gameplay and screens.
//
// For each interface: the interface itself, a table `<Name>_Event` with one event id per
// method (the string-to-id registry's id of "<Name>_Event.<Method>"), and a proxy
// `<Name>_Gen` that turns each call into that event with the same arguments. Senders
// call GameEvent::Get<IBuildTowerUI>()->ChangeHp(3); listeners add a handler of the same
// argument list under IBuildTowerUI_Event::ChangeHp. With no listener a call does nothing.
#pragma once

#include "Platform/Engine/Object.h"
#include "Platform/Engine/SceneObject.h"
#include "Platform/Framework/EventDispatcher.h"
#include "Platform/Framework/RuntimeId.h"

#include <cstdint>
#include <functional>

namespace GameLogic {

using SceneObjectRef = Engine::Handle<Engine::SceneObject>;
// An optional completion callback (empty for none).
using WipeCallback = std::function<void()>;

// Group tags for event tooling; no effect at run time.
enum class EventGroup { Logic, UI };

class IBuildTowerLogic {
 public:
  static constexpr EventGroup Group = EventGroup::Logic;
  virtual ~IBuildTowerLogic() = default;
  virtual void Drop() = 0;
  virtual void OnDropCollide(SceneObjectRef self, SceneObjectRef collider) = 0;
  virtual void OnDropFailed() = 0;
  virtual void DropSuccess(int32_t curHomeCount, SceneObjectRef curNode) = 0;
};

class ICameraLogic {
 public:
  static constexpr EventGroup Group = EventGroup::Logic;
  virtual ~ICameraLogic() = default;
  virtual void Shake(float time, float power) = 0;
};

class IBuildTowerUI {
 public:
  static constexpr EventGroup Group = EventGroup::UI;
  virtual ~IBuildTowerUI() = default;
  virtual void ReSet() = 0;
  virtual void ChangeHp(int32_t value) = 0;
  virtual void ChangeHomeCount(int32_t value) = 0;
  virtual void ChangePeopleCount(int32_t value) = 0;
  virtual void ChangeComboCount(int32_t value) = 0;
};

class IFinishUI {
 public:
  static constexpr EventGroup Group = EventGroup::UI;
  virtual ~IFinishUI() = default;
  virtual void Finish(int32_t maxHighes, int32_t historicalHomeCount, int32_t maxCombo) = 0;
};

class IRectWipeTransitionUI {
 public:
  static constexpr EventGroup Group = EventGroup::UI;
  virtual ~IRectWipeTransitionUI() = default;
  virtual void WipeIn(WipeCallback callback) = 0;
  virtual void WipeOut(WipeCallback callback) = 0;
};

#define TS_EVENT_ID(table, method) \
  static inline const int32_t method = Framework::RuntimeId::ToRuntimeId(#table "." #method)

struct IBuildTowerLogic_Event {
  TS_EVENT_ID(IBuildTowerLogic_Event, Drop);
  TS_EVENT_ID(IBuildTowerLogic_Event, OnDropCollide);
  TS_EVENT_ID(IBuildTowerLogic_Event, OnDropFailed);
  TS_EVENT_ID(IBuildTowerLogic_Event, DropSuccess);
};

struct ICameraLogic_Event {
  TS_EVENT_ID(ICameraLogic_Event, Shake);
};

struct IBuildTowerUI_Event {
  TS_EVENT_ID(IBuildTowerUI_Event, ReSet);
  TS_EVENT_ID(IBuildTowerUI_Event, ChangeHp);
  TS_EVENT_ID(IBuildTowerUI_Event, ChangeHomeCount);
  TS_EVENT_ID(IBuildTowerUI_Event, ChangePeopleCount);
  TS_EVENT_ID(IBuildTowerUI_Event, ChangeComboCount);
};

struct IFinishUI_Event {
  TS_EVENT_ID(IFinishUI_Event, Finish);
};

struct IRectWipeTransitionUI_Event {
  TS_EVENT_ID(IRectWipeTransitionUI_Event, WipeIn);
  TS_EVENT_ID(IRectWipeTransitionUI_Event, WipeOut);
};

#undef TS_EVENT_ID

// Proxies: each registers itself, when made, as the implementation of its interface
// under the interface's full name ("GameLogic.IBuildTowerLogic").
class IBuildTowerLogic_Gen final : public IBuildTowerLogic {
 public:
  explicit IBuildTowerLogic_Gen(Framework::EventDispatcher& dispatcher);
  void Drop() override;
  void OnDropCollide(SceneObjectRef self, SceneObjectRef collider) override;
  void OnDropFailed() override;
  void DropSuccess(int32_t curHomeCount, SceneObjectRef curNode) override;

 private:
  Framework::EventDispatcher* _dispatcher;
};

class ICameraLogic_Gen final : public ICameraLogic {
 public:
  explicit ICameraLogic_Gen(Framework::EventDispatcher& dispatcher);
  void Shake(float time, float power) override;

 private:
  Framework::EventDispatcher* _dispatcher;
};

class IBuildTowerUI_Gen final : public IBuildTowerUI {
 public:
  explicit IBuildTowerUI_Gen(Framework::EventDispatcher& dispatcher);
  void ReSet() override;
  void ChangeHp(int32_t value) override;
  void ChangeHomeCount(int32_t value) override;
  void ChangePeopleCount(int32_t value) override;
  void ChangeComboCount(int32_t value) override;

 private:
  Framework::EventDispatcher* _dispatcher;
};

class IFinishUI_Gen final : public IFinishUI {
 public:
  explicit IFinishUI_Gen(Framework::EventDispatcher& dispatcher);
  void Finish(int32_t maxHighes, int32_t historicalHomeCount, int32_t maxCombo) override;

 private:
  Framework::EventDispatcher* _dispatcher;
};

class IRectWipeTransitionUI_Gen final : public IRectWipeTransitionUI {
 public:
  explicit IRectWipeTransitionUI_Gen(Framework::EventDispatcher& dispatcher);
  void WipeIn(WipeCallback callback) override;
  void WipeOut(WipeCallback callback) override;

 private:
  Framework::EventDispatcher* _dispatcher;
};

class GameEventHelper {
 public:
  // Makes and registers the five proxies, in the order IBuildTowerLogic, ICameraLogic,
  // IBuildTowerUI, IFinishUI, IRectWipeTransitionUI.
  static void Init();
};

}  // namespace GameLogic

/*
 * Turns calls on the typed event interfaces into dispatcher events. Each proxy stores the
 * dispatcher it was made with, registers itself as its interface's implementation, and from then
 * on only forwards: a method sends its own event id with its arguments and keeps no state.
 * GameEventHelper::Init has to run before anyone can obtain these proxies from the registry.
 */
#include "GameLogic/Events/EventInterfaces.h"

#include "Platform/Core/TypeName.h"
#include "Platform/Framework/GameEvent.h"

namespace GameLogic {
namespace {
// The registry keeps the proxy under the interface's name; the owning pointer is handed
// over right after construction by GameEventHelper.
template <class Interface>
void RegisterSelf(Interface* self) {
  // The empty deleter makes this a non-owning entry, so letting go of it never deletes the proxy;
  // the lifetime rests on the pointer passed to Own. Converting to Interface* first matters
  // because the pointer is stored as void, which can only be cast back correctly to the exact type
  // it came from.
  Framework::EventMgr::Current().RegisterEventInterfaceImp(Core::FullTypeName<Interface>(),
                                                            std::shared_ptr<void>(self, [](void*) {}));
}
}  // namespace

IBuildTowerLogic_Gen::IBuildTowerLogic_Gen(Framework::EventDispatcher& dispatcher) : _dispatcher(&dispatcher) {
  RegisterSelf<IBuildTowerLogic>(this);
}
void IBuildTowerLogic_Gen::Drop() { _dispatcher->Send(IBuildTowerLogic_Event::Drop); }
void IBuildTowerLogic_Gen::OnDropCollide(SceneObjectRef self, SceneObjectRef collider) {
  _dispatcher->Send<SceneObjectRef, SceneObjectRef>(IBuildTowerLogic_Event::OnDropCollide, self, collider);
}
void IBuildTowerLogic_Gen::OnDropFailed() { _dispatcher->Send(IBuildTowerLogic_Event::OnDropFailed); }
void IBuildTowerLogic_Gen::DropSuccess(int32_t curHomeCount, SceneObjectRef curNode) {
  // The types spelled out here are the same ones BackgroundCtrl and BuildShakeCtrl name when they
  // add their DropSuccess listeners, so a change to this list has to be made there too.
  _dispatcher->Send<int32_t, SceneObjectRef>(IBuildTowerLogic_Event::DropSuccess, curHomeCount, curNode);
}

ICameraLogic_Gen::ICameraLogic_Gen(Framework::EventDispatcher& dispatcher) : _dispatcher(&dispatcher) {
  RegisterSelf<ICameraLogic>(this);
}
void ICameraLogic_Gen::Shake(float time, float power) {
  _dispatcher->Send<float, float>(ICameraLogic_Event::Shake, time, power);
}

IBuildTowerUI_Gen::IBuildTowerUI_Gen(Framework::EventDispatcher& dispatcher) : _dispatcher(&dispatcher) {
  RegisterSelf<IBuildTowerUI>(this);
}
void IBuildTowerUI_Gen::ReSet() { _dispatcher->Send(IBuildTowerUI_Event::ReSet); }
void IBuildTowerUI_Gen::ChangeHp(int32_t value) { _dispatcher->Send<int32_t>(IBuildTowerUI_Event::ChangeHp, value); }
void IBuildTowerUI_Gen::ChangeHomeCount(int32_t value) {
  _dispatcher->Send<int32_t>(IBuildTowerUI_Event::ChangeHomeCount, value);
}
void IBuildTowerUI_Gen::ChangePeopleCount(int32_t value) {
  _dispatcher->Send<int32_t>(IBuildTowerUI_Event::ChangePeopleCount, value);
}
void IBuildTowerUI_Gen::ChangeComboCount(int32_t value) {
  _dispatcher->Send<int32_t>(IBuildTowerUI_Event::ChangeComboCount, value);
}

IFinishUI_Gen::IFinishUI_Gen(Framework::EventDispatcher& dispatcher) : _dispatcher(&dispatcher) {
  RegisterSelf<IFinishUI>(this);
}
void IFinishUI_Gen::Finish(int32_t maxHighes, int32_t historicalHomeCount, int32_t maxCombo) {
  _dispatcher->Send<int32_t, int32_t, int32_t>(IFinishUI_Event::Finish, maxHighes, historicalHomeCount, maxCombo);
}

IRectWipeTransitionUI_Gen::IRectWipeTransitionUI_Gen(Framework::EventDispatcher& dispatcher)
    : _dispatcher(&dispatcher) {
  RegisterSelf<IRectWipeTransitionUI>(this);
}
void IRectWipeTransitionUI_Gen::WipeIn(WipeCallback callback) {
  // The proxy hands the callback on and does not run it, so a sender waiting for completion
  // depends on a listener to call it.
  _dispatcher->Send<WipeCallback>(IRectWipeTransitionUI_Event::WipeIn, std::move(callback));
}
void IRectWipeTransitionUI_Gen::WipeOut(WipeCallback callback) {
  _dispatcher->Send<WipeCallback>(IRectWipeTransitionUI_Event::WipeOut, std::move(callback));
}

namespace {
template <class Proxy>
void Make() {
  auto& mgr = Framework::EventMgr::Current();
  // The constructor registers the bare pointer, then Own receives the shared one; the temporary
  // keeps the proxy alive between the two steps. The proxy holds only a pointer to the dispatcher,
  // which must therefore outlive it.
  mgr.Own(std::make_shared<Proxy>(mgr.Dispatcher()));
}
}  // namespace

void GameEventHelper::Init() {
  Make<IBuildTowerLogic_Gen>();
  Make<ICameraLogic_Gen>();
  Make<IBuildTowerUI_Gen>();
  Make<IFinishUI_Gen>();
  Make<IRectWipeTransitionUI_Gen>();
}

}  // namespace GameLogic

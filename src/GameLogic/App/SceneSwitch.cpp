#include "GameLogic/App/SceneSwitch.h"

#include "GameLogic/App/GameModule.h"
#include "GameLogic/Events/EventInterfaces.h"
#include "GameLogic/Events/WindowNames.h"
#include "GameLogic/UI/BrokenFileUI.h"
#include "GameLogic/UI/UIModule.h"
#include "Platform/Framework/AudioModule.h"
#include "Platform/Framework/GameEvent.h"
#include "Platform/Framework/SceneModule.h"

namespace GameLogic {

namespace {
Async::Task<void> SwitchToMainUI(std::function<void()> callback) {
  if (callback) callback();
  auto load = GameModule::Scene()->LoadScene("MainUI", Framework::LoadSceneMode::Single, false, 100, true);
  co_await std::move(load);
  GameModule::UI()->ShowUI(WindowType::Named(WindowNames::kMainMenu));
  Framework::AudioModule* audio = GameModule::Audio();
  audio->StopAll(true);
  // Read from its bundle at the next frame, not in the one that builds the menu.
  audio->Play(Framework::AudioType::Music, "music_menu_main", true, 0.8f, true, false);
  Framework::GameEvent::Get<IRectWipeTransitionUI>()->WipeOut(nullptr);
}
}  // namespace

void SceneSwitch::OfferWayBackFromBrokenFiles(std::function<void()> cleanup) {
  BrokenFileUI::MenuWindow = WindowNames::kMainMenu;
  BrokenFileUI::BackToMenu = [cleanup = std::move(cleanup)] { SceneSwitch::Instance().MainUI(cleanup); };
}

void SceneSwitch::MainUI(std::function<void()> callback) {
  // Its pictures decode while the wipe closes, not all in the frame the scene loads.
  GameModule::Scene()->PreloadPictures("MainUI");
  Framework::GameEvent::Get<IRectWipeTransitionUI>()->WipeIn(
      [callback = std::move(callback)] { SwitchToMainUI(callback).Forget(); });
}

}  // namespace GameLogic

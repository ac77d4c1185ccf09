#include "GameLogic/Screens/MainMenuUI.h"

#include "GameLogic/App/GameModule.h"
#include "GameLogic/Gameplay/BuildTowerSystem.h"
#include "GameLogic/Platform/PlatformSdkMgr.h"
#include "GameLogic/Screens/SettingMenuUI.h"
#include "GameLogic/Screens/WipeEvents.h"
#include "GameLogic/UI/UIModule.h"
#include "Platform/Framework/SceneModule.h"
#include "Platform/UI/Selectable.h"

#include <SDL.h>

namespace GameLogic {

namespace {
// Behind the covered screen: the menu goes and a run without room limit starts.
Async::Task<void> StartRun() {
  UIModule::Instance().CloseUI<MainMenuUI>();
  auto load = BuildTowerSystem::Instance().LoadRoom(0);
  co_await std::move(load);
  WipeEvents().WipeOut(nullptr);
}
}  // namespace

void MainMenuUI::ScriptGenerator() {
  _btnStart = FindChildComponent<UI::Button>("Panel/m_btnStart");
  _btnStartOnec = FindChildComponent<UI::Button>("Panel/m_btnStartOnec");
  _btnLeaderboard = FindChildComponent<UI::Button>("Panel/m_btnLeaderboard");
  _btnSetting = FindChildComponent<UI::Button>("Panel/m_btnSetting");
  _btnStart->OnClick.AddListener(Core::Action::Bind<&MainMenuUI::OnClickStartBtn>(this));
  _btnStartOnec->OnClick.AddListener(Core::Action::Bind<&MainMenuUI::OnClickStartOnecBtn>(this));
  _btnLeaderboard->OnClick.AddListener(Core::Action::Bind<&MainMenuUI::OnClickLeaderboardBtn>(this));
  _btnSetting->OnClick.AddListener(Core::Action::Bind<&MainMenuUI::OnClickSettingBtn>(this));
  _btnQuit = FindChildComponent<UI::Button>("m_btnQuit");
  _btnQuit->OnClick.AddListener(Core::Action::Bind<&MainMenuUI::OnClickQuitBtn>(this));
}

void MainMenuUI::OnClickStartBtn() {}

void MainMenuUI::OnClickStartOnecBtn() {
  // Its pictures decode while the wipe closes, not all in the frame the run's scene loads.
  GameModule::Scene()->PreloadPictures("BuildTower");
  WipeCallback covered = [] { StartRun().Forget(); };
  WipeEvents().WipeIn(std::move(covered));
}

void MainMenuUI::OnClickLeaderboardBtn() { PlatformSdkMgr::OpenLeaderboard(); }

void MainMenuUI::OnClickSettingBtn() { UIModule::Instance().ShowUI<SettingMenuUI>(); }

// A quit request on the event queue takes the window-closing path: the frame finishes and
// the application shuts down normally with code 0.
void MainMenuUI::OnClickQuitBtn() {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
}

}  // namespace GameLogic

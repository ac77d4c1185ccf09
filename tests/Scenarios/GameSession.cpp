#include "Scenarios/GameSession.h"

#include "GameLogic/App/GameApp.h"
#include "Platform/Framework/Module.h"
#include "Platform/Framework/ResourceModule.h"
#include "Platform/StoreSdk/Sdk.h"

namespace Testing {

StoreSdk::ConfigOverrides GameSession::QuickStore() {
  StoreSdk::ConfigOverrides o;
  o.PlayerName = "Tester";
  o.LoginDelayMs = 0;
  return o;
}

GameSession::GameSession(std::string dataDir, bool openWindow, std::string assetsDir) {
  _app = std::make_unique<TestApp>(1.0 / 60.0, std::move(dataDir));
  StoreSdk::Sdk::SetLaunchOverrides(QuickStore());
  App::Options options;
  options.Headless = true;
  options.AssetsDir = assetsDir.empty() ? SourceAssetsDir() : assetsDir;
  EXPECT_TRUE(App::StartGame(options, openWindow));
}

GameSession::~GameSession() { _app.reset(); }

void GameSession::Enter() { GameLogic::GameApp::Entrance({std::any(std::vector<std::string>{"GameLogic"})}); }

}  // namespace Testing

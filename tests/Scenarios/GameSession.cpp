#include "Scenarios/GameSession.h"

#include "Procedure/Procedures.h"
#include "Platform/Framework/LocalizationModule.h"
#include "Platform/Framework/Module.h"
#include "Platform/Framework/Procedure.h"
#include "Platform/Framework/ResourceModule.h"
#include "Platform/StoreSdk/Sdk.h"

namespace Testing {

StoreSdk::ConfigOverrides GameSession::QuickStore() {
  StoreSdk::ConfigOverrides o;
  o.PlayerName = "Tester";
  o.LoginDelayMs = 0;
  return o;
}

GameSession::GameSession(std::string dataDir, bool openWindow, std::string assetsDir, std::function<double()> deltas) {
  _app = std::make_unique<TestApp>(1.0 / 60.0, std::move(dataDir), std::move(deltas));
  StoreSdk::Sdk::SetLaunchOverrides(QuickStore());
  App::Options options;
  options.Headless = true;
  options.AssetsDir = assetsDir.empty() ? SourceAssetsDir() : assetsDir;
  Framework::ModuleSystem::Get<Framework::ResourceModule>().SetBuiltInRoot(SourceBuiltInDir());
  // Sessions read Assets/ directly (the editor mode); with an editor language configured
  // the boot applies the stored language as it does in a player's copy.
  Framework::ModuleSystem::Get<Framework::LocalizationModule>().SetEditorLanguage(Framework::Language::English);
  EXPECT_TRUE(App::StartGame(options, openWindow));
}

GameSession::~GameSession() { _app.reset(); }

bool GameSession::Enter(int maxFrames) {
  // The boot runs from the first scene; it has entered the game once the last procedure
  // is current (the entry runs in the same frame).
  return _app->StepUntil(
      [] { return Framework::ModuleSystem::Get<Framework::ProcedureModule>().IsCurrent<Procedure::ProcedureStartGame>(); },
      maxFrames);
}

}  // namespace Testing

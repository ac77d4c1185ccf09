/*
 * Boots the framework from a component in a scene and registers the types the boot looks up by
 * name. Awake brings up the core modules, reads the procedure setting and starts the procedure
 * chain. Whether the procedure module is already initialised tells a later copy of the component
 * from the first one.
 */
#include "Procedure/GameEntry.h"

#include "Launcher/LauncherUI.h"
#include "Platform/Core/Log.h"
#include "Platform/Engine/ComponentRegistry.h"
#include "Platform/Engine/SceneObject.h"
#include "Platform/Engine/World.h"
#include "Platform/Framework/DebuggerModule.h"
#include "Platform/Framework/Fsm.h"
#include "Platform/Framework/Module.h"
#include "Platform/Framework/Procedure.h"
#include "Platform/Framework/ResourceModule.h"
#include "Platform/Framework/UpdateDriver.h"
#include "Procedure/Procedures.h"

namespace Procedure {

void GameEntry::Awake() {
  auto& procedures = Framework::ModuleSystem::Get<Framework::ProcedureModule>();
  Engine::World& world = GetSceneObject().GetWorld();
  // An initialised procedure module means another copy already started the chain, so this one
  // leaves before it touches any other module.
  if (procedures.IsInitialized()) {
    GetSceneObject().SetActive(false);
    world.Destroy(GetSceneObject());
    return;
  }
  // The returned reference is not used; the call itself brings the module up before the first
  // procedure starts.
  Framework::ModuleSystem::Get<Framework::UpdateDriver>();
  auto& resources = Framework::ModuleSystem::Get<Framework::ResourceModule>();
  Framework::ModuleSystem::Get<Framework::DebuggerModule>();
  Framework::ModuleSystem::Get<Framework::FsmModule>();
  try {
    auto text = resources.LoadBuiltInAsset<Framework::TextAsset>(kProcedureSettingLocation);
    Framework::ProcedureSetting setting = Framework::ProcedureSetting::FromJson(text->Bytes);
    // Forget lets the start run on its own, so Awake does not wait for the chain.
    setting.StartProcedure().Forget();
  } catch (const std::exception& e) {
    Core::Log::Fatal("The procedure setting could not be read: {}", e.what());
  }
  // An object with a parent is not handed over here, only one at the root of its scene.
  if (!GetTransform().Parent()) world.KeepAcrossSceneLoads(GetSceneObject());
}

void RegisterProcedureTypes() {
  Engine::ComponentRegistry::Register<GameEntry>("GameEntry");
  Launcher::RegisterLauncherTypes();
  Framework::ProcedureRegistry::Register<ProcedureLaunch>();
  Framework::ProcedureRegistry::Register<ProcedureSplash>();
  Framework::ProcedureRegistry::Register<ProcedureInitPackage>();
  Framework::ProcedureRegistry::Register<ProcedureInitResources>();
  Framework::ProcedureRegistry::Register<ProcedureCreateDownloader>();
  Framework::ProcedureRegistry::Register<ProcedureDownloadFile>();
  Framework::ProcedureRegistry::Register<ProcedureDownloadOver>();
  Framework::ProcedureRegistry::Register<ProcedurePreload>();
  Framework::ProcedureRegistry::Register<ProcedureLoadAssembly>();
  Framework::ProcedureRegistry::Register<ProcedureStartGame>();
}

}  // namespace Procedure

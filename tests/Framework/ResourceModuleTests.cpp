/*
 * Exercises resource loading through the shared fixture: direct loads, awaited loads, loads with
 * callbacks, scene objects built from templates, package start-up and cache release. Asynchronous
 * requests are wrapped in Capture, which writes the result or the error text into an Outcome
 * through a pointer, so the Outcome has to outlive the request. Results are read only after
 * app.Step() has run a frame. The play mode is state of the module, so each test that changes it
 * does so after the loads that need the working mode.
 */
#include "FrameworkFixture.h"

#include "Platform/Async/Cancellation.h"
#include "Platform/Engine/Audio/AudioClip.h"
#include "Platform/Engine/FieldReader.h"
#include "Platform/Engine/Prefab.h"
#include "Platform/Engine/SceneObject.h"

using namespace Framework;
using Testing::Capture;
using Testing::Outcome;

namespace {
class ResourceModuleTest : public Testing::FrameworkTest {};
}  // namespace

TEST_F(ResourceModuleTest, LoadsByAddressOrPathAndThrowsForWhatCannotBeHad) {
  auto byAddress = Resources().LoadAsset<Engine::Prefab>("PF_Room");
  // The path leaves out the file extension and the package is named explicitly; both routes must
  // still end at the same file.
  auto byPath = Resources().LoadAsset<Engine::Prefab>("Prefabs/PF_Room", ResourceModule::kDefaultPackageName);
  ASSERT_TRUE(byAddress && byPath);
  EXPECT_EQ(byAddress->File(), byPath->File());
  // Compares shared pointers, so a second object with equal content would fail here.
  EXPECT_EQ(Resources().LoadAsset<Engine::Prefab>("PF_Room"), byAddress);  // cached
  EXPECT_EQ(Resources().DefaultPackageName(), "DefaultPackage");

  EXPECT_THROW(Resources().LoadAsset<Engine::Prefab>("PF_Missing"), Engine::AssetError);
  EXPECT_THROW(Resources().LoadAsset<Engine::Prefab>("PF_Room", "OtherPackage"), Engine::AssetError);
  // PF_Room is cached and still held by byAddress, yet the load below must throw: a cached asset
  // does not bypass the check of the play mode. The error type differs too, PackageError instead
  // of AssetError.
  Resources().SetPlayMode(PlayMode::Offline);  // no package manager installed
  EXPECT_THROW(Resources().LoadAsset<Engine::Prefab>("PF_Room"), PackageError);
}

TEST_F(ResourceModuleTest, AsyncLoadResumesAtALaterFrameAndErrorsReachTheAwaiter) {
  Outcome<std::shared_ptr<Engine::Prefab>> ok, missing, cancelled;
  Capture(Resources().LoadAssetAsync<Engine::Prefab>("PF_Room"), &ok).Forget();
  Capture(Resources().LoadAssetAsync<Engine::Prefab>("PF_Missing"), &missing).Forget();
  Async::CancellationTokenSource cts;
  // The address exists and loads in the first request, so an error here can come only from the
  // token.
  Capture(Resources().LoadAssetAsync<Engine::Prefab>("PF_Room", cts.Token()), &cancelled).Forget();
  cts.Cancel();
  EXPECT_FALSE(ok.Done);
  EXPECT_FALSE(missing.Done);

  app.Step();
  ASSERT_TRUE(ok.Done);
  // Two checks in one: a result has arrived, and the pointer in it is not null.
  ASSERT_TRUE(ok.Value && *ok.Value);
  EXPECT_EQ((*ok.Value)->Address(), "PF_Room");
  ASSERT_TRUE(missing.Done);
  EXPECT_NE(missing.Error.find("PF_Missing"), std::string::npos);
  ASSERT_TRUE(cancelled.Done);
  EXPECT_EQ(cancelled.Error, Async::OperationCanceledError().what());
}

TEST_F(ResourceModuleTest, InstantiatesTemplatesUnderAParent) {
  Engine::SceneObject& parent = Engine::SceneObject::Create("Canvas");
  // Moves the parent off the origin so that local and world positions differ. A template placed in
  // world space would have a local x of 1 - 10 = -9 instead of the expected 1.
  parent.GetTransform().SetPosition({10, 0, 0});
  Engine::SceneObject* room = Resources().LoadSceneObject("PF_Room", &parent.GetTransform());
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(room->GetTransform().Parent(), &parent.GetTransform());
  EXPECT_EQ(room->GetTransform().LocalPosition(), Core::Vector3(1, 2, 0));
  EXPECT_NE(room->GetTransform().Find("Roof"), nullptr);
  {
    Testing::LogCapture log;
    // The direct call answers a failure with null and one logged error, not an exception: two
    // failures, two errors.
    EXPECT_EQ(Resources().LoadSceneObject("PF_Missing"), nullptr);
    EXPECT_EQ(Resources().LoadSceneObject("PF_Broken"), nullptr);
    EXPECT_EQ(log.CountAtLevel(Core::LogLevel::Error), 2u);
  }

  Outcome<Engine::Handle<Engine::SceneObject>> async, broken, orphaned;
  Capture(Resources().LoadSceneObjectAsync("PF_Room", &parent.GetTransform()), &async).Forget();
  Capture(Resources().LoadSceneObjectAsync("PF_Broken"), &broken).Forget();
  Engine::SceneObject& doomed = Engine::SceneObject::Create("Doomed");
  Capture(Resources().LoadSceneObjectAsync("PF_Room", &doomed.GetTransform()), &orphaned).Forget();
  // The parent dies between the request and the frame that completes it, so the load has to notice
  // this when it resumes and must not attach to a dead transform.
  Engine::DestroyImmediate(doomed);
  app.Step();

  ASSERT_TRUE(async.Done);
  ASSERT_TRUE(async.Value && async.Value->IsAlive()) << async.Error;
  EXPECT_EQ((*async.Value)->GetTransform().Parent(), &parent.GetTransform());
  ASSERT_TRUE(broken.Done);
  EXPECT_NE(broken.Error.find("NoSuchThing"), std::string::npos) << broken.Error;
  ASSERT_TRUE(orphaned.Done);
  EXPECT_NE(orphaned.Error.find("destroyed"), std::string::npos) << orphaned.Error;
}

TEST_F(ResourceModuleTest, TaggedAssetsAreListedAndLoadWithCallbacks) {
  auto infos = Resources().GetAssetInfos("PRELOAD");
  // The checks below index into the list, so they depend on the order of the entries as well as on
  // their number.
  ASSERT_EQ(infos.size(), 3u);
  EXPECT_EQ(infos[0].Address, "PF_Room");
  EXPECT_EQ(infos[1].Extension, "wav");
  EXPECT_EQ(infos[2].Address, "config");
  EXPECT_TRUE(Resources().GetAssetInfos("NO_SUCH_TAG").empty());

  // Both maps are keyed by the requested name, so the sizes checked later count distinct names.
  // The callbacks capture the maps by reference, and the maps must therefore live until the frame
  // that runs them.
  std::map<std::string, std::shared_ptr<void>> loaded;
  std::map<std::string, LoadResourceStatus> failed;
  LoadAssetCallbacks callbacks;
  callbacks.Success = [&](const std::string& name, std::shared_ptr<void> asset, float, const std::any& user) {
    // The user value travels as std::any; any_cast throws if it comes back as anything but an int.
    EXPECT_EQ(std::any_cast<int>(user), 7);
    loaded[name] = asset;
  };
  callbacks.Failure = [&](const std::string& name, LoadResourceStatus status, const std::string&, const std::any&) {
    failed[name] = status;
  };
  for (auto& info : infos) Resources().LoadAssetAsync(info.Address, 100, callbacks, 7);
  Resources().LoadAssetAsync("sounds_missing", 100, callbacks, 7);
  EXPECT_TRUE(loaded.empty()) << "callbacks come at a later frame";

  app.Step();
  ASSERT_EQ(loaded.size(), 3u);
  // The callback delivers shared_ptr<void>, and static_pointer_cast checks nothing: the type named
  // here must be the one that was really loaded for that address.
  EXPECT_EQ(std::static_pointer_cast<Engine::Prefab>(loaded["PF_Room"])->Address(), "PF_Room");
  EXPECT_FALSE(std::static_pointer_cast<Engine::AudioClip>(loaded["sounds_hit"])->IsSilent());
  EXPECT_EQ(std::static_pointer_cast<TextAsset>(loaded["config"])->Bytes, "hello");
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed["sounds_missing"], LoadResourceStatus::NotExist);
}

TEST_F(ResourceModuleTest, BuiltInResourcesComeFromTheProgramFolderNotThePackage) {
  Testing::TempDir builtIn;
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before anything reads it.
  std::ofstream(builtIn.File("LogUI.prefab.json")) << R"({"name": "LogUI", "children": [{"name": "m_textError"}]})";
  Resources().SetBuiltInRoot(builtIn.Path());
  Engine::SceneObject* log = Resources().LoadBuiltInSceneObject("LogUI");
  ASSERT_NE(log, nullptr);
  EXPECT_NE(log->GetTransform().Find("m_textError"), nullptr);
  Testing::LogCapture capture;
  // Crosses the two sources over: each name exists in one place and must not be found through the
  // other.
  EXPECT_EQ(Resources().LoadSceneObject("LogUI"), nullptr);
  EXPECT_EQ(Resources().LoadBuiltInSceneObject("PF_Room"), nullptr);
}

TEST_F(ResourceModuleTest, UnloadUnusedDropsOnlyWhatNothingHolds) {
  auto held = Resources().LoadAsset<Engine::Prefab>("PF_Room");
  // The returned pointer is dropped at once, leaving the cache as the only holder. The next call
  // therefore releases exactly one asset while PF_Room stays.
  Resources().LoadAsset<TextAsset>("config");
  EXPECT_EQ(Resources().UnloadUnusedAssets(), 1u);
  EXPECT_EQ(Resources().LoadAsset<Engine::Prefab>("PF_Room"), held);
  // Now PF_Room too is held by the cache alone, so one more asset goes, and a further call finds
  // nothing.
  held.reset();
  EXPECT_EQ(Resources().UnloadUnusedAssets(), 1u);
  EXPECT_EQ(Resources().UnloadUnusedAssets(), 0u);
}

TEST_F(ResourceModuleTest, PackagedModesNeedAPackageManagerAndCustomModeOnlyReportsItself) {
  Outcome<PackageOperation> editor, other, host;
  Capture(Resources().InitPackage("DefaultPackage"), &editor).Forget();
  Capture(Resources().InitPackage("OtherPackage"), &other).Forget();
  app.Step();
  // A refused package is still a delivered result: Value is set in both cases, and Succeeded tells
  // them apart.
  ASSERT_TRUE(editor.Value && other.Value);
  EXPECT_TRUE(editor.Value->Succeeded) << editor.Value->Error;
  EXPECT_FALSE(other.Value->Succeeded);

  Resources().SetPlayMode(PlayMode::Host);
  Capture(Resources().InitPackage("DefaultPackage"), &host).Forget();
  app.Step();
  ASSERT_TRUE(host.Value);
  EXPECT_FALSE(host.Value->Succeeded);
  EXPECT_NE(host.Value->Error.find("needs a package manager"), std::string::npos) << host.Value->Error;

  // Custom: initialisation succeeds (the caller logs the unknown mode); loads say why not.
  Outcome<PackageOperation> custom;
  Resources().SetPlayMode(PlayMode::Custom);
  Capture(Resources().InitPackage("DefaultPackage"), &custom).Forget();
  app.Step();
  ASSERT_TRUE(custom.Value);
  EXPECT_TRUE(custom.Value->Succeeded);
  EXPECT_EQ(Resources().GetPlayMode(), PlayMode::Custom);
  // A plain try block is used because the message is checked as well as the type.
  try {
    Resources().LoadAsset<Engine::Prefab>("PF_Room");
    ADD_FAILURE() << "a load in custom mode must fail";
  } catch (const PackageError& e) {
    EXPECT_NE(std::string(e.what()).find("Custom has no package reader"), std::string::npos) << e.what();
  }
}

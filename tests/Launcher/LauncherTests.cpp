// The launcher's screens and message box under a launch scene's "UIRoot/UICanvas", driven
// through pointer input and read from what they show and log.
#include "Launcher/LauncherMgr.h"
#include "Launcher/LoadStyle.h"
#include "Launcher/LoadText.h"
#include "Launcher/UIDefine.h"
#include "Platform/Engine/AssetSource.h"
#include "Platform/Engine/Render/RenderTypes.h"
#include "Platform/Engine/World.h"
#include "Platform/Framework/Module.h"
#include "Platform/Framework/ResourceModule.h"
#include "Platform/UI/UITypes.h"
#include "Support/LauncherDriver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using Launcher::LauncherMgr;
using Launcher::MessageShowType;
using Launcher::StyleEnum;
using Launcher::UIDefine;
using namespace Testing;

namespace {

// The launch scene's canvas without the boot component, so nothing but the test drives
// the launcher.
const char* kScene = R"({"objects": [
  {"name": "UIRoot", "children": [
    {"name": "UICamera", "position": [0, 0, -10], "components": [{"type": "Camera", "projection": "orthographic",
     "orthographicSize": 4.8, "clearFlags": "nothing", "cullingLayers": [5], "depth": 10}]},
    {"name": "UICanvas", "layer": 5, "transform": {"type": "RectTransform"},
     "components": [{"type": "Canvas"}, {"type": "CanvasScaler", "referenceResolution": [1080, 1920]}]}]}]})";

// Loads a small launch scene from a temporary folder and captures the log. Initialize is left to
// each test, because some need to change the scene or the built-in files before it runs.
class LauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registration precedes the scene load because the scene text names its components by type,
    // such as Camera and Canvas.
    Engine::RegisterRenderTypes();
    UI::RegisterUITypes();
    Launcher::RegisterLauncherTypes();
    std::ofstream(scenes.File("Canvas.scene.json")) << kScene;
    // The launcher's built-in files, the button styles among them, are found under this root, so
    // it has to be set before Initialize.
    Framework::ModuleSystem::Get<Framework::ResourceModule>().SetBuiltInRoot(builtIn);
    Engine::DirectoryAssetSource source(scenes.Path());
    app.World().LoadSceneNow("Canvas", source);
  }
  void Init() {
    LauncherMgr::Initialize();
    app.Step();
  }
  void Box(const std::string& text, MessageShowType type, StyleEnum style, std::function<void()> ok,
           std::function<void()> cancel) {
    // An empty function is allowed for either action; its button then has nothing to run.
    LauncherMgr::ShowMessageBox(text, type, style, std::move(ok), std::move(cancel));
    app.Step();  // the box starts: its buttons listen from here
  }

  // Members are destroyed in reverse order, so the application ends first, while the log capture
  // and the scene folder still exist.
  TempDir scenes;
  std::string builtIn = SourceBuiltInDir();
  LogCapture log;
  TestApp app;
};

TEST_F(LauncherTest, TwoBoxesBeforeAClickAreOneBoxWithTheSecondMessageActionsAndButtons) {
  Init();
  int first = 0, second = 0;
  Box(
      "first", MessageShowType::ThreeButton, StyleEnum::Style_Default, [&] { ++first; }, [&] { ++first; });
  Box(
      "second", MessageShowType::OneButton, StyleEnum::Style_Default, [&] { ++second; }, nullptr);
  // The second call reuses the open box and replaces everything in it: the message, both actions
  // and the set of buttons, which shrinks from three to one.
  EXPECT_EQ(LauncherMgr::LiveScreenCount(), 1u);
  EXPECT_EQ(BoxMessage(), "second");
  auto* box = LauncherBox();
  EXPECT_TRUE(Visible(box->ConfirmButton()));
  EXPECT_FALSE(Visible(box->CancelButton()));
  EXPECT_FALSE(Visible(box->ThirdButton()));
  ASSERT_TRUE(TapConfirm(app));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(LauncherBox(), nullptr) << "the box closes after its action";
}

TEST_F(LauncherTest, ShowTypesDecideTheButtonsAndAButtonWithoutActionWarnsAndStays) {
  Init();
  struct Case {
    MessageShowType Type;
    bool Confirm, Cancel, Third;
  } cases[] = {{MessageShowType::None, false, false, false},
               {MessageShowType::OneButton, true, false, false},
               {MessageShowType::TwoButton, true, true, false},
               {MessageShowType::ThreeButton, true, true, true}};
  // The box stays open between cases, so each show type also has to undo the buttons of the one
  // before.
  for (const Case& c : cases) {
    Box(
        "text", c.Type, StyleEnum::Style_Default, [] {}, [] {});
    auto* box = LauncherBox();
    EXPECT_EQ(Visible(box->ConfirmButton()), c.Confirm) << static_cast<int>(c.Type);
    EXPECT_EQ(Visible(box->CancelButton()), c.Cancel) << static_cast<int>(c.Type);
    EXPECT_EQ(Visible(box->ThirdButton()), c.Third) << static_cast<int>(c.Type);
  }
  // TwoButton with a confirm action only: cancel cannot close it.
  int ok = 0;
  Box(
      "keep me", MessageShowType::TwoButton, StyleEnum::Style_Default, [&] { ++ok; }, nullptr);
  // True says only that the tap was delivered. With no cancel action the box stays open and its
  // message is replaced by a warning.
  ASSERT_TRUE(TapCancel(app));
  ASSERT_NE(LauncherBox(), nullptr);
  EXPECT_EQ(BoxMessage(), "<color=#BA3026>该按钮不应该存在</color>");
  // ThreeButton: the third button runs the confirm action.
  Box(
      "three", MessageShowType::ThreeButton, StyleEnum::Style_Default, [&] { ++ok; }, [] {});
  ASSERT_TRUE(TapButton(app, LauncherBox()->ThirdButton()));
  // The two-button box never had its confirm tapped, so this single count comes from the third
  // button.
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(LauncherBox(), nullptr);
}

TEST_F(LauncherTest, AnActionThatReopensTheBoxKeepsTheNewBox) {
  Init();
  int tries = 0;
  // Declared before it is assigned because the lambda passes itself on. It captures the variable
  // by reference, so the variable must outlive every box that holds a copy.
  std::function<void()> retry;
  retry = [&] {
    ++tries;
    // Fails at once and asks again.
    if (tries < 2)
      LauncherMgr::ShowMessageBox("again " + std::to_string(tries), MessageShowType::TwoButton, StyleEnum::Style_Retry,
                                  retry, [] {});
  };
  Box("first", MessageShowType::TwoButton, StyleEnum::Style_Retry, retry, [] {});
  // The first tap sets tries to 1 and opens "again 1" from within the action. Closing the box
  // unconditionally after the action would take the new message away with it.
  ASSERT_TRUE(TapConfirm(app));
  ASSERT_NE(LauncherBox(), nullptr) << "the box the retry opened stays";
  EXPECT_EQ(BoxMessage(), "again 1");
  // The reopened box did not go through the Box helper, so it needs its own frame before its
  // buttons listen.
  app.Step();
  ASSERT_TRUE(TapConfirm(app));
  // The second run sets tries to 2 and opens nothing, so this time the box closes.
  EXPECT_EQ(tries, 2);
  EXPECT_EQ(LauncherBox(), nullptr);
}

TEST_F(LauncherTest, StylesLabelAndPlaceTheButtonsOnlyWithAConfiguration) {
  Init();
  Box(
      "retry?", MessageShowType::TwoButton, StyleEnum::Style_Retry, [] {}, [] {});
  auto* box = LauncherBox();
  EXPECT_EQ(ButtonLabel(box->ConfirmButton()), "重试");
  EXPECT_EQ(ButtonLabel(box->CancelButton()), "退出");
  EXPECT_LT(ScreenCentre(box->CancelButton())->x, ScreenCentre(box->ConfirmButton())->x)
      << "cancel left, confirm right";
  Box(
      "download?", MessageShowType::TwoButton, StyleEnum::Style_StartUpdate_Notice, [] {}, [] {});
  EXPECT_EQ(ButtonLabel(LauncherBox()->ConfirmButton()), "下载");
  EXPECT_EQ(log.Count("LoadConfig"), 0u);

  // Without the style file: the default style is silent, any other logs once per call.
  LauncherMgr::HideAll();
  app.Step();
  // A copy of the built-in folder without the style file, so the real assets stay untouched.
  TempDir empty;
  std::filesystem::copy(builtIn, empty.Path(), std::filesystem::copy_options::recursive);
  std::filesystem::remove(empty.File("RawBytes/UIStyle/Style.json"));
  Framework::ModuleSystem::Get<Framework::ResourceModule>().SetBuiltInRoot(empty.Path());
  // Initialized again so that the launcher works from the new root instead of the configuration it
  // found before.
  Init();
  Box(
      "plain", MessageShowType::TwoButton, StyleEnum::Style_Default, [] {}, [] {});
  EXPECT_EQ(log.Count("LoadConfig is null"), 0u);
  Box(
      "retry?", MessageShowType::TwoButton, StyleEnum::Style_Retry, [] {}, [] {});
  Box(
      "retry?", MessageShowType::TwoButton, StyleEnum::Style_Retry, [] {}, [] {});
  // Two calls with the retry style give two messages; the call with the default style before them
  // gave none.
  EXPECT_EQ(log.Count("LoadConfig is null"), 2u);
  EXPECT_EQ(ButtonLabel(LauncherBox()->ConfirmButton()), "确定") << "the labels set at creation stay";
  EXPECT_EQ(ButtonLabel(LauncherBox()->CancelButton()), "取消");
}

TEST_F(LauncherTest, TheProgressScreenStartsEmptyAndIsMadeAnewAfterHideAll) {
  Init();
  LauncherMgr::Show(UIDefine::UILoadUpdate);
  // Read before any frame has run, so this is the text stored in the layout itself.
  EXPECT_EQ(StatusText(), "正在启动...") << "the layout's text";
  app.Step();
  auto* progress = LauncherProgress();
  ASSERT_NE(progress, nullptr);
  EXPECT_FLOAT_EQ(progress->Progress(), 0.0f);
  LauncherMgr::UpdateUIProgress(0.4f);
  LauncherMgr::Show(UIDefine::UILoadUpdate, std::string("正在下载"));
  EXPECT_EQ(StatusText(), "正在下载");
  LauncherMgr::Show(UIDefine::UILoadUpdate);
  EXPECT_EQ(StatusText(), "正在下载") << "no text keeps the last one";
  // A handle can be asked whether its object still exists, whereas the plain pointer would dangle
  // after HideAll.
  Engine::Handle<Engine::SceneObject> old(&progress->GetSceneObject());
  LauncherMgr::HideAll();
  app.Step();
  EXPECT_FALSE(old.IsAlive());
  LauncherMgr::Show(UIDefine::UILoadUpdate);
  ASSERT_NE(LauncherProgress(), nullptr);
  // The earlier download text is gone: the last status belongs to the screen object and does not
  // carry over to a new one.
  EXPECT_EQ(StatusText(), "正在启动...");
  LauncherMgr::RefreshVersion("1.2", "0.3");
  auto* appId = LauncherProgress()->GetTransform().Find("m_textAppId");
  EXPECT_EQ(appId->GetSceneObject().GetComponent<UI::Text>()->GetText(), "游戏版本号:1.2");
}

TEST_F(LauncherTest, TheClearButtonAsksFirstAndItsConfirmRunsTheClearAction) {
  Init();
  int cleared = 0;
  Launcher::UILoadUpdate::SetClearAction([&] { ++cleared; });
  LauncherMgr::Show(UIDefine::UILoadUpdate);
  app.Step();
  auto* clear = LauncherProgress()->GetTransform().Find("m_btnClear")->GetSceneObject().GetComponent<UI::Button>();
  // The tap runs no clearing yet; it only opens a confirmation box.
  ASSERT_TRUE(TapButton(app, clear));
  EXPECT_EQ(BoxMessage(), Launcher::LoadText::Instance().Label_Clear_Comfirm);
  // The box was opened by the button and not by the Box helper, so a frame has to pass before its
  // buttons respond.
  app.Step();
  ASSERT_TRUE(TapCancel(app));
  EXPECT_EQ(cleared, 0);
  EXPECT_EQ(LauncherBox(), nullptr) << "cancel only closes";
  ASSERT_TRUE(TapButton(app, clear));
  app.Step();
  ASSERT_TRUE(TapConfirm(app));
  EXPECT_EQ(cleared, 1);
}

TEST_F(LauncherTest, WithoutTheRootNothingIsShownAndUnknownScreensAreLogged) {
  LauncherMgr::Show("Nothing");
  EXPECT_EQ(log.Count("not define ui:Nothing"), 1u);
  // An inactive root is not found by the launcher's lookup, so this has the same effect as a scene
  // without one.
  app.World().Find("/UIRoot")->SetActive(false);
  LauncherMgr::Initialize();
  EXPECT_EQ(log.Count("Failed to Find UIRoot. Please check the resource path"), 1u);
  LauncherMgr::Show(UIDefine::UILoadUpdate, std::string("x"));
  // After a failed Initialize even a real screen gets the message for an unknown name, and nothing
  // is created.
  EXPECT_EQ(log.Count("not define ui:UILoadUpdate"), 1u);
  EXPECT_EQ(LauncherMgr::LiveScreenCount(), 0u);
}

TEST(LauncherTextTest, TheRecordHasItsFiftyFiveTextsAndATableReplacesThem) {
  Launcher::TextMode texts;
  EXPECT_EQ(Launcher::TextMode::FieldNames().size(), 55u);
  EXPECT_EQ(texts.Label_Load_Load_Progress, "正在载入...{0}%");
  EXPECT_EQ(Launcher::FormatText(texts.Label_App_id, {"1.0"}), "游戏版本号:1.0");
  Launcher::LoadText& shared = Launcher::LoadText::Instance();
  const std::string before = shared.Label_Btn_Update;
  // A null table is accepted as "nothing to change": the call succeeds and the texts stay as they
  // are.
  EXPECT_TRUE(shared.InitConfigData(nullptr));
  EXPECT_EQ(shared.Label_Btn_Update, before);
  std::string table = R"({"Label_Btn_Update": "OK"})";
  EXPECT_TRUE(shared.InitConfigData(&table));
  EXPECT_EQ(shared.Label_Btn_Update, "OK");
  EXPECT_EQ(shared.Label_Btn_Ignore, "取消") << "fields the table leaves out take their defaults";
  // Valid JSON, but an array where an object is needed. The call reports failure and leaves the
  // earlier texts in place.
  std::string bad = "[1]";
  EXPECT_FALSE(shared.InitConfigData(&bad));
  EXPECT_EQ(shared.Label_Btn_Update, "OK");
  // The texts are shared by the whole process, so an empty table puts every field back to its
  // default for the tests that follow.
  std::string reset = "{}";
  shared.InitConfigData(&reset);
}

}  // namespace

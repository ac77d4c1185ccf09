// The error log window on the game's own UI root: exceptions that reach the log open it
// on the System layer, further ones pile up, the close button steps back through them.
#include "GameLogic/Screens/RectWipeTransitionUI.h"
#include "GameLogic/UI/ErrorLogger.h"
#include "GameLogic/UI/LogUI.h"
#include "Platform/Framework/DebuggerModule.h"
#include "ScreensFixture.h"

#include <filesystem>
#include <stdexcept>

namespace GameLogic {
namespace {

// Runs on the window and UI root of ScreensTest, with the debugger's activation setting chosen
// before the UI starts. Tests log through Throw and read the window through Log, and a window
// shows up one step after its exception.
class ErrorLogTest : public Testing::ScreensTest {
 protected:
  void SetUp() override {
    // These settings go in ahead of ScreensTest::SetUp, so the set-up there already runs with
    // them.
    withWindow = true;
    Framework::ModuleSystem::Get<Framework::DebuggerModule>().SetActiveWindowType(activation);
    Framework::ModuleSystem::Get<Framework::ResourceModule>().SetBuiltInRoot(
        (std::filesystem::path(TOWERSTACK_SOURCE_DIR) / "BuiltIn").string());
    ScreensTest::SetUp();
  }

  // Logs an exception the way a failed step does; returns the text the window should show.
  std::string Throw(const std::string& what) {
    // Clearing first makes the loop find the exception logged here. Without it, Throw("B") after
    // Throw("A") would return A's text, since the first exception entry is the one returned.
    log.Clear();
    Core::Log::Exception(std::runtime_error(what), "test step");
    for (const Core::LogEntry& e : log.Entries())
      if (e.Type == Core::LogType::Exception) return ErrorLogger::FormatMessage(e.Message, e.StackTrace);
    // The helper returns a value, so it records a failure and goes on with an empty text; the
    // ASSERT macros return without a value and don't compile here.
    ADD_FAILURE() << "no exception entry";
    return {};
  }
  // Looked up anew at each use, because it is null while no window is open. ClickClose
  // dereferences it, so the window must be open by then.
  LogUI* Log() { return Window<LogUI>(); }
  void ClickClose() { Tap(Child<UI::Button>(*Log(), "m_btnClose")); }

  // SetUp reads this, so a derived fixture has to set it in its constructor; a change in a test
  // body comes too late.
  Framework::DebuggerActiveWindowType activation = Framework::DebuggerActiveWindowType::AlwaysOpen;
};

TEST_F(ErrorLogTest, WarningsAndErrorsWithoutAnExceptionOpenNothing) {
  // The logger must exist, or the silence below would prove nothing.
  ASSERT_NE(Ui().GetErrorLogger(), nullptr);
  Core::Log::Warning("a warning");
  Core::Log::Error("an error");
  Core::Log::Assert(false, "an assertion");
  app.Step(3);
  EXPECT_EQ(Log(), nullptr);
}

TEST_F(ErrorLogTest, OneExceptionShowsItsTextTheSecondClickClosesAFrameLater) {
  const std::string text = Throw("the tower fell over");
  EXPECT_NE(text.find("客户端报错, \n#内容#：---test step: the tower fell over \n#位置#：---"), std::string::npos);
  app.Step();
  ASSERT_NE(Log(), nullptr);
  EXPECT_EQ(Log()->ShownText(), text);
  EXPECT_EQ(Log()->WindowLayer(), static_cast<int32_t>(UILayer::System));
  EXPECT_EQ(Log()->Depth(), 8000);
  // Opening the window also stacks its message. The first click takes that entry and shows the
  // same text, the second finds the stack empty and closes.
  ClickClose();
  ASSERT_NE(Log(), nullptr);
  EXPECT_EQ(Log()->ShownText(), text) << "the message on screen is itself on the stack";
  // The second click: the window is still there in the frame of the click.
  Engine::Input::Current().InjectPointerDown(ScreenPoint(Child<UI::Button>(*Log(), "m_btnClose")));
  app.Step();
  Engine::Input::Current().InjectPointerUp(ScreenPoint(Child<UI::Button>(*Log(), "m_btnClose")));
  // Press and release are sent by hand so that a check fits between the frame of the click, which
  // keeps the window, and the next one, which removes it.
  app.Step();
  EXPECT_NE(Log(), nullptr);
  app.Step();
  EXPECT_EQ(Log(), nullptr);

  const std::string again = Throw("again");
  app.Step();
  ASSERT_NE(Log(), nullptr) << "a closed window opens anew";
  EXPECT_EQ(Log()->StackedCount(), 1u) << "with a new stack";
  EXPECT_EQ(Log()->ShownText(), again);
}

TEST_F(ErrorLogTest, ExceptionsPileUpNewestFirst) {
  const std::string a = Throw("A");
  app.Step();
  const std::string b = Throw("B");
  app.Step();
  ASSERT_NE(Log(), nullptr);
  EXPECT_EQ(Log()->ShownText(), b);
  // Two messages take three clicks: the first shows B from the stack, the second A, the third
  // closes.
  ClickClose();
  EXPECT_EQ(Log()->ShownText(), b);
  ClickClose();
  EXPECT_EQ(Log()->ShownText(), a);
  ClickClose();
  app.Step();
  EXPECT_EQ(Log(), nullptr);
}

TEST_F(ErrorLogTest, TheWindowStandsAboveOtherSystemWindowsAndReadsOnAPhoneScreen) {
  // Shown first, the wipe takes depth 8000, and the log window opened after it on the same layer
  // gets 8100.
  Ui().ShowUI<RectWipeTransitionUI>();  // the wipe is a System window too
  app.Step();
  Throw(std::string(4000, 'x'));
  app.Step();
  ASSERT_NE(Log(), nullptr);
  EXPECT_EQ(Window<RectWipeTransitionUI>()->Depth(), 8000);
  EXPECT_EQ(Log()->Depth(), 8100);
  EXPECT_LE(Log()->ShownText().size(), LogUI::kMaxShownBytes + 8) << "long texts are cut on screen";
  EXPECT_TRUE(Child<UI::Text>(*Log(), "m_textError").Wrap);
}

class ErrorLogOffTest : public ErrorLogTest {
 protected:
  // The constructor runs before SetUp, so the setting is in place when SetUp passes it to the
  // debugger module.
  ErrorLogOffTest() { activation = Framework::DebuggerActiveWindowType::AlwaysClose; }
};

TEST_F(ErrorLogOffTest, WithTheSettingClosedThereIsNoHookAndNothingOpens) {
  EXPECT_FALSE(Ui().EnableErrorLog());
  EXPECT_EQ(Ui().GetErrorLogger(), nullptr);
  Throw("ignored");
  app.Step(2);
  EXPECT_EQ(Log(), nullptr);
}

}  // namespace
}  // namespace GameLogic

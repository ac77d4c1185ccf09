// The game in a real window on an X server, played with real X input and checked on the
// window's pixels, against the same screens drawn headless.
#include "Desktop/XvfbSession.h"
#include "GameLogic/Gameplay/BuildTowerSystem.h"
#include "Platform/Core/StoredSettings.h"
#include "Platform/Engine/Render/Window.h"
#include "Platform/Engine/Screen.h"
#include "Scenarios/GameSession.h"
#include "Support/TestApp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace {

using Testing::Capture;
using Testing::XvfbSession;

const std::string kLogin = "GameLogic.LoginUI";
const std::string kMenu = "GameLogic.MainMenuUI";
const std::string kHud = "GameLogic.BuildTowerUI";
const std::string kPause = "GameLogic.PauseMenuUI";

void Wait(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

struct Point {
  int X = -1, Y = -1;
};

// Where the controls are, in window pixels from the top left, and what the menu looks like,
// from the same screens drawn headless.
struct Reference {
  std::map<std::string, Point> Portrait, Landscape, Small;
  Capture Menu;
};

Point ControlAt(Testing::GameSession& game, const std::string& window, const std::string& path) {
  auto p = game.ControlPosition(window, path);
  if (!p) return {};
  return {static_cast<int>(p->x), static_cast<int>(static_cast<float>(Engine::Screen::Height()) - p->y)};
}

Capture GrabHeadless() {
  Capture c;
  SDL_Renderer* r = Engine::Window::TryCurrent()->SdlRenderer();
  SDL_GetRendererOutputSize(r, &c.Width, &c.Height);
  c.Rgb.resize(static_cast<size_t>(c.Width) * c.Height * 3);
  SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGB24, c.Rgb.data(), c.Width * 3);
  return c;
}

Reference HeadlessReference() {
  Reference ref;
  Testing::GameSession game("", true);
  game.Enter();
  EXPECT_TRUE(game.WaitForWindow(kLogin));
  ref.Portrait["login"] = ControlAt(game, kLogin, "m_btnLogin");
  EXPECT_TRUE(game.Tap(kLogin, "m_btnLogin"));
  EXPECT_TRUE(game.WaitForWindow(kMenu));
  game.StepSeconds(1.5);
  ref.Portrait["start"] = ControlAt(game, kMenu, "Panel/m_btnStartOnec");
  ref.Menu = GrabHeadless();
  EXPECT_TRUE(game.Tap(kMenu, "Panel/m_btnStartOnec"));
  EXPECT_TRUE(game.WaitForWindow(kHud));
  EXPECT_TRUE(game.WaitForWindow("GameLogic.TipsUI"));
  EXPECT_TRUE(game.Tap("GameLogic.TipsUI", "m_btnTouch"));
  game.StepSeconds(1.0);
  const std::pair<std::map<std::string, Point>*, std::pair<int, int>> sizes[] = {
      {&ref.Portrait, {540, 960}}, {&ref.Landscape, {1280, 720}}, {&ref.Small, {360, 640}}};
  for (auto [controls, size] : sizes) {
    Engine::Window::TryCurrent()->SetSize(size.first, size.second);
    game.Step(2);
    (*controls)["pause"] = ControlAt(game, kHud, "m_btnPause");
    EXPECT_TRUE(game.Tap(kHud, "m_btnPause"));
    EXPECT_TRUE(game.WaitForWindow(kPause));
    game.StepSeconds(0.5);
    (*controls)["continue"] = ControlAt(game, kPause, "Panel/m_btnContinue");
    EXPECT_TRUE(game.Tap(kPause, "Panel/m_btnContinue"));
    game.StepSeconds(0.5);
  }
  return ref;
}

// TOWERSTACK_TEST_DUMP=DIR keeps the window's pixels of failed checks, as PPM files.
void Dump(const Capture& c, const std::string& name) {
  const char* dir = std::getenv("TOWERSTACK_TEST_DUMP");
  if (!dir) return;
  FILE* f = std::fopen((std::string(dir) + "/" + name + ".ppm").c_str(), "wb");
  if (!f) return;
  std::fprintf(f, "P6 %d %d 255\n", c.Width, c.Height);
  std::fwrite(c.Rgb.data(), 1, c.Rgb.size(), f);
  std::fclose(f);
}

// Clicks until the game logs `text`: a busy machine may still be running the wipe that
// covers the screen when the first click lands.
bool ClickUntilLogged(XvfbSession& x, Testing::XWindowId w, Point p, Testing::ChildProcess& game,
                      const std::string& text) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    x.Click(w, p.X, p.Y);
    if (game.WaitForOutput(text, 1.5)) return true;
  }
  return false;
}

class WindowedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string reason = XvfbSession::MissingReason(); !reason.empty()) GTEST_SKIP() << reason;
    _x = std::make_unique<XvfbSession>();
    ASSERT_TRUE(_x->Ok()) << "Xvfb did not start or has no XTest";
  }
  std::unique_ptr<XvfbSession> _x;
};

// Share of pixels that differ clearly between two captures of the same size.
double Changed(const Capture& a, const Capture& b) {
  if (a.Width != b.Width || a.Height != b.Height || a.Rgb.empty()) return 1.0;
  size_t changed = 0;
  for (size_t i = 0; i + 2 < a.Rgb.size(); i += 3)
    for (int c = 0; c < 3; ++c)
      if (std::abs(int(a.Rgb[i + c]) - int(b.Rgb[i + c])) > 40) {
        ++changed;
        break;
      }
  return static_cast<double>(changed) / static_cast<double>(a.Rgb.size() / 3);
}

// The pause menu's dim and panel cover most of the run's screen; a run on its own changes
// only where the crane swings.
bool PauseShown(XvfbSession& x, Testing::XWindowId w, const Capture& run, bool shown) {
  static int failures = 0;
  for (int i = 0; i < 40; ++i) {
    double changed = Changed(x.Grab(w), run);
    if (shown ? changed > 0.3 : changed < 0.15) return true;
    Wait(0.05);
  }
  Dump(x.Grab(w), std::string(shown ? "no-pause-" : "still-paused-") + std::to_string(++failures));
  return false;
}

}  // namespace

TEST_F(WindowedTest, APlayerSignsInPlaysPausesResizesGoesFullscreenAndClosesTheWindow) {
  Reference ref = HeadlessReference();
  ASSERT_GE(ref.Portrait["login"].X, 0);
  Testing::TempDir data;
  auto game = _x->Launch({"--data-dir", data.Path(), "--store-login-delay-ms", "0", "--player-name", "Tester"});
  Testing::XWindowId w = _x->FindWindow(game->Pid());
  ASSERT_NE(w, 0u) << game->Output();
  ASSERT_TRUE(game->WaitForOutput("renderer)", 5)) << game->Output();
  // Xvfb offers no direct rendering: OpenGL there is a software rasteriser.
  EXPECT_TRUE(game->WaitForOutput("Renderer \"software\" chosen: ", 5)) << game->Output();
  EXPECT_EQ(_x->Size(w), std::make_pair(540, 960)) << "the default window fits a 1280x1024 screen";
  _x->Focus(w);

  // Sign-in, then the menu as the headless run draws it.
  ASSERT_TRUE(game->WaitForOutput("获取用户信息成功", 10)) << game->Output();
  Wait(1.5);
  EXPECT_GT(_x->Grab(w).Variety(), 10000u) << "the window shows something";
  ASSERT_TRUE(ClickUntilLogged(*_x, w, ref.Portrait["login"], *game, "登录成功")) << game->Output();
  Point start = ref.Portrait["start"];
  auto headless = ref.Menu.Mean(start.X - 60, start.Y - 20, start.X + 60, start.Y + 20);
  std::array<double, 3> windowed{};
  auto near = [&] {
    for (int c = 0; c < 3; ++c)
      if (std::fabs(windowed[c] - headless[c]) > 30) return false;
    return true;
  };
  // The wipe opens over the menu first.
  for (int i = 0; i < 50; ++i) {
    Capture menu = _x->Grab(w);
    ASSERT_EQ(menu.Width, ref.Menu.Width);
    windowed = menu.Mean(start.X - 60, start.Y - 20, start.X + 60, start.Y + 20);
    if (near()) break;
    Wait(0.1);
  }
  for (int c = 0; c < 3; ++c)
    EXPECT_NEAR(windowed[c], headless[c], 30) << "the start button is where the headless menu has it (channel " << c
                                              << ")";

  // A run: the tips go with Space, rooms drop with Space and with a click.
  ASSERT_TRUE(ClickUntilLogged(*_x, w, start, *game, "生成房屋节点")) << game->Output();
  Wait(2.0);
  _x->Key("space");
  Wait(0.3);
  EXPECT_EQ(game->Count("开始丢落"), 0u) << "Space on the tips only dismisses them";
  _x->Key("space");
  EXPECT_TRUE(game->WaitForOutput("开始丢落", 5, 1)) << "Space drops a room";
  Wait(2.0);
  _x->Click(w, 270, 600);
  EXPECT_TRUE(game->WaitForOutput("开始丢落", 5, 2)) << "a click drops a room";
  Wait(1.0);

  // The pause button, then focus loss.
  Capture run = _x->Grab(w);
  _x->Click(w, ref.Portrait["pause"].X, ref.Portrait["pause"].Y);
  EXPECT_TRUE(PauseShown(*_x, w, run, true)) << "the pause button opens the pause menu";
  _x->Click(w, ref.Portrait["continue"].X, ref.Portrait["continue"].Y);
  EXPECT_TRUE(PauseShown(*_x, w, run, false)) << "continue closes it";
  _x->FocusElsewhere();
  EXPECT_TRUE(PauseShown(*_x, w, run, true)) << "losing the focus pauses";
  _x->Focus(w);
  _x->Key("Escape");
  EXPECT_TRUE(PauseShown(*_x, w, run, false)) << "Escape closes the pause menu";

  // Other window sizes keep the controls on screen and where the headless layout has them.
  const std::pair<std::pair<int, int>, std::map<std::string, Point>*> sizes[] = {{{1280, 720}, &ref.Landscape},
                                                                                {{360, 640}, &ref.Small}};
  for (auto [size, controls] : sizes) {
    SCOPED_TRACE(std::to_string(size.first) + "x" + std::to_string(size.second));
    _x->Resize(w, size.first, size.second);
    Wait(0.6);
    ASSERT_EQ(_x->Size(w), size);
    Capture sized = _x->Grab(w);
    Point pause = (*controls)["pause"], resume = (*controls)["continue"];
    ASSERT_TRUE(pause.X >= 0 && pause.X < size.first && pause.Y >= 0 && pause.Y < size.second);
    _x->Click(w, pause.X, pause.Y);
    EXPECT_TRUE(PauseShown(*_x, w, sized, true));
    Dump(_x->Grab(w), "pause-" + std::to_string(size.first) + "x" + std::to_string(size.second));
    ASSERT_TRUE(resume.X >= 0 && resume.X < size.first && resume.Y >= 0 && resume.Y < size.second);
    _x->Click(w, resume.X, resume.Y);
    EXPECT_TRUE(PauseShown(*_x, w, sized, false));
  }

  // F11 and back. Without a window manager (as here) the server keeps the window's size;
  // with one it covers the screen.
  _x->Key("F11");
  EXPECT_TRUE(game->WaitForOutput("Fullscreen entered", 3)) << game->Output();
  Wait(0.3);
  _x->Key("F11");
  EXPECT_TRUE(game->WaitForOutput("Fullscreen left", 3)) << game->Output();
  Wait(0.3);
  EXPECT_EQ(_x->Size(w), std::make_pair(360, 640)) << "leaving fullscreen gives the window back";

  // The close button: exit code 0, the window's size kept for the next launch.
  _x->RequestClose(w);
  std::optional<int> code = game->WaitForExit(10);
  ASSERT_TRUE(code.has_value()) << "the game did not exit";
  EXPECT_EQ(*code, 0) << game->Output();
  Core::StoredSettings stored;
  ASSERT_TRUE(stored.Open(data.Path() + "/settings.db"));
  EXPECT_EQ(stored.GetInt("Setting.WindowWidth"), 360);
  EXPECT_EQ(stored.GetInt("Setting.WindowHeight"), 640);
  EXPECT_EQ(stored.GetInt("Setting.Fullscreen", -1), 0);
  stored.Close();

  auto again = _x->Launch({"--data-dir", data.Path(), "--store-login-delay-ms", "0"});
  Testing::XWindowId w2 = _x->FindWindow(again->Pid());
  ASSERT_NE(w2, 0u);
  EXPECT_EQ(_x->Size(w2), std::make_pair(360, 640)) << "the second launch opens at the remembered size";
  again->Kill();
}

TEST_F(WindowedTest, AWindowDestroyedFromOutsideEndsTheGameCleanly) {
  Testing::TempDir data;
  auto game = _x->Launch({"--data-dir", data.Path(), "--store-login-delay-ms", "0"});
  Testing::XWindowId w = _x->FindWindow(game->Pid());
  ASSERT_NE(w, 0u) << game->Output();
  ASSERT_TRUE(game->WaitForOutput("获取用户信息成功", 10)) << game->Output();
  _x->Destroy(w);
  std::optional<int> code = game->WaitForExit(10);
  ASSERT_TRUE(code.has_value()) << "the game hung without its window";
  EXPECT_EQ(*code, 0) << game->Output();
  EXPECT_TRUE(game->WaitForOutput("TowerStack stopped after", 1)) << "the game ended through its own shutdown";
}

TEST_F(WindowedTest, TheLogNamesTheRendererAskedForAndWhoAskedForIt) {
  struct Case {
    std::map<std::string, std::string> Env;
    std::vector<std::string> Args;
    std::string Logged;
  };
  const Case cases[] = {
      {{{"SDL_RENDER_DRIVER", "opengl"}}, {}, "Renderer \"opengl\" chosen: asked for by SDL_RENDER_DRIVER (OpenGL: "},
      {{{"SDL_RENDER_DRIVER", "opengl"}}, {"--renderer", "software"},
       "Renderer \"software\" chosen: asked for by --renderer"},
      {{{"SDL_RENDER_DRIVER", "no-such-driver"}}, {}, "Renderer \"software\" chosen: "},
  };
  for (const Case& c : cases) {
    Testing::TempDir data;
    std::vector<std::string> args = {"--data-dir", data.Path(), "--frames", "3"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    auto game = _x->Launch(args, c.Env);
    EXPECT_TRUE(game->WaitForOutput(c.Logged, 20)) << game->Output();
    std::optional<int> code = game->WaitForExit(20);
    ASSERT_TRUE(code.has_value()) << c.Logged;
    EXPECT_EQ(*code, 0) << game->Output();
    EXPECT_EQ(game->Count("chosen: "), 1u) << "one choice is logged\n" << game->Output();
  }
}

/*
 * Drives the engine's input with injected pointer, key and gamepad calls and with raw SDL events,
 * then checks what a frame makes of them. A test queues input, calls app.Step() to run the frame
 * that applies it, and reads the outcome from the Input the fixture refers to. Pointer events and
 * the Down and Up flags last for one frame, while the held state stays until a release has been
 * stepped.
 */
#include "Platform/Engine/Input/Input.h"
#include "Platform/Engine/Screen.h"
#include "Platform/Engine/Sdl.h"
#include "Platform/Engine/Time.h"
#include "Support/TestApp.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

class InputTest : public ::testing::Test {
 protected:
  // Keeps the order and drops the rest of the event, so comparing the whole list also catches an
  // extra or missing event.
  std::vector<PointerEventType> Types() const {
    std::vector<PointerEventType> out;
    for (auto& e : input.PointerEvents()) out.push_back(e.Type);
    return out;
  }

  // Must stay above input: members are initialised in declaration order, so the app exists before
  // Input::Current() is called.
  Testing::TestApp app;
  Input& input = Input::Current();
};

using T = PointerEventType;

TEST_F(InputTest, InjectedPointerGivesDownUpAndClickInScreenPixels) {
  input.InjectPointerDown({100, 200});
  EXPECT_TRUE(input.PointerEvents().empty()) << "input applies at the next frame";
  app.Step();
  ASSERT_EQ(Types(), (std::vector<T>{T::Down}));
  const PointerEvent& down = input.PointerEvents()[0];
  EXPECT_NEAR(down.Position.x, 100, 1e-3);
  EXPECT_NEAR(down.Position.y, 200, 1e-3);
  EXPECT_EQ(down.Frame, Time::FrameCount());
  EXPECT_TRUE(input.PointerPressed());
  EXPECT_TRUE(input.PointerDownThisFrame());

  app.Step();
  EXPECT_TRUE(input.PointerEvents().empty()) << "events last one frame";
  EXPECT_TRUE(input.PointerPressed());

  // The pointer ends 5 px right and 5 px up from the press, near enough to count as a click, which
  // is reported after the Up.
  input.InjectPointerMove({105, 205});
  input.InjectPointerUp({105, 205});
  app.Step();
  EXPECT_EQ(Types(), (std::vector<T>{T::Move, T::Up, T::Click}));
  EXPECT_FALSE(input.PointerPressed());
  EXPECT_NEAR(input.PointerPosition().x, 105, 1e-3);

  input.InjectPointerDown({100, 200});
  input.InjectPointerUp({300, 200});  // dragged away: no click
  app.Step();
  EXPECT_EQ(Types(), (std::vector<T>{T::Down, T::Up}));
}

TEST_F(InputTest, MouseEventsAreScaledAndFlippedToScreenPixels) {
  auto mouse = [](uint32_t type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.which = 0;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    SdlSystem::Current().Dispatch(e);
  };
  struct Case {
    float Scale;
    Core::Vector2 Expected;
  };
  // SDL counts y down from the top of the window and the engine counts it up from the bottom. At
  // scale 1, (10, 20) becomes (10, 960 - 20 = 940); at scale 2, (20, 1920 - 40 = 1880).
  for (Case c : {Case{1, {10, 940}}, Case{2, {20, 1880}}}) {
    Screen::SetSize(static_cast<int>(540 * c.Scale), static_cast<int>(960 * c.Scale), c.Scale);
    mouse(SDL_MOUSEBUTTONDOWN, 10, 20);
    mouse(SDL_MOUSEBUTTONUP, 10, 20);
    app.Step();
    ASSERT_EQ(Types(), (std::vector<T>{T::Down, T::Up, T::Click}));
    EXPECT_EQ(input.PointerEvents()[0].PointerId, Input::kMousePointer);
    EXPECT_EQ(input.PointerEvents()[0].Position, c.Expected) << "scale " << c.Scale;
  }
  // Mouse events SDL makes up from touches are not counted twice.
  SDL_Event fake{};
  fake.type = SDL_MOUSEBUTTONDOWN;
  fake.button.which = SDL_TOUCH_MOUSEID;
  fake.button.button = SDL_BUTTON_LEFT;
  SdlSystem::Current().Dispatch(fake);
  app.Step();
  EXPECT_TRUE(input.PointerEvents().empty());
}

TEST_F(InputTest, KeysAreHeldDownAndUpPerFrame) {
  input.InjectKey(SDLK_a, true);
  app.Step();
  EXPECT_TRUE(input.GetKeyDown(SDLK_a));
  EXPECT_TRUE(input.GetKey(SDLK_a));
  app.Step();
  EXPECT_FALSE(input.GetKeyDown(SDLK_a));
  EXPECT_TRUE(input.GetKey(SDLK_a));
  input.InjectKey(SDLK_a, false);
  app.Step();
  EXPECT_TRUE(input.GetKeyUp(SDLK_a));
  EXPECT_FALSE(input.GetKey(SDLK_a));
}

TEST_F(InputTest, SpaceEnterAndGamepadSouthAreThePrimaryAction) {
  struct Case {
    const char* Name;
    std::function<void(bool)> Press;
    bool Primary;
  };
  // The inner lambda copies k because it runs after this call has returned.
  auto key = [&](SDL_Keycode k) { return [this, k](bool down) { input.InjectKey(k, down); }; };
  const Case cases[] = {
      {"space", key(SDLK_SPACE), true},
      {"enter", key(SDLK_RETURN), true},
      {"keypad enter", key(SDLK_KP_ENTER), true},
      {"gamepad A", [this](bool down) { input.InjectGamepadButton(SDL_CONTROLLER_BUTTON_A, down); }, true},
      {"gamepad B", [this](bool down) { input.InjectGamepadButton(SDL_CONTROLLER_BUTTON_B, down); }, false},
      {"x", key(SDLK_x), false},
  };
  // The cases share one Input, so each must end with its release stepped, or the next would start
  // with a button still held.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Press(true);
    app.Step();
    EXPECT_EQ(input.PrimaryActionDown(), c.Primary);
    EXPECT_EQ(input.PrimaryAction(), c.Primary);
    app.Step();
    EXPECT_FALSE(input.PrimaryActionDown());
    EXPECT_EQ(input.PrimaryAction(), c.Primary) << "held";
    c.Press(false);
    app.Step();
    EXPECT_EQ(input.PrimaryActionUp(), c.Primary);
    EXPECT_FALSE(input.PrimaryAction());
  }
  // Two sources: released only when both are.
  input.InjectKey(SDLK_SPACE, true);
  input.InjectGamepadButton(SDL_CONTROLLER_BUTTON_A, true);
  // Space goes down and up within one frame while the gamepad button stays down, so the action is
  // held and no release is reported.
  input.InjectKey(SDLK_SPACE, false);
  app.Step();
  EXPECT_TRUE(input.PrimaryAction());
  EXPECT_FALSE(input.PrimaryActionUp());
}

}  // namespace

// The SDK's own leaderboard screen: an overlay drawn above every canvas (a renderer pass
// of order kDrawOrder) in the game's panel style with the top 10 (rank, name, score; medals
// for the first three) and the current player's row highlighted. It is not a game window; the game's UI knows nothing of it.
//
// Input comes from the engine's input, right after it has taken the frame's events: a
// pointer down anywhere, Escape or a phone's back key closes the screen. While it is open,
// and until the pointer that closed it is released, every pointer event is marked Used,
// so that the tap meant for the overlay does not also press what lies beneath.
#pragma once

#include "Platform/Core/Math.h"
#include "Platform/StoreSdk/Records.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Engine {
class Input;
class RenderContext;
class Renderer;
}  // namespace Engine

namespace StoreSdk {

struct LeaderboardRow {
  int Rank = 0;
  std::string Name;
  std::string ScoreText;
  bool IsCurrentPlayer = false;
};

struct LeaderboardView {
  std::string Title;
  std::string Hint;       // how to close it
  std::string EmptyText;  // shown when there are no rows
  std::vector<LeaderboardRow> Rows;
};

// Texts of the screen in the SDK's language (Language::Auto follows the environment).
struct LeaderboardTexts {
  std::string Title, Hint, Empty;
  static LeaderboardTexts For(Language language);
};

// Where things go on a screen of the given size (screen pixels, origin bottom left).
// The panel stands below the game's title, in the lower three quarters of the screen.
struct LeaderboardLayout {
  Core::Rect Panel;
  Core::Rect Header;  // the coloured band the title sits on
  Core::Rect Title;
  Core::Rect Hint;
  std::vector<Core::Rect> Rows;  // kMaxRows, top to bottom
  int TextSize = 24;
  float Radius = 16;  // corners of the panel; rows use half of it
  static LeaderboardLayout For(int width, int height);
};

namespace LeaderboardColors {
// The game's panel style: a cream panel with a coral header and a plum outline.
inline constexpr Core::Color Dim{0.05f, 0.04f, 0.11f, 0.72f};
inline constexpr Core::Color Shadow{0.04f, 0.03f, 0.09f, 0.55f};
inline constexpr Core::Color Outline{0.231f, 0.173f, 0.290f, 1.0f};
inline constexpr Core::Color Panel{1.0f, 0.969f, 0.918f, 1.0f};
inline constexpr Core::Color Header{0.941f, 0.439f, 0.369f, 1.0f};
inline constexpr Core::Color Row{0.961f, 0.871f, 0.769f, 1.0f};
inline constexpr Core::Color CurrentRow{1.0f, 0.827f, 0.302f, 1.0f};
inline constexpr Core::Color Text{0.231f, 0.173f, 0.290f, 1.0f};
inline constexpr Core::Color Title{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Core::Color Hint{0.541f, 0.435f, 0.525f, 1.0f};
// Medals of the first three places.
inline constexpr Core::Color Gold{1.0f, 0.827f, 0.302f, 1.0f};
inline constexpr Core::Color Silver{0.835f, 0.863f, 0.910f, 1.0f};
inline constexpr Core::Color Bronze{0.878f, 0.604f, 0.369f, 1.0f};
}  // namespace LeaderboardColors

class LeaderboardScreen {
 public:
  static constexpr int kMaxRows = 10;
  // Above every canvas.
  static constexpr int kDrawOrder = 10000;

  // Uses the application's input and renderer (made before this screen, released after).
  LeaderboardScreen();
  ~LeaderboardScreen();
  LeaderboardScreen(const LeaderboardScreen&) = delete;
  LeaderboardScreen& operator=(const LeaderboardScreen&) = delete;

  // Shows `view` (rows past kMaxRows are dropped); replaces what is shown when open.
  // `onClosed` runs once when the player closes this showing.
  void Open(LeaderboardView view, std::function<void()> onClosed = {});
  void Close();
  bool IsOpen() const { return _open; }
  const LeaderboardView& View() const { return _view; }

  void Draw(Engine::RenderContext& context) const;

 private:
  void OnInput();

  LeaderboardView _view;
  std::function<void()> _onClosed;
  bool _open = false;
  bool _swallowing = false;  // the closing pointer is still down
  Engine::Input* _input = nullptr;
  Engine::Renderer* _renderer = nullptr;
  uint32_t _hook = 0;
  uint32_t _pass = 0;
};

}  // namespace StoreSdk

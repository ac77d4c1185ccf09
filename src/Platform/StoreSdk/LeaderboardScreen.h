// The SDK's own leaderboard screen: an overlay above every canvas with the top 10 (rank,
// name, score), the current player's row marked. A pointer down anywhere or Escape (or a
// phone's back key) closes it. It is not a game window: the game's UI knows nothing of
// it, and it takes its input straight from the engine's event pump.
#pragma once

#include "Platform/StoreSdk/Records.h"

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Engine {
class SdlSystem;
}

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

class LeaderboardScreen {
 public:
  static constexpr int kMaxRows = 10;
  // Above every canvas.
  static constexpr int kDrawOrder = 10000;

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

  // True when the event was one that closes the screen (and it did).
  bool HandleEvent(const SDL_Event& event);

 private:
  LeaderboardView _view;
  std::function<void()> _onClosed;
  bool _open = false;
  // Made before this screen (or by it) and so released after it.
  Engine::SdlSystem* _sdl = nullptr;
  uint32_t _eventListener = 0;
};

}  // namespace StoreSdk

#include "Platform/StoreSdk/LeaderboardScreen.h"

#include "Platform/Engine/Application.h"
#include "Platform/Engine/Sdl.h"

#include <cstdlib>

namespace StoreSdk {

LeaderboardTexts LeaderboardTexts::For(Language language) {
  bool chinese = language == Language::SimplifiedChinese;
  if (language == Language::Auto) {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* v = std::getenv(var);
      if (v && *v) {
        chinese = std::string(v).rfind("zh", 0) == 0;
        break;
      }
    }
  }
  if (chinese) return {"排行榜", "点击任意位置关闭", "暂无成绩"};
  return {"Leaderboard", "Tap anywhere to close", "No scores yet"};
}

LeaderboardScreen::LeaderboardScreen() : _sdl(&Engine::SdlSystem::Current()) {
  _eventListener = _sdl->AddEventListener([this](const SDL_Event& e) { HandleEvent(e); });
}

LeaderboardScreen::~LeaderboardScreen() { _sdl->RemoveEventListener(_eventListener); }

void LeaderboardScreen::Open(LeaderboardView view, std::function<void()> onClosed) {
  if (view.Rows.size() > kMaxRows) view.Rows.resize(kMaxRows);
  _view = std::move(view);
  _onClosed = std::move(onClosed);
  _open = true;
}

void LeaderboardScreen::Close() {
  if (!_open) return;
  _open = false;
  auto onClosed = std::move(_onClosed);
  _onClosed = nullptr;
  if (onClosed) onClosed();
}

bool LeaderboardScreen::HandleEvent(const SDL_Event& e) {
  if (!_open) return false;
  bool closes = false;
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_FINGERDOWN: closes = true; break;
    case SDL_KEYDOWN: closes = e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK; break;
    default: break;
  }
  if (closes) Close();
  return closes;
}

}  // namespace StoreSdk

#include "Platform/StoreSdk/LeaderboardScreen.h"

#include "Platform/Engine/Application.h"
#include "Platform/Engine/Input/Input.h"
#include "Platform/Engine/Render/RenderContext.h"
#include "Platform/Engine/Render/Renderer.h"
#include "Platform/Engine/Render/Text.h"
#include "Platform/UI/Graphic.h"

#include <algorithm>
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

LeaderboardLayout LeaderboardLayout::For(int width, int height) {
  LeaderboardLayout l;
  float w = std::min(width * 0.9f, 480.0f);
  float h = std::min(height * 0.8f, 640.0f);
  l.Panel = {(width - w) / 2, (height - h) / 2, w, h};
  float titleH = std::max(40.0f, h * 0.12f);
  float hintH = std::max(28.0f, h * 0.08f);
  float pad = std::max(6.0f, w * 0.03f);
  l.Title = {l.Panel.x + pad, l.Panel.YMax() - titleH, w - 2 * pad, titleH};
  l.Hint = {l.Panel.x + pad, l.Panel.y, w - 2 * pad, hintH};
  float rowsTop = l.Title.y;
  float rowsBottom = l.Hint.YMax();
  float rowH = (rowsTop - rowsBottom) / LeaderboardScreen::kMaxRows;
  for (int i = 0; i < LeaderboardScreen::kMaxRows; ++i)
    l.Rows.push_back({l.Panel.x + pad, rowsTop - (i + 1) * rowH + 2, w - 2 * pad, rowH - 4});
  l.TextSize = std::clamp(static_cast<int>(rowH * 0.5f), 10, 28);
  return l;
}

LeaderboardScreen::LeaderboardScreen()
    : _input(&Engine::Input::Current()), _renderer(&Engine::Renderer::Current()) {
  // After the input has taken this frame's events (its hook is at -50).
  _hook = Engine::Application::Current().AddHook(Engine::FramePhase::Input, [this] { OnInput(); }, -40);
  _pass = _renderer->AddPass(kDrawOrder, [this](Engine::RenderContext& context) {
    if (_open) Draw(context);
  });
}

LeaderboardScreen::~LeaderboardScreen() {
  if (auto* app = Engine::Application::TryCurrent()) app->RemoveHook(_hook);
  _renderer->RemovePass(_pass);
}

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

void LeaderboardScreen::OnInput() {
  if (!_open && !_swallowing) return;
  bool down = false, up = false;
  for (auto& e : _input->PointerEvents()) {
    e.Used = true;
    down = down || e.Type == Engine::PointerEventType::Down;
    up = up || e.Type == Engine::PointerEventType::Up;
  }
  if (_swallowing && up && !_input->PointerPressed()) _swallowing = false;
  if (!_open) return;
  if (down) {
    _swallowing = _input->PointerPressed();
    Close();
  } else if (_input->GetKeyDown(SDLK_ESCAPE) || _input->GetKeyDown(SDLK_AC_BACK)) {
    Close();
  }
}

void LeaderboardScreen::Draw(Engine::RenderContext& context) const {
  namespace C = LeaderboardColors;
  const auto layout = LeaderboardLayout::For(context.Width(), context.Height());
  context.FillRect({0, 0, float(context.Width()), float(context.Height())}, C::Dim);
  context.FillRect(layout.Panel, C::Panel);
  for (size_t i = 0; i < layout.Rows.size(); ++i) {
    bool mine = i < _view.Rows.size() && _view.Rows[i].IsCurrentPlayer;
    if (i < _view.Rows.size()) context.FillRect(layout.Rows[i], mine ? C::CurrentRow : C::Row);
  }

  std::shared_ptr<Engine::Font> font = Engine::TextRenderer::Current().DefaultFont();
  if (!font) return;
  Engine::TextStyle style;
  // Player names are other people's text: tags in them are shown, not obeyed.
  style.RichText = false;
  style.AlignV = Engine::TextAlignV::Middle;
  style.Color = C::Text;
  style.AlignH = Engine::TextAlignH::Center;
  style.Size = layout.TextSize + 6;
  context.DrawText(font.get(), UI::TranslateText(_view.Title), layout.Title, style);
  style.Size = std::max(10, layout.TextSize - 6);
  style.Color = C::Hint;
  context.DrawText(font.get(), UI::TranslateText(_view.Hint), layout.Hint, style);
  style.Size = layout.TextSize;
  style.Color = C::Text;
  if (_view.Rows.empty()) {
    Core::Rect middle = layout.Rows[layout.Rows.size() / 2 - 1];
    context.DrawText(font.get(), UI::TranslateText(_view.EmptyText), middle, style);
    return;
  }
  for (size_t i = 0; i < _view.Rows.size(); ++i) {
    const auto& row = _view.Rows[i];
    const Core::Rect r = layout.Rows[i];
    const float rankW = r.width * 0.15f, scoreW = r.width * 0.25f;
    style.AlignH = Engine::TextAlignH::Center;
    context.DrawText(font.get(), std::to_string(row.Rank), {r.x, r.y, rankW, r.height}, style);
    style.AlignH = Engine::TextAlignH::Left;
    context.PushClip({r.x + rankW, r.y, r.width - rankW - scoreW, r.height});
    context.DrawText(font.get(), row.Name, {r.x + rankW, r.y, r.width - rankW - scoreW, r.height}, style);
    context.PopClip();
    style.AlignH = Engine::TextAlignH::Right;
    context.DrawText(font.get(), row.ScoreText, {r.XMax() - scoreW - 8, r.y, scoreW, r.height}, style);
  }
}

}  // namespace StoreSdk

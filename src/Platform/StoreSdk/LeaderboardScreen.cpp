/*
 * Shows a modal leaderboard over the game and closes it on the next press or back key. The
 * constructor registers an input hook and a render pass that stay in place until destruction, so
 * the _open flag decides whether the screen draws. Open stores the view and the close callback,
 * and Draw works the layout out again from the current screen size on each call. OnInput turns a
 * press or key into Close, and _swallowing outlives _open so that the rest of the closing gesture
 * is still consumed.
 */
#include "Platform/StoreSdk/LeaderboardScreen.h"

#include "Platform/Engine/Application.h"
#include "Platform/Engine/Input/Input.h"
#include "Platform/Engine/Render/RenderContext.h"
#include "Platform/Engine/Render/Renderer.h"
#include "Platform/Engine/Render/Text.h"
#include "Platform/UI/Graphic.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace StoreSdk {

LeaderboardTexts LeaderboardTexts::For(Language language) {
  bool chinese = language == Language::SimplifiedChinese;
  if (language == Language::Auto) {
    // The first variable that is set and not empty decides, even when it is not Chinese:
    // LC_ALL=en_US with LANG=zh_CN gives the English texts.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* v = std::getenv(var);
      if (v && *v) {
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test: "zh_CN.UTF-8" passes and "en_US.UTF-8" does not.
        chinese = std::string(v).rfind("zh", 0) == 0;
        break;
      }
    }
  }
  if (chinese) return {"排行榜", "点击任意位置关闭", "暂无成绩"};
  return {"Leaderboard", "Tap anywhere to close", "No scores yet"};
}

// On a 1080 x 1920 screen w is 480 (the cap, below 972), top is 1401.6 and h is 620, so the panel
// starts at x 300, y 781.6. The header takes 84 at the top and the hint 49.6 at the bottom; the
// ten rows share what remains.
LeaderboardLayout LeaderboardLayout::For(int width, int height) {
  LeaderboardLayout l;
  const float w = std::min(width * 0.9f, 480.0f);
  const float top = height * 0.73f;  // under the title and its subtitle
  const float h = std::min(top - height * 0.05f, 620.0f);
  l.Panel = {(width - w) / 2, top - h, w, h};
  l.Radius = std::clamp(w * 0.05f, 8.0f, 24.0f);
  const float titleH = std::max(40.0f, h * 0.12f);
  const float hintH = std::max(28.0f, h * 0.08f);
  const float pad = std::max(6.0f, w * 0.04f);
  l.Header = {l.Panel.x, l.Panel.YMax() - titleH - pad * 0.5f, w, titleH + pad * 0.5f};
  l.Title = {l.Panel.x + pad, l.Panel.YMax() - titleH, w - 2 * pad, titleH};
  l.Hint = {l.Panel.x + pad, l.Panel.y + 2, w - 2 * pad, hintH};
  const float rowsTop = l.Header.y - pad * 0.5f;
  const float rowsBottom = l.Hint.YMax();
  // With the same screen the rows run from 1308 down to 833.2, which gives a rowH of 47.48 and a
  // TextSize of 23.
  const float rowH = (rowsTop - rowsBottom) / LeaderboardScreen::kMaxRows;
  // y grows upwards, so row 0 has the highest y. The 3 added below and the 6 taken off the height
  // leave a gap of 6 pixels between neighbours.
  for (int i = 0; i < LeaderboardScreen::kMaxRows; ++i)
    l.Rows.push_back({l.Panel.x + pad, rowsTop - (i + 1) * rowH + 3, w - 2 * pad, rowH - 6});
  l.TextSize = std::clamp(static_cast<int>(rowH * 0.5f), 10, 28);
  return l;
}

namespace {
// A rounded rectangle as a triangle fan (plain colour).
void FillRounded(Engine::RenderContext& context, Core::Rect r, float radius, Core::Color color) {
  // A radius over half the shorter side is cut to that half, so callers may pass a large one to
  // get a full circle from a square, as the medals do.
  radius = std::max(0.0f, std::min({radius, r.width * 0.5f, r.height * 0.5f}));
  constexpr int kSteps = 6;
  std::vector<Engine::ScreenVertex> v;
  // Vertex 0 is the centre that all triangles share; the 28 rim vertices (4 corners of 7) follow
  // it.
  v.push_back({{r.x + r.width * 0.5f, r.y + r.height * 0.5f}, color, {}});
  // The corners run counterclockwise from the top right, so that corner number times 90 degrees is
  // the angle at which its arc starts.
  const Core::Vector2 centres[4] = {{r.XMax() - radius, r.YMax() - radius},
                                    {r.x + radius, r.YMax() - radius},
                                    {r.x + radius, r.y + radius},
                                    {r.XMax() - radius, r.y + radius}};
  for (int corner = 0; corner < 4; ++corner)
    for (int k = 0; k <= kSteps; ++k) {
      const float a = (static_cast<float>(corner) + static_cast<float>(k) / kSteps) * 1.5707963f;
      v.push_back({{centres[corner].x + radius * std::cos(a), centres[corner].y + radius * std::sin(a)}, color, {}});
    }
  std::vector<int> idx;
  const int n = static_cast<int>(v.size()) - 1;
  for (int i = 1; i <= n; ++i) {
    idx.push_back(0);
    idx.push_back(i);
    // The modulo closes the fan: with n = 28, i = 27 gives 28 and i = 28 wraps back to vertex 1.
    idx.push_back(i % n + 1);
  }
  context.DrawTriangles(nullptr, v, idx);
}

Core::Rect Grow(Core::Rect r, float d) { return {r.x - d, r.y - d, r.width + 2 * d, r.height + 2 * d}; }
}  // namespace

LeaderboardScreen::LeaderboardScreen()
    : _input(&Engine::Input::Current()), _renderer(&Engine::Renderer::Current()) {
  // After the input has taken this frame's events (its hook is at -50).
  _hook = Engine::Application::Current().AddHook(Engine::FramePhase::Input, [this] { OnInput(); }, -40);
  _pass = _renderer->AddPass(kDrawOrder, [this](Engine::RenderContext& context) {
    if (_open) Draw(context);
  });
}

LeaderboardScreen::~LeaderboardScreen() {
  // The application may already be gone here, but the renderer is used without a check and must
  // outlive the screen.
  if (auto* app = Engine::Application::TryCurrent()) app->RemoveHook(_hook);
  _renderer->RemovePass(_pass);
}

void LeaderboardScreen::Open(LeaderboardView view, std::function<void()> onClosed) {
  // Draw indexes the layout's rows with the view's row numbers, so this cut keeps its text loop in
  // range.
  if (view.Rows.size() > kMaxRows) view.Rows.resize(kMaxRows);
  _view = std::move(view);
  // Opening over an open screen replaces the earlier callback without running it.
  _onClosed = std::move(onClosed);
  _open = true;
}

void LeaderboardScreen::Close() {
  if (!_open) return;
  _open = false;
  // The callback is moved out and the state reset before it runs, so it may call Open again
  // without its new callback being wiped, and a nested Close returns early.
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
  // This stands before the _open check because the release usually comes in a later frame, when
  // the screen is already closed.
  if (_swallowing && up && !_input->PointerPressed()) _swallowing = false;
  if (!_open) return;
  if (down) {
    // When press and release fall into one frame nothing is held any more, so there is nothing
    // left to swallow.
    _swallowing = _input->PointerPressed();
    Close();
  } else if (_input->GetKeyDown(SDLK_ESCAPE) || _input->GetKeyDown(SDLK_AC_BACK)) {
    Close();
  }
}

void LeaderboardScreen::Draw(Engine::RenderContext& context) const {
  namespace C = LeaderboardColors;
  const auto layout = LeaderboardLayout::For(context.Width(), context.Height());
  const float outline = std::max(2.0f, layout.Radius * 0.2f);
  context.FillRect({0, 0, float(context.Width()), float(context.Height())}, C::Dim);
  Core::Rect shadow = Grow(layout.Panel, outline * 2);
  shadow.y -= outline * 3;
  FillRounded(context, shadow, layout.Radius * 1.4f, C::Shadow);
  // The radius grows by the same amount as the rectangle, which keeps the border equally thick
  // round the corners.
  FillRounded(context, Grow(layout.Panel, outline), layout.Radius + outline, C::Outline);
  FillRounded(context, layout.Panel, layout.Radius, C::Panel);
  // The header: the panel's own rounded top, in the header colour, over a plum rule.
  context.PushClip(layout.Header);
  FillRounded(context, layout.Panel, layout.Radius, C::Header);
  context.PopClip();
  context.FillRect({layout.Panel.x, layout.Header.y - outline, layout.Panel.width, outline}, C::Outline);
  for (size_t i = 0; i < layout.Rows.size() && i < _view.Rows.size(); ++i) {
    const bool mine = _view.Rows[i].IsCurrentPlayer;
    if (mine) FillRounded(context, Grow(layout.Rows[i], outline * 0.75f), layout.Radius * 0.5f + 1, C::Outline);
    FillRounded(context, layout.Rows[i], layout.Radius * 0.5f, mine ? C::CurrentRow : C::Row);
  }

  std::shared_ptr<Engine::Font> font = Engine::TextRenderer::Current().DefaultFont();
  // Without a font the panel and row shapes still appear, just with no text.
  if (!font) return;
  Engine::TextStyle style;
  // Player names are other people's text: tags in them are shown, not obeyed.
  style.RichText = false;
  style.AlignV = Engine::TextAlignV::Middle;
  style.Color = C::Title;
  style.AlignH = Engine::TextAlignH::Center;
  style.Size = layout.TextSize + 8;
  context.DrawText(font.get(), UI::TranslateText(_view.Title), layout.Title, style);
  style.Size = std::max(10, layout.TextSize - 6);
  style.Color = C::Hint;
  context.DrawText(font.get(), UI::TranslateText(_view.Hint), layout.Hint, style);
  style.Size = layout.TextSize;
  style.Color = C::Text;
  if (_view.Rows.empty()) {
    // With ten rows this is index 4, the upper of the two middle ones. The subtraction needs at
    // least two layout rows.
    Core::Rect middle = layout.Rows[layout.Rows.size() / 2 - 1];
    context.DrawText(font.get(), UI::TranslateText(_view.EmptyText), middle, style);
    return;
  }
  for (size_t i = 0; i < _view.Rows.size(); ++i) {
    const auto& row = _view.Rows[i];
    const Core::Rect r = layout.Rows[i];
    const float rankW = r.width * 0.15f, scoreW = r.width * 0.25f;
    if (row.Rank >= 1 && row.Rank <= 3) {
      const Core::Color medal = row.Rank == 1 ? C::Gold : row.Rank == 2 ? C::Silver : C::Bronze;
      // The disc is limited by both the row height and the rank column, so it stays inside its
      // cell in flat or narrow rows.
      const float d = std::min(r.height * 0.86f, rankW * 0.8f);
      const Core::Rect disc{r.x + rankW * 0.5f - d * 0.5f, r.y + r.height * 0.5f - d * 0.5f, d, d};
      FillRounded(context, Grow(disc, outline * 0.75f), d, C::Outline);
      FillRounded(context, disc, d, medal);
    }
    style.AlignH = Engine::TextAlignH::Center;
    context.DrawText(font.get(), std::to_string(row.Rank), {r.x, r.y, rankW, r.height}, style);
    style.AlignH = Engine::TextAlignH::Left;
    // The clip cuts a long name off before it runs into the score column; the name keeps 60% of
    // the row's width.
    context.PushClip({r.x + rankW, r.y, r.width - rankW - scoreW, r.height});
    context.DrawText(font.get(), row.Name, {r.x + rankW + 4, r.y, r.width - rankW - scoreW - 4, r.height}, style);
    context.PopClip();
    style.AlignH = Engine::TextAlignH::Right;
    context.DrawText(font.get(), row.ScoreText, {r.XMax() - scoreW - 10, r.y, scoreW, r.height}, style);
  }
}

}  // namespace StoreSdk

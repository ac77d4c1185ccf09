#include "GameLogic/UI/LogUI.h"

#include "Platform/Async/Scheduler.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Selectable.h"

#include <any>

namespace GameLogic {

namespace {
// Cuts the text where it would run out of the window's text box: at most kMaxShownBytes,
// and at most kShownLines lines as the box wraps them (estimated: an ASCII character is
// a little over half as wide as a CJK one), always at a UTF-8 character boundary.
std::string Shorten(const std::string& text) {
  constexpr float kLineWidth = LogUI::kLineWidthInEm;
  int lines = 1;
  float width = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c & 0xC0) == 0x80) continue;  // inside a character
    const float w = c == '\n' ? 0.0f : (c < 0x80 ? 0.56f : 1.0f);
    if (c == '\n' || width + w > kLineWidth) {
      if (++lines > LogUI::kShownLines || i >= LogUI::kMaxShownBytes) return text.substr(0, i) + "\n…";
      width = 0;
    }
    width += w;
  }
  return text;
}
}  // namespace

void LogUI::ScriptGenerator() {
  m_textError = FindChildComponent<UI::Text>("m_textError");
  m_btnClose = FindChildComponent<UI::Button>("m_btnClose");
  if (!m_textError || !m_btnClose) throw UIException("LogUI layout lacks m_textError or m_btnClose");
  m_btnClose->OnClick.AddListener(Core::Action::Bind<&LogUI::OnClickCloseBtn>(this));
  m_textError->Localized = false;  // log text, not a string of the tables
}

void LogUI::OnRefresh() {
  std::string text;
  const std::any data = UserData();
  if (const auto* s = std::any_cast<std::string>(&data)) text = *s;
  _errorTextString.push_back(text);
  Show(text);
}

void LogUI::Show(const std::string& text) {
  if (UI::Text* label = m_textError.Get()) label->SetText(Shorten(text));
}

std::string LogUI::ShownText() const {
  const UI::Text* label = m_textError.Get();
  return label ? label->GetText() : std::string();
}

void LogUI::OnClickCloseBtn() { PopErrorLog().Forget(); }

Async::Task<void> LogUI::PopErrorLog() {
  if (!_errorTextString.empty()) {
    std::string text = std::move(_errorTextString.back());
    _errorTextString.pop_back();
    Show(text);
    co_return;
  }
  std::weak_ptr<void> alive = LifeToken();
  auto wait = Async::NextFrame();
  co_await wait;
  if (alive.expired() || IsDestroyed()) co_return;
  Close();
}

}  // namespace GameLogic

#include "GameLogic/UI/LogUI.h"

#include "Platform/Async/Scheduler.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Selectable.h"

#include <any>

namespace GameLogic {

namespace {
// Cuts at a UTF-8 character boundary.
std::string Shorten(const std::string& text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  size_t cut = maxBytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut) + "\n…";
}
}  // namespace

void LogUI::ScriptGenerator() {
  m_textError = FindChildComponent<UI::Text>("m_textError");
  m_btnClose = FindChildComponent<UI::Button>("m_btnClose");
  if (!m_textError || !m_btnClose) throw UIException("LogUI layout lacks m_textError or m_btnClose");
  m_btnClose->OnClick.AddListener(Core::Action::Bind<&LogUI::OnClickCloseBtn>(this));
}

void LogUI::OnRefresh() {
  std::string text;
  const std::any data = UserData();
  if (const auto* s = std::any_cast<std::string>(&data)) text = *s;
  _errorTextString.push_back(text);
  Show(text);
}

void LogUI::Show(const std::string& text) {
  if (UI::Text* label = m_textError.Get()) label->SetText(Shorten(text, kMaxShownBytes));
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

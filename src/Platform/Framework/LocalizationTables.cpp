// The string tables: every player-facing text of the layouts and screens, keyed by its
// Simplified Chinese source. Log lines are not translated.
#include "Platform/Framework/LocalizationModule.h"

#include <cctype>
#include <unordered_map>

namespace Framework {

namespace {

struct Row {
  std::string_view Source, Traditional, English;
};

constexpr Row kRows[] = {
    // Sign-in and main menu.
    {"一层一层，叠出你的摩天楼", "一層一層，疊出你的摩天樓", "Floor by floor, build your skyscraper"},
    {"登录", "登入", "Sign in"},
    {"使用平台账号登录，成绩将上传排行榜", "使用平台帳號登入，成績將上傳排行榜",
     "Sign in with your platform account to post your scores"},
    {"开始", "開始", "Start"},
    {"开始游戏", "開始遊戲", "Start game"},
    {"排行榜", "排行榜", "Leaderboard"},
    {"设置", "設定", "Settings"},
    {"退出", "退出", "Quit"},
    {"退出游戏", "退出遊戲", "Quit game"},
    // First-play tips; the desktop translations also name the drop keys.
    {"点击屏幕，放下房屋", "點擊螢幕或按空白鍵，放下房屋", "Click, tap or press Space to drop the room"},
    {"正中落下可以连击，连击越多越稳", "正中落下可以連擊，連擊越多越穩",
     "Land dead centre for a combo: the longer the combo, the steadier the tower"},
    {"点击任意处开始", "點擊任意處開始", "Click anywhere to start"},
    // Settings and pause.
    {"未登录", "未登入", "Not signed in"},
    {"登出", "登出", "Sign out"},
    {"音乐", "音樂", "Music"},
    {"音效", "音效", "Sound"},
    {"语言", "語言", "Language"},
    {"返回", "返回", "Back"},
    {"像素风", "像素風", "Pixel style"},
    {"开", "開", "On"},
    {"关", "關", "Off"},
    // The error log window.
    {"关闭", "關閉", "Close"},
    {"暂停", "暫停", "Paused"},
    {"继续", "繼續", "Resume"},
    // The run and its end.
    {"层", "層", "floors"},
    {"连击", "連擊", "Combo"},
    {"本局结束", "本局結束", "Run over"},
    {"本局层数", "本局層數", "This run"},
    {"历史最高", "歷史最高", "Best ever"},
    {"最大连击", "最大連擊", "Longest combo"},
    {"再来一次", "再來一次", "Play again"},
    {"返回主页", "返回主頁", "Main menu"},
    {"完美!", "完美!", "Perfect!"},
    {"新纪录!", "新紀錄!", "New best!"},
    // The notice shown when a file the game needs is broken.
    {"文件损坏", "檔案損壞", "Broken file"},
    {"返回主菜单", "返回主選單", "Back to the main menu"},
    // Its intro line, joined with the broken file's name and fault (translated before the join).
    {"游戏需要的文件缺失或已损坏：", "遊戲需要的檔案缺失或已損壞：", "A file the game needs is missing or broken:"},
    // The store's leaderboard screen.
    {"点击任意位置关闭", "點擊任意位置關閉", "Click anywhere to close"},
    {"暂无成绩", "暫無成績", "No scores yet"},
    // The mark after a score still being verified, joined straight to the score (hence
    // the English space).
    {"（待验证）", "（待驗證）", " (pending)"},
};

const std::unordered_map<std::string_view, const Row*>& Table() {
  static const std::unordered_map<std::string_view, const Row*> table = [] {
    std::unordered_map<std::string_view, const Row*> t;
    for (const Row& row : kRows) t.emplace(row.Source, &row);
    return t;
  }();
  return table;
}

const std::string_view* Lookup(std::string_view source, Language language) {
  auto it = Table().find(source);
  if (it == Table().end()) return nullptr;
  return language == Language::ChineseTraditional ? &it->second->Traditional : &it->second->English;
}

}  // namespace

const std::vector<Language>& TranslatedLanguages() {
  static const std::vector<Language> languages = {Language::ChineseSimplified, Language::ChineseTraditional,
                                                  Language::English};
  return languages;
}

std::string_view LanguageDisplayName(Language language) {
  switch (language) {
    case Language::ChineseSimplified:
      return "简体中文";
    case Language::ChineseTraditional:
      return "繁體中文";
    case Language::English:
      return "English";
    default:
      return LanguageName(language);
  }
}

std::string Translate(std::string_view source, Language language) {
  if (language != Language::ChineseTraditional && language != Language::English) return std::string(source);
  if (const std::string_view* text = Lookup(source, language)) return std::string(*text);
  // "12 层": a count followed by a translated word.
  size_t digits = 0;
  while (digits < source.size() && std::isdigit(static_cast<unsigned char>(source[digits]))) ++digits;
  if (digits > 0 && digits + 1 < source.size() && source[digits] == ' ')
    if (const std::string_view* rest = Lookup(source.substr(digits + 1), language))
      return std::string(source.substr(0, digits + 1)) + std::string(*rest);
  return std::string(source);
}

}  // namespace Framework

/*
 * Builds the SDK's settings by layering sources over the built-in defaults. Load merges each
 * existing file through MergeFile and MergeText, then lays the overrides on top with Apply, and
 * last turns the database file into a full path, which has to wait until every source has spoken.
 * FromCommandLine produces those overrides separately, from the same validity checks the files go
 * through. A bad single value costs only that value, while a number too large for the JSON parser
 * stops the whole load with an exception.
 */
#include "Platform/StoreSdk/SdkConfig.h"

#include "Platform/Core/Log.h"
#include "Platform/Core/Paths.h"
#include "Platform/Engine/FieldReader.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace StoreSdk {
namespace {

bool AllOf(const std::string& s, size_t length, bool (*ok)(char)) {
  if (s.size() != length) return false;
  for (char c : s)
    if (!ok(c)) return false;
  return true;
}
// The ranges are spelled out instead of using isalnum, whose answer depends on the locale and
// which must not be given a negative char.
bool LowerOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }
bool LetterOrDigit(char c) { return LowerOrDigit(c) || (c >= 'A' && c <= 'Z'); }

// The nine-character limit keeps std::stoi from overflowing: 999999999 still fits an int, while a
// ten-digit number might not. A lone "-" is refused too, since stoi would throw on it. Leading
// zeros pass, so "007" gives 7; a leading "+" or a space does not.
std::optional<int> ParseInt(const std::string& text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  size_t i = text[0] == '-' ? 1 : 0;
  if (i == text.size()) return std::nullopt;
  for (size_t k = i; k < text.size(); ++k)
    if (text[k] < '0' || text[k] > '9') return std::nullopt;
  return std::stoi(text);
}

bool ValidRegion(int v) { return v == 0 || v == 1; }
bool ValidLanguage(int v) { return v == 0 || v == 1; }
bool ValidDelay(int v) { return v >= 0 && v <= ConfigDefaults::MaxLoginDelayMs; }

}  // namespace

// Gives the words that ParseLoginSimulation reads back, so a new enumerator needs a line in both.
const char* ToString(LoginSimulation simulation) {
  switch (simulation) {
    case LoginSimulation::Succeed: return "succeed";
    case LoginSimulation::Cancel: return "cancel";
    case LoginSimulation::Fail: return "fail";
  }
  return "?";
}

std::optional<LoginSimulation> ParseLoginSimulation(const std::string& text) {
  if (text == "succeed") return LoginSimulation::Succeed;
  if (text == "cancel") return LoginSimulation::Cancel;
  if (text == "fail") return LoginSimulation::Fail;
  return std::nullopt;
}

bool IsValidClientId(const std::string& text) { return AllOf(text, 18, &LowerOrDigit); }
bool IsValidClientToken(const std::string& text) { return AllOf(text, 40, &LetterOrDigit); }

std::string CleanPlayerName(const std::string& text) {
  std::string out;
  for (unsigned char c : text)
    if (c >= 0x20 && c != 0x7f) out += static_cast<char>(c);
  // Trimming comes after the control characters are gone, so a tab, a space and "Ann" end as
  // "Ann". A name of spaces only has no first position and becomes empty, which stands for the
  // login name.
  size_t b = out.find_first_not_of(' ');
  size_t e = out.find_last_not_of(' ');
  out = b == std::string::npos ? std::string() : out.substr(b, e - b + 1);
  if (out.size() > 64) {
    // Steps back while the first byte to be dropped is a UTF-8 continuation byte. With 63 ASCII
    // letters and then a three-byte character, byte 64 is a continuation and byte 63 the lead, so
    // the cut falls at 63 and the whole character goes.
    size_t cut = 64;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xc0) == 0x80) --cut;  // keep UTF-8 whole
    out.resize(cut);
  }
  return out;
}

// Each flag pairs a name with a function that checks the value and stores it, returning false to
// have it reported. A repeated flag overwrites the earlier value, but a malformed repeat leaves
// that value standing. Both output pointers may be null.
ConfigOverrides ConfigOverrides::FromCommandLine(const std::vector<std::string>& args, std::vector<std::string>* rest,
                                                 std::vector<std::string>* errors) {
  ConfigOverrides o;
  auto report = [errors](std::string message) {
    if (errors) errors->push_back(std::move(message));
  };
  // The returned functions hold references into `o`, so they must not be used after this call
  // ends.
  auto text = [](std::optional<std::string>& field) {
    return [&field](const std::string& v) {
      field = v;
      return true;
    };
  };
  auto number = [](std::optional<int>& field, bool (*valid)(int)) {
    return [&field, valid](const std::string& v) {
      auto n = ParseInt(v);
      if (!n || !valid(*n)) return false;
      field = *n;
      return true;
    };
  };
  auto id = [](std::optional<std::string>& field) {
    return [&field](const std::string& v) {
      if (!IsValidClientId(v)) return false;
      field = v;
      return true;
    };
  };
  struct Flag {
    const char* Name;
    std::function<bool(const std::string&)> Apply;
  };
  const std::vector<Flag> flags = {
      {"--store-client-id", id(o.ClientId)},
      {"--store-region", number(o.Region, &ValidRegion)},
      {"--store-language", number(o.Language, &ValidLanguage)},
      {"--store-leaderboard-id", id(o.LeaderboardId)},
      {"--player-name", text(o.PlayerName)},
      {"--player-avatar-url", text(o.PlayerAvatarUrl)},
      {"--store-login",
       [&o](const std::string& v) {
         auto s = ParseLoginSimulation(v);
         if (s) o.Login = s;
         return s.has_value();
       }},
      {"--store-login-delay-ms", number(o.LoginDelayMs, &ValidDelay)},
      {"--store-db", text(o.DatabaseFile)},
      {"--store-service-url", text(o.ServiceUrl)},
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const Flag* match = nullptr;
    // Tells a missing value from an empty one: "--player-name=" sets an empty name, while
    // "--player-name" as the last argument is an error.
    std::optional<std::string> value;
    for (const auto& f : flags) {
      std::string name = f.Name;
      if (arg == name) {
        match = &f;
        if (i + 1 < args.size()) value = args[++i];
        break;
      }
      // The "=" is part of the match, so "--store-login-delay-ms=50" is not taken for
      // "--store-login" with a strange value.
      if (arg.rfind(name + "=", 0) == 0) {
        match = &f;
        value = arg.substr(name.size() + 1);
        break;
      }
    }
    if (!match) {
      if (rest) rest->push_back(arg);
      continue;
    }
    if (!value) {
      report(std::string(match->Name) + " needs a value");
    } else if (!match->Apply(*value)) {
      report(std::string(match->Name) + ": unusable value '" + *value + "'");
    }
  }
  return o;
}

bool SdkConfig::MergeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Core::Log::Warning("{}: cannot be read", path);
    return false;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return MergeText(text, path);
}

// False means that the text as a whole was unusable. A bad or unknown key inside "storeSdk" only
// warns and still gives true, as does a document without that object, which simply has nothing to
// set.
bool SdkConfig::MergeText(const std::string& text, const std::string& path) {
  nlohmann::json doc;
  // parse_error derives from nlohmann::json::exception, so its handler must stay first; otherwise
  // plain syntax errors would throw out of here instead of being warned about.
  try {
    doc = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    // The parser's text quotes the bytes it read, which may be the client token.
    Core::Log::Warning("{}: not valid JSON (at byte {}); its settings are ignored", path, e.byte);
    return false;
  } catch (const nlohmann::json::exception&) {
    // A number no double holds (1e400): the file says something the game cannot read.
    throw std::runtime_error(path + ": a number is out of range");
  }
  if (!doc.is_object() || !doc.contains("storeSdk")) return true;
  const auto& sdk = doc["storeSdk"];
  if (!sdk.is_object()) {
    Core::Log::Warning("{}: \"storeSdk\" must be an object; ignored", path);
    return false;
  }
  // Names the key and the wanted form but never the value found, which for clientToken could be a
  // mistyped secret.
  auto bad = [&path](const std::string& key, const char* want) {
    Core::Log::Warning("{}: storeSdk.{} must be {}; the earlier value is kept", path, key, want);
  };
  for (auto it = sdk.begin(); it != sdk.end(); ++it) {
    const std::string& key = it.key();
    const auto& v = it.value();
    if (key == "clientId" || key == "leaderboardId") {
      if (!v.is_string() || !IsValidClientId(v.get<std::string>())) {
        bad(key, "18 lowercase letters and digits");
        continue;
      }
      (key == "clientId" ? ClientId : LeaderboardId) = v.get<std::string>();
    } else if (key == "clientToken") {
      if (!v.is_string() || !IsValidClientToken(v.get<std::string>())) {
        bad(key, "40 letters and digits");
        continue;
      }
      ClientToken = v.get<std::string>();
    } else if (key == "region" || key == "language") {
      std::optional<int> n = Engine::JsonInt(v);
      // One check serves both keys because each takes just 0 or 1; a third language would need
      // ValidLanguage here.
      if (!n || !ValidRegion(*n)) {
        bad(key, "0 or 1");
        continue;
      }
      (key == "region" ? Region : Language) = *n;
    } else if (key == "playerName") {
      if (!v.is_string()) {
        bad(key, "a text");
        continue;
      }
      PlayerName = CleanPlayerName(v.get<std::string>());
    } else if (key == "playerAvatarUrl" || key == "databaseFile") {
      if (!v.is_string()) {
        bad(key, "a text");
        continue;
      }
      (key == "playerAvatarUrl" ? PlayerAvatarUrl : DatabaseFile) = v.get<std::string>();
    } else if (key == "backend") {
      if (!v.is_string() || (v.get<std::string>() != "local" && v.get<std::string>() != "online")) {
        bad(key, "\"local\" or \"online\"");
        continue;
      }
      Backend = v.get<std::string>();
    } else if (key == "serviceUrl") {
      if (!v.is_string()) {
        bad(key, "a text");
        continue;
      }
      // Stored without a look at its form; the OnlineBackend constructor judges it, and
      // Sdk::Client falls back to the local backend when it is refused.
      ServiceUrl = v.get<std::string>();
    } else if (key == "loginSimulation") {
      auto s = v.is_string() ? ParseLoginSimulation(v.get<std::string>()) : std::nullopt;
      if (!s) {
        bad(key, "\"succeed\", \"cancel\" or \"fail\"");
        continue;
      }
      Login = *s;
    } else if (key == "loginDelayMs") {
      std::optional<int> n = Engine::JsonInt(v);
      if (!n || !ValidDelay(*n)) {
        bad(key, "a whole number of milliseconds from 0 to 10000");
        continue;
      }
      LoginDelayMs = *n;
    } else {
      Core::Log::Warning("{}: unknown setting storeSdk.{} ignored", path, key);
    }
  }
  return true;
}

// Copies the set fields without validating them again, so a caller that fills ConfigOverrides by
// hand must supply well-formed values. The player name is the exception: the command line stores
// it raw and it is cleaned here.
void SdkConfig::Apply(const ConfigOverrides& o) {
  if (o.ClientId) ClientId = *o.ClientId;
  if (o.Region) Region = *o.Region;
  if (o.Language) Language = *o.Language;
  if (o.LeaderboardId) LeaderboardId = *o.LeaderboardId;
  if (o.PlayerName) PlayerName = CleanPlayerName(*o.PlayerName);
  if (o.PlayerAvatarUrl) PlayerAvatarUrl = *o.PlayerAvatarUrl;
  if (o.Login) Login = *o.Login;
  if (o.LoginDelayMs) LoginDelayMs = *o.LoginDelayMs;
  if (o.DatabaseFile) DatabaseFile = *o.DatabaseFile;
  if (o.Backend) Backend = *o.Backend;
  if (o.ServiceUrl) ServiceUrl = *o.ServiceUrl;
}

SdkConfig SdkConfig::Load(const std::vector<std::string>& files, const ConfigOverrides& overrides,
                          const std::string& dataDirectory) {
  SdkConfig config;
  // With an error code, a path that cannot be examined counts as no file instead of throwing.
  std::error_code ec;
  for (const auto& file : files)
    if (std::filesystem::is_regular_file(file, ec)) config.MergeFile(file);
  config.Apply(overrides);
  std::filesystem::path db(config.DatabaseFile.empty() ? ConfigDefaults::DatabaseFile : config.DatabaseFile);
  // With the data folder /data, "store.db" becomes /data/store.db and "../x.db" becomes /x.db,
  // while an absolute path keeps its place. The normalising works on the text alone and does not
  // need the file to exist.
  if (db.is_relative()) db = std::filesystem::path(dataDirectory) / db;
  config.DatabaseFile = db.lexically_normal().string();
  return config;
}

SdkConfig SdkConfig::LoadStandard(const std::string& dataDirectory, const ConfigOverrides& overrides) {
  namespace fs = std::filesystem;
  std::vector<std::string> files = {(fs::path(Core::ProgramDirectory()) / ConfigDefaults::ConfigFileName).string()};
  std::string inData = (fs::path(dataDirectory) / ConfigDefaults::ConfigFileName).string();
  // When the data folder is the program's own, the file is merged once, so its warnings do not
  // appear twice.
  if (inData != files[0]) files.push_back(inData);
  return Load(files, overrides, dataDirectory);
}

// Covers the platform identifiers, region and language only; the backend, service URL and database
// file are not in the line.
std::string SdkConfig::Describe() const {
  return fmt::format("client id {}, client token {}, region {}, language {}, leaderboard {}", ClientId,
                     UsesPlaceholderToken() ? "placeholder (local only)" : "set", Region, Language, LeaderboardId);
}

}  // namespace StoreSdk

/*
 * Turns the program's arguments into Options and prints the help, both from the one table in
 * Flags. ParseCommandLine splits each argument into a name and a value, finds the name in the
 * table and lets that entry's Apply check the value and store it. The first mistake ends parsing
 * with a message in ParseResult::Error. Usage walks the same table, so a new entry there is both
 * accepted and listed.
 */
#include "App/CommandLine.h"

#include "Platform/Packages/PackageConfig.h"

#include <charconv>
#include <functional>
#include <sstream>

namespace App {
namespace {

struct Flag {
  const char* Name;
  // The first character also chooses the syntax: a leading '[' marks a value that may be left out
  // and is only read from the --name=value form.
  const char* Value;  // nullptr: takes no value
  const char* Help;
  // Returns false for a bad value, which becomes the usage error. The string is empty when the
  // flag was given without a value.
  std::function<bool(Options&, const std::string&)> Apply;
};

// Accepts plain decimal digits only: from_chars takes no sign or leading space for an unsigned
// type and reports overflow through ec. The pointer check refuses trailing text, so "12x" fails
// although 12 was read.
bool ToU64(const std::string& s, uint64_t& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// stod throws on text that is no number and on values out of range; both become false here. It
// also stops quietly at the first foreign character, so "0.5s" is refused by comparing the used
// length. "nan" and "inf" do parse, so callers must test the range in a way that NaN fails.
bool ToDouble(const std::string& s, double& out) {
  try {
    size_t used = 0;
    out = std::stod(s, &used);
    return used == s.size();
  } catch (...) {
    return false;
  }
}

const std::vector<Flag>& Flags() {
  // Built on the first call and kept for the program's life, so pointers to entries stay valid.
  // Many entries assign and test in one expression: a switch returns the true it has just stored,
  // and a text flag returns false if the stored text is empty.
  static const std::vector<Flag> flags = {
      {"--help", nullptr, "show this help and exit", [](Options& o, const std::string&) { return o.Help = true; }},
      {"--version", nullptr, "print the program's and the built-in package's versions and exit",
       [](Options& o, const std::string&) { return o.Version = true; }},
      {"--headless", nullptr, "run without a window (SDL's dummy video driver, software renderer)",
       [](Options& o, const std::string&) { return o.Headless = true; }},
      {"--fullscreen", nullptr, "start in fullscreen (F11 toggles)",
       [](Options& o, const std::string&) { return o.Fullscreen = true; }},
      {"--renderer", "NAME", "the SDL render driver for the window: auto (the default; the software renderer where "
                             "OpenGL is not accelerated), software, opengl, opengles2; SDL_RENDER_DRIVER does the same",
       [](Options& o, const std::string& v) { return !(o.Renderer = v).empty(); }},
      {"--frames", "N", "quit after N frames",
       [](Options& o, const std::string& v) { return ToU64(v, o.Frames) && o.Frames > 0; }},
      {"--fixed-dt", "S", "advance every frame by exactly S seconds (0.001 to 1) instead of real time",
       // From a millisecond (1e-300 would never let game time move) to a second; NaN fails both.
       [](Options& o, const std::string& v) { return ToDouble(v, o.FixedDt) && o.FixedDt >= 0.001 && o.FixedDt <= 1; }},
      {"--data-dir", "DIR", "keep settings, logs and the local account here",
       [](Options& o, const std::string& v) { return !(o.DataDir = v).empty(); }},
      {"--assets-dir", "DIR", "read game assets from DIR",
       [](Options& o, const std::string& v) { return !(o.AssetsDir = v).empty(); }},
      {"--play-mode", "MODE", "read resources as editor (Assets/), offline (built-in package), host, web or custom",
       [](Options& o, const std::string& v) {
         // Kept as an int in Options; InitResources casts it back to the play mode.
         auto mode = Packages::ParsePlayMode(v);
         if (!mode) return false;
         o.PlayMode = static_cast<int>(*mode);
         return true;
       }},
      {"--package-server", "URL", "host and web modes: the package server (instead of towerstack.json's)",
       [](Options& o, const std::string& v) { return !(o.PackageServer = v).empty(); }},
      {"--seed", "N", "seed the random source (with --fixed-dt a run is reproducible)",
       [](Options& o, const std::string& v) {
         // Parsed into a local first, so the optional Seed stays unset unless the number is good.
         uint64_t s;
         if (!ToU64(v, s)) return false;
         o.Seed = s;
         return true;
       }},
      {"--screenshot", "PATH", "save a PNG of frame --screenshot-frame (default the last) to PATH",
       [](Options& o, const std::string& v) { return !(o.Screenshot = v).empty(); }},
      {"--screenshot-frame", "N", "the frame --screenshot saves",
       [](Options& o, const std::string& v) { return ToU64(v, o.ScreenshotFrame) && o.ScreenshotFrame > 0; }},
      {"--autoplay", "[=SKILL]", "let the bot play through input; SKILL 0-1 (default 0.8)",
       [](Options& o, const std::string& v) {
         double skill = 0.8;
         // A bare --autoplay arrives with an empty value and keeps 0.8. The range test is negated
         // as a whole so that NaN, for which both comparisons are false, is refused as well.
         if (!v.empty() && (!ToDouble(v, skill) || !(skill >= 0 && skill <= 1))) return false;
         o.Autoplay = static_cast<float>(skill);
         return true;
       }},
      {"--start-run", nullptr, "skip sign-in and menu and start a run at once",
       [](Options& o, const std::string&) { return o.StartRun = true; }},
      {"--runs", "N", "with --autoplay: runs to finish before the game closes (default 1)",
       [](Options& o, const std::string& v) {
         uint64_t n;
         // The upper bound also keeps the cast to int below from overflowing.
         if (!ToU64(v, n) || n == 0 || n > 100000) return false;
         o.Runs = static_cast<int>(n);
         return true;
       }},
      {"--stats", "FILE", "write the session's figures as JSON at exit (- for stdout)",
       [](Options& o, const std::string& v) { return !(o.StatsFile = v).empty(); }},
      {"--debug-log-window", nullptr, "pop up a window for every exception (on by default in debug builds)",
       [](Options& o, const std::string&) { return o.DebugLogWindow = true; }},
      {"--update-style", "STYLE", "a failed resource version check: forced (no playing) or optional",
       [](Options& o, const std::string& v) {
         // Stored before it is checked; a refused value ends the parse with an error anyway. The
         // digits are the same short forms towerstack.json may use.
         o.UpdateStyle = v;
         return v == "forced" || v == "optional" || v == "1" || v == "2";
       }},
      {"--update-notice", "NOTICE", "optional updates: notice (ask the player) or none (play the local version)",
       [](Options& o, const std::string& v) {
         o.UpdateNotice = v;
         return v == "notice" || v == "none" || v == "1" || v == "2";
       }},
      {"--log-level", "LEVEL", "debug, info, warning or error",
       [](Options& o, const std::string& v) {
         o.LogLevel = v;
         return v == "debug" || v == "info" || v == "warning" || v == "error";
       }},
      {"--record-replay", "FILE", "write the replay of each finished run to FILE (the last one stays)",
       [](Options& o, const std::string& v) { return !(o.RecordReplay = v).empty(); }},
      {"--verify-replay", "FILE", "play the replay FILE again headless, print the result as JSON and exit "
                                  "(0 verified, 1 rejected, 3 refused: another build)",
       [](Options& o, const std::string& v) { return !(o.VerifyReplay = v).empty(); }},
  };
  return flags;
}

}  // namespace

// Every element of args is read as an option, so the program's own name must not be among them.
// When a flag is repeated, the later value overwrites the earlier one. On an error, Opts holds
// whatever was applied up to that point, so look at Error first.
ParseResult ParseCommandLine(const std::vector<std::string>& args) {
  ParseResult r;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::string value;
    bool hasInlineValue = false;
    // Splits at the first '=' only: "--data-dir=a=b" gives the name "--data-dir" and the value
    // "a=b".
    if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      hasInlineValue = true;
    }
    const Flag* flag = nullptr;
    for (const auto& f : Flags())
      if (arg == f.Name) flag = &f;
    if (!flag) {
      r.Error = "unknown option '" + args[i] + "'";
      return r;
    }
    // An optional value never takes the following argument: in "--autoplay 0.5" the bot gets the
    // default skill, and "0.5" is then read as an option of its own and refused.
    const bool optionalValue = flag->Value && flag->Value[0] == '[';
    if (flag->Value && !optionalValue) {
      if (!hasInlineValue) {
        if (i + 1 >= args.size()) {
          r.Error = std::string(flag->Name) + " needs a value " + flag->Value;
          return r;
        }
        // Taken whatever it looks like, which is what lets "--stats -" work; the increment keeps
        // the loop from reading it again as an option.
        value = args[++i];
      }
    } else if (hasInlineValue && !optionalValue) {
      // Reached by "--headless=1" and also by "--headless=", since it is the '=' that counts and
      // not the text after it.
      r.Error = std::string(flag->Name) + " takes no value";
      return r;
    }
    if (!flag->Apply(r.Opts, value)) {
      r.Error = "bad value '" + value + "' for " + flag->Name;
      return r;
    }
  }
  return r;
}

std::string Usage(const std::string& program) {
  std::ostringstream out;
  out << "Usage: " << program << " [OPTIONS]\n\nTowerStack: stack the rooms as high as you can.\n\nOptions:\n";
  for (const auto& f : Flags()) {
    // A required value is set off by a space ("--frames N"), while an optional one already carries
    // its '=' and is joined on ("--autoplay[=SKILL]").
    std::string value = f.Value ? (f.Value[0] == '[' ? std::string(f.Value) : " " + std::string(f.Value)) : "";
    std::string left = std::string("  ") + f.Name + value;
    // Pads short entries so that the help texts line up. The size test matters because resize
    // would cut a longer entry; such a line just runs on after one space.
    if (left.size() < 28) left.resize(28, ' ');
    out << left << " " << f.Help << "\n";
  }
  out << "\nAccount (the built-in local store):\n"
         "  --player-name NAME         the local player's name (default: your login name)\n"
         "  --player-avatar-url URL    the local player's avatar image\n"
         "  --store-login MODE         succeed, cancel or fail sign-ins (for testing)\n"
         "  --store-login-delay-ms N   how long a sign-in takes\n"
         "  --store-db FILE            the account and leaderboard database in the data folder\n"
         "  --store-service-url URL    the online leaderboard (with \"backend\": \"online\" in towerstack.json)\n"
         "  --store-client-id ID, --store-region 0|1, --store-language 0|1, --store-leaderboard-id ID\n"
         "                             deployment settings (also read from towerstack.json)\n";
  return out.str();
}

}  // namespace App

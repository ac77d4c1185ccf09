// towerstack-package: makes, signs and checks resource packages.
//   towerstack-package build --assets DIR --version V --out DIR [--sequence N] [--key FILE] [--no-compress]
//   towerstack-package keygen --out FILE
//   towerstack-package verify DIR [--pub FILE]
// Without --key / --pub the build folder's development key pair is used.
#include "Platform/Packages/PackageBuilder.h"
#include "Platform/Packages/Signing.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

#ifndef TOWERSTACK_DEV_KEY_FILE
// Any definition from the build must be a quoted string literal, since kUsage joins it to its
// neighbours at compile time.
#define TOWERSTACK_DEV_KEY_FILE ""
#endif

const char* kUsage =
    "Usage:\n"
    "  towerstack-package build --assets DIR --version V --out DIR [--sequence N] [--key FILE] [--no-compress]\n"
    "  towerstack-package keygen --out FILE\n"
    "  towerstack-package verify DIR [--pub FILE]\n"
    "\n"
    "build   writes a package directory: version file, signed manifest, bundles (same inputs, same bytes);\n"
    "        --sequence must grow with every published version (default 1)\n"
    "keygen  writes an Ed25519 secret key FILE (mode 0600) and its public key FILE.pub\n"
    "verify  checks every hash, size and the signature; exits 1 with the first fault\n"
    "Without --key/--pub the build's development key is used: " TOWERSTACK_DEV_KEY_FILE "\n";

// Returns the exit code so that callers can write "return Usage(...)". Code 2 means a mistake on
// the command line, while 1 is kept for failed work. The text goes to stderr, unlike --help, which
// prints to stdout and exits 0.
int Usage(const std::string& error) {
  std::cerr << "towerstack-package: " << error << "\n\n" << kUsage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage("no command");
  if (args[0] == "--help" || args[0] == "-h") {
    std::cout << kUsage;
    return 0;
  }
  std::string command = args[0];
  std::map<std::string, std::string> flags;
  std::vector<std::string> positional;
  // An option that takes a value must be listed here, or the loop below refuses it as unknown.
  const std::vector<std::string> valued = {"--assets", "--version", "--out", "--sequence", "--key", "--pub"};
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--no-compress") {
      flags[a] = "1";
    } else if (std::find(valued.begin(), valued.end(), a) != valued.end()) {
      if (i + 1 >= args.size()) return Usage(a + " needs a value");
      // The increment consumes the value, so it isn't read again as a positional argument. When an
      // option is repeated, the last value wins.
      flags[a] = args[++i];
    } else if (a.rfind("--", 0) == 0) {
      // Searching backwards from position 0 can match only at the very start, so this is a prefix
      // test. An argument with a single dash, such as "-x", counts as positional.
      return Usage("unknown option '" + a + "'");
    } else {
      positional.push_back(a);
    }
  }
  try {
    if (command == "keygen") {
      if (!flags.count("--out") || !positional.empty()) return Usage("keygen needs --out FILE");
      std::filesystem::path out = flags["--out"];
      // A bare name such as "dev.key" has no parent, so there is nothing to create; "keys/dev.key"
      // first makes "keys".
      if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path());
      Packages::WriteKeyFiles(out.string(), Packages::GenerateKeyPair());
      std::cout << "wrote " << out.string() << " and " << out.string() << ".pub\n";
      return 0;
    }
    if (command == "build") {
      for (const char* need : {"--assets", "--version", "--out"})
        if (!flags.count(need)) return Usage(std::string("build needs ") + need);
      if (!positional.empty()) return Usage("unexpected argument '" + positional[0] + "'");
      Packages::BuildOptions o;
      o.AssetsDirectory = flags["--assets"];
      o.Version = flags["--version"];
      o.OutDirectory = flags["--out"];
      // Only the presence of the switch counts; the stored "1" is never read.
      o.Compress = !flags.count("--no-compress");
      // Without the option, Sequence keeps the default set in BuildOptions.
      if (flags.count("--sequence")) {
        const std::string& s = flags["--sequence"];
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), o.Sequence);
        // The whole text must be a number: "12x" stops at the x, so p falls short of the end and
        // it is refused. A value too large for the field sets ec, and 0 is accepted.
        if (ec != std::errc() || p != s.data() + s.size() || o.Sequence < 0) return Usage("bad --sequence '" + s + "'");
      }
      std::string key = flags.count("--key") ? flags["--key"] : TOWERSTACK_DEV_KEY_FILE;
      if (key.empty()) return Usage("build needs --key FILE");
      // The key is read before the build starts, so an exception here ends the command before
      // BuildPackage runs.
      o.SecretKey = Packages::ReadSecretKeyFile(key);
      auto summary = Packages::BuildPackage(o);
      std::cout << "built " << o.OutDirectory << ": version " << o.Version << ", " << summary.Assets << " assets in "
                << summary.Bundles << " bundles, " << summary.Bytes << " bytes\n";
      return 0;
    }
    if (command == "verify") {
      if (positional.size() != 1) return Usage("verify needs one package directory");
      // Adds the same ".pub" suffix that keygen reports for its public key. The std::string is
      // needed because two literals can't be joined with +.
      std::string pub = flags.count("--pub") ? flags["--pub"] : std::string(TOWERSTACK_DEV_KEY_FILE) + ".pub";
      std::string fault = Packages::VerifyPackage(positional[0], Packages::ReadPublicKeyFile(pub));
      // An empty string means the package passed; otherwise it holds the text of the fault.
      if (!fault.empty()) {
        std::cerr << "towerstack-package: " << fault << "\n";
        return 1;
      }
      std::cout << positional[0] << ": every bundle, hash and the signature check out\n";
      return 0;
    }
  } catch (const std::exception& e) {
    // Exceptions from any command end here with exit code 1, the same as a failed verify.
    std::cerr << "towerstack-package: " << e.what() << "\n";
    return 1;
  }
  // Reached only when no command matched, as each branch above returns. Options are parsed first,
  // so a bad option is reported before a bad command.
  return Usage("unknown command '" + command + "'");
}

/*
 * Tests the package builder, verifier and manifest parser at two levels: through the Packages
 * functions in this process, and through the command-line tool run as a child process. The fixture
 * tests build a small package into a folder, damage one thing in it and look for a fragment of the
 * fault text that comes back. An empty string from VerifyPackage means no fault was found. The
 * last test needs no fixture: it composes manifest bytes in memory and hands them to the parser.
 */
#include "PackageFixture.h"

#include "Platform/Packages/Bundle.h"
#include "Platform/Packages/PackageFormat.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

using namespace Testing;
namespace fs = std::filesystem;

namespace {

using BuilderTest = PackageTest;

// Keys are bare file names, so two packages in different folders compare equal when their names
// and bytes match. The map sorts them, which takes the file system's listing order out of the
// comparison.
std::map<std::string, std::string> FilesOf(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (auto& e : fs::directory_iterator(dir)) out[e.path().filename().string()] = ReadText(e.path().string());
  return out;
}

// Gives a full path, or "" when no name starts with the prefix. If several match, listing order
// decides which one comes back.
std::string FirstBundle(const std::string& dir, const std::string& prefix) {
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind(prefix, 0) == 0) return e.path().string();
  return "";
}

// Runs the tool; its exit status and what it printed.
std::pair<int, std::string> Tool(const std::string& args) {
  // The shell folds stderr into the pipe, so fault texts can be matched as well. The arguments are
  // not quoted, so paths passed in must hold no spaces.
  std::string command = std::string(TOWERSTACK_PACKAGE_TOOL) + " " + args + " 2>&1";
  FILE* p = popen(command.c_str(), "r");
  std::string out;
  char buf[512];
  while (p && fgets(buf, sizeof buf, p)) out += buf;
  int status = p ? pclose(p) : -1;
  // A tool that was killed by a signal or could not be started gives -1, which no test expects as
  // an exit status.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

}  // namespace

TEST_F(BuilderTest, TheSameInputsGiveByteIdenticalPackages) {
  std::string a = Build("1.0", 3);
  std::string first = served.File("first");
  // Moves the first build out of the way, because the second one uses the same version and so the
  // same output folder.
  fs::rename(a, first);
  std::string b = Build("1.0", 3);
  EXPECT_EQ(FilesOf(first), FilesOf(b));
  EXPECT_EQ(ReadText(b + "/PackageManifest_DefaultPackage.version"), "1.0");
  EXPECT_EQ(Packages::VerifyPackage(b, keys.Public), "");

  // The build's own built-in package is reproduced exactly from Assets/ and the dev key.
  Packages::BuildOptions o;
  o.AssetsDirectory = SourceAssetsDir();
  // The options must repeat those of the built-in package. A different version, sequence or key
  // would change the manifest's bytes and fail the comparison.
  o.Version = ReadText(std::string(TOWERSTACK_BUILTIN_PACKAGE_DIR) + "/PackageManifest_DefaultPackage.version");
  o.Sequence = 1;
  o.SecretKey = Packages::ReadSecretKeyFile(TOWERSTACK_DEV_KEY_FILE);
  o.OutDirectory = served.File("again");
  Packages::BuildPackage(o);
  EXPECT_EQ(FilesOf(o.OutDirectory), FilesOf(TOWERSTACK_BUILTIN_PACKAGE_DIR));

  // Text compresses, already-compressed audio would not be forced to.
  auto text = ParseManifestFile(b);
  bool sawCompressed = false;
  for (const auto& bundle : text.Content.Bundles) sawCompressed |= bundle.Compressed;
  EXPECT_TRUE(sawCompressed);
}

TEST_F(BuilderTest, VerifyNamesTheFirstFaultOfEachKind) {
  struct Case {
    const char* Name;
    std::function<void(const std::string& dir)> Break;
    const char* Fault;
  };
  std::vector<Case> cases = {
      {"a flipped byte",
       [](const std::string& d) {
         std::string p = FirstBundle(d, "data_"), s = ReadText(p);
         // Flipping one bit keeps the file's length, so a size check cannot catch this and the
         // hash has to. The next case does the reverse and changes the length by one byte.
         s[s.size() / 2] ^= 1;
         WriteText(p, s);
       },
       "SHA-256 does not match"},
      {"a truncated bundle",
       [](const std::string& d) {
         std::string p = FirstBundle(d, "data_");
         fs::resize_file(p, fs::file_size(p) - 1);
       },
       "bytes where the manifest says"},
      {"a missing bundle", [](const std::string& d) { fs::remove(FirstBundle(d, "prefabs_")); }, "Error : missing"},
      {"an edited manifest",
       [](const std::string& d) {
         std::string p = d + "/PackageManifest_DefaultPackage_1.0.manifest", s = ReadText(p);
         // A replacement of equal length leaves the JSON well formed, so the fault reported is the
         // signature and not a parse error.
         s.replace(s.find("PF_A"), 4, "PF_Z");
         WriteText(p, s);
       },
       "signature does not verify"},
      {"a truncated manifest",
       [](const std::string& d) {
         std::string p = d + "/PackageManifest_DefaultPackage_1.0.manifest", s = ReadText(p);
         // Losing the last 20 bytes breaks both the JSON and the signature. The expected text pins
         // down that the parse fault is the one reported.
         WriteText(p, s.substr(0, s.size() - 20));
       },
       "not JSON"},
      {"no version file", [](const std::string& d) { fs::remove(d + "/PackageManifest_DefaultPackage.version"); },
       "PackageManifest_DefaultPackage.version Error : missing"},
      {"an empty version file", [](const std::string& d) { WriteText(d + "/PackageManifest_DefaultPackage.version", ""); },
       "empty"},
  };
  for (const auto& c : cases) {
    // Each case edits the package in place, so the folder is removed and built afresh to keep one
    // case's damage out of the next.
    fs::remove_all(served.File("1.0"));
    std::string dir = Build("1.0", 1);
    c.Break(dir);
    std::string fault = Packages::VerifyPackage(dir, keys.Public);
    EXPECT_NE(fault.find(c.Fault), std::string::npos) << c.Name << ": " << fault;
  }
  fs::remove_all(served.File("1.0"));
  std::string dir = Build("1.0", 1);
  // Here the package is intact and only the public key is foreign, so the signature is checked
  // against the caller's key.
  EXPECT_NE(Packages::VerifyPackage(dir, Packages::GenerateKeyPair().Public).find("signature does not verify"),
            std::string::npos);
}

TEST_F(BuilderTest, TheToolMakesKeysBuildsAndVerifiesWithUsualExitCodes) {
  std::string key = served.File("keys/publisher.key");
  auto keygen = Tool("keygen --out " + key);
  ASSERT_EQ(keygen.first, 0) << keygen.second;
  struct stat st {};
  ASSERT_EQ(stat(key.c_str(), &st), 0);
  // The mask drops the file type bits; what remains must be read and write for the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(Packages::ReadPublicKeyFile(key + ".pub").size(), 32u);

  std::string out = served.File("tool-out");
  auto build = Tool("build --assets " + assets.Path() + " --version 2.1 --sequence 4 --out " + out + " --key " + key);
  ASSERT_EQ(build.first, 0) << build.second;
  EXPECT_EQ(Tool("verify " + out + " --pub " + key + ".pub").first, 0);
  EXPECT_EQ(ParseManifestFile(out).Content.Sequence, 4);

  std::string p = FirstBundle(out, "data_"), s = ReadText(p);
  s[0] ^= 1;
  WriteText(p, s);
  auto bad = Tool("verify " + out + " --pub " + key + ".pub");
  EXPECT_EQ(bad.first, 1);
  EXPECT_NE(bad.second.find("SHA-256 does not match"), std::string::npos) << bad.second;

  // Status 2 is for a command line the tool cannot act on: no command, missing options or an
  // unknown command. Status 1 is for a complete command that fails, such as the bad version below
  // or the failed verify above.
  EXPECT_EQ(Tool("").first, 2);
  EXPECT_EQ(Tool("build --assets " + assets.Path()).first, 2);
  EXPECT_EQ(Tool("build --assets " + assets.Path() + " --version ../x --out " + out + " --key " + key).first, 1);
  EXPECT_EQ(Tool("frobnicate").first, 2);
}

// A key file is one line of hex: a folder, a device or a long file is refused by name,
// not read to its end; trailing space is allowed.
TEST_F(BuilderTest, KeyFilesThatAreNotOneKeyAreRefusedWithoutReadingThemWhole) {
  const std::string good = Packages::ToHex(Packages::GenerateKeyPair().Public);
  const std::string file = served.File("keys/k.pub");
  fs::create_directories(fs::path(file).parent_path());
  WriteText(file, good + " \r\n");
  EXPECT_EQ(Packages::ReadPublicKeyFile(file).size(), 32u);
  const std::pair<std::string, std::string> bad[] = {
      {served.File("keys"), "not a regular file"},
      {"/dev/zero", "not a regular file"},
      {file + ".long", "hex digits"},
      {file + ".short", "hex digits"},
      {file + ".missing", "cannot be read"},
  };
  // Every character of the long file is a valid hex digit, so only its length can get it refused.
  // The short file drops two digits, which is one byte of the key.
  WriteText(file + ".long", good + std::string(1 << 20, '0'));
  WriteText(file + ".short", good.substr(2));
  for (const auto& [path, reason] : bad) {
    try {
      Packages::ReadPublicKeyFile(path);
      ADD_FAILURE() << path << " was read as a key";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << path << ": " << e.what();
    }
  }
}

TEST(PackageFormatTest, MalformedManifestsAreRefusedWithAClearMessage) {
  Packages::Manifest m;
  m.Package = "DefaultPackage";
  m.Version = "1.0";
  m.Sequence = 2;
  std::string hash(64, 'a');
  // The digits need not be the hash of real data here; the parser only compares the hash field
  // with the bundle's name. The asset fills its 10-byte bundle exactly, so moving its offset to 5
  // would end it at 15, outside the bundle.
  m.Bundles.push_back({"data_" + hash + ".bundle", 10, hash, false, 10});
  m.Assets.push_back({"notes", "Data/notes.txt", 0, 0, 10, {"PRELOAD"}});
  std::string body = Packages::SerializeManifestBody(m);
  std::string sig(64, '\x01');
  // Parsing takes no key and accepts this made-up signature: checking the signature is a separate
  // step from reading the format.
  auto parsed = Packages::ParseManifest(Packages::ComposeManifestFile(sig, body));
  EXPECT_EQ(parsed.Content.Assets[0].Tags, std::vector<std::string>{"PRELOAD"});
  EXPECT_EQ(parsed.Body, body);
  EXPECT_EQ(parsed.Signature, sig);

  // Changes the first match in a valid body and wraps it again under a header, so each case
  // carries a single fault. A pattern that is no longer in the body is reported by name.
  auto with = [&](const std::string& from, const std::string& to) {
    std::string b = body;
    size_t at = b.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    b.replace(at, from.size(), to);
    return Packages::ComposeManifestFile(sig, b);
  };
  struct Case {
    const char* Name;
    std::string Bytes;
    const char* Message;
  };
  // The negative size case includes the start of the following sha256 line in its pattern, which
  // ties it to the bundle's size and not the asset's.
  std::vector<Case> cases = {
      {"empty", "", "no header line"},
      {"no signature", "TSPM1\n{}", "header line"},
      {"truncated body", Packages::ComposeManifestFile(sig, body.substr(0, body.size() / 2)), "not JSON"},
      {"not an object", Packages::ComposeManifestFile(sig, "[1]"), "not an object"},
      {"a path out of the cache", with("\"data_", "\"../data_"), "not a bundle name"},
      {"a name without its hash", with("\"sha256\": \"aaaa", "\"sha256\": \"bbbb"), "does not carry its hash"},
      {"an asset outside its bundle", with("\"offset\": 0", "\"offset\": 5"), "outside its bundle"},
      {"an absolute asset path", with("\"Data/notes.txt\"", "\"/etc/passwd\""), "relative path"},
      {"a bundle index out of range", with("\"bundle\": 0", "\"bundle\": 3"), "not a listed bundle"},
      {"a negative size", with("\"size\": 10,\n   \"sha256\"", "\"size\": -1,\n   \"sha256\""), "out of range"},
      {"a version that is a path", with("\"version\": \"1.0\"", "\"version\": \"../1\""), "is not valid"},
      {"a string for a number", with("\"sequence\": 2", "\"sequence\": \"2\""), "must be an integer"},
  };
  // Only PackageFormatError is caught; an exception of another type would escape and fail the
  // test.
  for (const auto& c : cases) {
    try {
      Packages::ParseManifest(c.Bytes);
      ADD_FAILURE() << c.Name << " was accepted";
    } catch (const Packages::PackageFormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << c.Name << ": " << e.what();
    }
  }
}

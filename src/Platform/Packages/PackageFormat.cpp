/*
 * Converts between the bytes of version and manifest files and their in-memory form, without
 * touching disk or network. ParseManifest splits off the signature line, keeps the body bytes
 * untouched for a later signature check, then validates the JSON field by field and throws at the
 * first fault. Bundles are read before assets because each asset is checked against the bundle it
 * points into. SerializeManifestBody and ComposeManifestFile go the other way, and the name checks
 * decide what may become part of a file path.
 */
#include "Platform/Packages/PackageFormat.h"

#include "Platform/Packages/Signing.h"

#include <nlohmann/json.hpp>

#include <set>

namespace Packages {
namespace {

// Uppercase digits fail, so a hash has one spelling and can be compared as text. An empty string
// passes, which is why callers check the length as well.
bool IsHex(std::string_view s) {
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

[[noreturn]] void Fail(const std::string& what) { throw PackageFormatError("manifest: " + what); }

// The returned reference points into `object`, which must outlive it. `where` is the position used
// in messages, such as "bundles[3]".
const nlohmann::json& Field(const nlohmann::json& object, const char* key, const std::string& where) {
  auto it = object.find(key);
  if (it == object.end()) Fail(where + " has no \"" + key + "\"");
  return *it;
}

std::string Text(const nlohmann::json& object, const char* key, const std::string& where) {
  const auto& v = Field(object, key, where);
  if (!v.is_string()) Fail(where + "." + key + " must be a string");
  return v.get<std::string>();
}

int64_t Count(const nlohmann::json& object, const char* key, const std::string& where, int64_t max) {
  const auto& v = Field(object, key, where);
  if (!v.is_number_integer()) Fail(where + "." + key + " must be an integer");
  // An unsigned value above INT64_MAX would not survive the conversion to int64_t, so it is mapped
  // to -1 and fails the range test below. 9223372036854775808 is therefore reported as out of
  // range.
  int64_t n = v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX) ? -1 : v.get<int64_t>();
  if (n < 0 || n > max) Fail(where + "." + key + " is out of range");
  return n;
}

}  // namespace

bool IsValidVersion(std::string_view version) {
  // Refusing a leading dot rules out ".", ".." and hidden files; the character list below leaves
  // out both slashes, so the text stays a single path part.
  if (version.empty() || version.size() > kMaxVersionLength || version[0] == '.') return false;
  for (char c : version) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
              c == '+' || c == '-';
    if (!ok) return false;
  }
  return true;
}

bool IsValidBundleName(std::string_view name) {
  constexpr std::string_view suffix = ".bundle";
  // The shortest name is 73 characters: a group of 1, the '_', 64 hash digits and the 7 of
  // ".bundle". This test must come first, because the subtractions below would wrap around on a
  // shorter name.
  if (name.size() < 64 + 1 + suffix.size() + 1 || name.size() > 200 || !name.ends_with(suffix)) return false;
  std::string_view stem = name.substr(0, name.size() - suffix.size());
  // The name is cut from its end, since the group may itself contain '_'. For a 73-character name
  // the stem has 66: the hash is its last 64, the separator sits at index 1 and the group is index
  // 0.
  std::string_view hash = stem.substr(stem.size() - 64);
  std::string_view group = stem.substr(0, stem.size() - 65);
  if (stem[stem.size() - 65] != '_' || !IsHex(hash) || group.empty()) return false;
  for (char c : group)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) return false;
  return true;
}

std::string VersionFileName(const std::string& package) { return "PackageManifest_" + package + ".version"; }

std::string ManifestFileName(const std::string& package, const std::string& version) {
  return "PackageManifest_" + package + "_" + version + ".manifest";
}

std::string ParseVersionText(std::string_view text, const std::string& fileName) {
  size_t b = text.find_first_not_of(" \t\r\n");
  size_t e = text.find_last_not_of(" \t\r\n");
  if (b == std::string_view::npos) throw PackageFormatError(fileName + " Error : the version file is empty");
  // For " 1.2.0\r\n", b is 1 and e is 5, so five characters remain: "1.2.0".
  std::string_view version = text.substr(b, e - b + 1);
  // IsValidVersion would refuse this too; testing the length first gives the message its real
  // cause.
  if (version.size() > kMaxVersionLength)
    throw PackageFormatError(fileName + " Error : the version is longer than " + std::to_string(kMaxVersionLength) +
                             " characters");
  if (!IsValidVersion(version))
    throw PackageFormatError(fileName + " Error : the version may hold only letters, digits and . _ + -");
  return std::string(version);
}

SignedManifest ParseManifest(std::string_view bytes) {
  if (static_cast<int64_t>(bytes.size()) > kMaxManifestBytes) Fail("larger than 64 MiB");
  size_t eol = bytes.find('\n');
  if (eol == std::string_view::npos) Fail("truncated: no header line");
  std::string_view header = bytes.substr(0, eol);
  std::string_view magic = kManifestMagic;
  // The header has exactly 134 characters: 5 of magic, a space and 128 hex digits. A carriage
  // return before the newline makes it 135 and is refused.
  if (!header.starts_with(magic) || header.size() != magic.size() + 1 + 128 || header[magic.size()] != ' ')
    Fail("the header line is not \"TSPM1 <signature>\"");
  std::string_view sigHex = header.substr(magic.size() + 1);
  if (!IsHex(sigHex)) Fail("the signature is not hex");
  SignedManifest out;
  out.Signature = FromHex(sigHex);
  // The body is kept byte for byte because the signature covers these bytes. Serialising the
  // parsed document again could change spacing or key order and break the check.
  out.Body = std::string(bytes.substr(eol + 1));

  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(out.Body);
  } catch (const nlohmann::json::exception& e) {
    Fail(std::string("the body is not JSON (") + e.what() + ")");
  }
  if (!doc.is_object()) Fail("the body is not an object");
  Manifest& m = out.Content;
  m.Package = Text(doc, "package", "body");
  m.Version = Text(doc, "version", "body");
  // The package name becomes part of file names just as the version does, so it follows the same
  // character rules.
  if (m.Package.empty() || !IsValidVersion(m.Package)) Fail("the package name is not valid");
  // Text from the file is cut to 80 characters so that a hostile or broken value cannot flood the
  // message.
  if (!IsValidVersion(m.Version)) Fail("the version '" + m.Version.substr(0, 80) + "' is not valid");
  // Zero is accepted; only negative, oversized or non-integer values fail.
  m.Sequence = Count(doc, "sequence", "body", INT64_MAX);

  const auto& bundles = Field(doc, "bundles", "body");
  if (!bundles.is_array()) Fail("\"bundles\" must be an array");
  std::set<std::string> names;
  for (size_t i = 0; i < bundles.size(); ++i) {
    const auto& b = bundles[i];
    std::string where = "bundles[" + std::to_string(i) + "]";
    if (!b.is_object()) Fail(where + " must be an object");
    BundleInfo info;
    info.Name = Text(b, "name", where);
    if (!IsValidBundleName(info.Name)) Fail(where + ".name '" + info.Name.substr(0, 80) + "' is not a bundle name");
    // Elsewhere a bundle is looked up by its name alone, so a name may stand for one entry only.
    if (!names.insert(info.Name).second) Fail(where + ".name " + info.Name + " is listed twice");
    info.Size = Count(b, "size", where, kMaxBundleBytes);
    info.Sha256 = Text(b, "sha256", where);
    if (info.Sha256.size() != 64 || !IsHex(info.Sha256)) Fail(where + ".sha256 is not 64 hex digits");
    // This ties the name to the content hash. Code that finds the same bundle name in two versions
    // relies on it to treat the content as equal.
    if (!info.Name.ends_with("_" + info.Sha256 + ".bundle")) Fail(where + ".name does not carry its hash");
    std::string compression = Text(b, "compression", where);
    if (compression != "zstd" && compression != "none") Fail(where + ".compression must be \"zstd\" or \"none\"");
    info.Compressed = compression == "zstd";
    info.RawSize = Count(b, "rawSize", where, kMaxBundleBytes);
    // An uncompressed bundle is its own raw data, so both sizes must agree; the asset bounds below
    // are measured against RawSize.
    if (!info.Compressed && info.RawSize != info.Size) Fail(where + ".rawSize differs from an uncompressed size");
    m.Bundles.push_back(std::move(info));
  }

  const auto& assets = Field(doc, "assets", "body");
  if (!assets.is_array()) Fail("\"assets\" must be an array");
  std::set<std::string> addresses;
  for (size_t i = 0; i < assets.size(); ++i) {
    const auto& a = assets[i];
    std::string where = "assets[" + std::to_string(i) + "]";
    if (!a.is_object()) Fail(where + " must be an object");
    AssetEntry entry;
    entry.Address = Text(a, "address", where);
    entry.Path = Text(a, "path", where);
    if (entry.Address.empty()) Fail(where + ".address is empty");
    if (!addresses.insert(entry.Address).second) Fail(where + ".address " + entry.Address + " is listed twice");
    // Any ".." is refused, even inside a name such as "a..b", which is stricter than needed but
    // leaves no path arithmetic to get wrong.
    if (entry.Path.empty() || entry.Path[0] == '/' || entry.Path.find("..") != std::string::npos)
      Fail(where + ".path is not a relative path inside the package");
    entry.Bundle = static_cast<size_t>(Count(a, "bundle", where, INT32_MAX));
    // The index is checked before it is used on m.Bundles below. With no bundles listed, every
    // asset fails here.
    if (entry.Bundle >= m.Bundles.size()) Fail(where + ".bundle is not a listed bundle");
    entry.Offset = Count(a, "offset", where, kMaxBundleBytes);
    entry.Size = Count(a, "size", where, kMaxBundleBytes);
    // Each term is at most 4 GiB, so the sum cannot overflow. With a RawSize of 1000, offset 900
    // and size 100 just fit, and size 101 fails. An empty asset at offset 1000 is allowed.
    if (entry.Offset + entry.Size > m.Bundles[entry.Bundle].RawSize) Fail(where + " lies outside its bundle");
    // The key is required even for an asset without tags, which writes an empty array.
    const auto& tags = Field(a, "tags", where);
    if (!tags.is_array()) Fail(where + ".tags must be an array");
    for (const auto& t : tags) {
      if (!t.is_string()) Fail(where + ".tags must hold strings");
      entry.Tags.push_back(t.get<std::string>());
    }
    m.Assets.push_back(std::move(entry));
  }
  return out;
}

std::string SerializeManifestBody(const Manifest& m) {
  // ordered_json keeps keys in insertion order, where plain json would sort them. The order of
  // these assignments is therefore part of the output bytes, and changing it changes what gets
  // signed.
  nlohmann::ordered_json doc;
  doc["package"] = m.Package;
  doc["version"] = m.Version;
  doc["sequence"] = m.Sequence;
  auto bundles = nlohmann::ordered_json::array();
  for (const auto& b : m.Bundles)
    bundles.push_back({{"name", b.Name},
                       {"size", b.Size},
                       {"sha256", b.Sha256},
                       {"compression", b.Compressed ? "zstd" : "none"},
                       {"rawSize", b.RawSize}});
  doc["bundles"] = std::move(bundles);
  auto assets = nlohmann::ordered_json::array();
  for (const auto& a : m.Assets)
    assets.push_back({{"address", a.Address},
                      {"path", a.Path},
                      {"bundle", a.Bundle},
                      {"offset", a.Offset},
                      {"size", a.Size},
                      {"tags", a.Tags}});
  doc["assets"] = std::move(assets);
  // The one-space indent and the final newline belong to the signed body, so both must reach the
  // file unchanged.
  return doc.dump(1) + "\n";
}

std::string ComposeManifestFile(const std::string& signature, const std::string& body) {
  // ParseManifest expects 128 hex digits here, so `signature` must be 64 raw bytes; the length is
  // not checked.
  return std::string(kManifestMagic) + " " + ToHex(signature) + "\n" + body;
}

}  // namespace Packages

/*
 * Makes Ed25519 key pairs, keeps them on disk as hex text, and signs and checks messages with
 * libsodium. Keys and signatures travel between the functions as raw bytes in strings; hex appears
 * only at the edges, in key files and parsed text. Each function that calls into libsodium first
 * makes sure the library is initialised, so callers need no set-up call. Key lengths are checked
 * before the raw pointers reach libsodium, which reads fixed sizes from them.
 */
#include "Platform/Packages/Signing.h"

#include <sodium.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Packages {
namespace {

// The static runs sodium_init once, on first use; a failure is remembered, so later calls throw
// too. sodium_init returns 1 when already initialised, hence the test for >= 0.
void EnsureSodium() {
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw std::runtime_error("libsodium could not be initialised");
}

std::string ReadKeyHex(const std::string& file, size_t bytes) {
  std::error_code ec;
  // A missing file passes this test and is reported by the open below.
  if (std::filesystem::exists(file, ec) && !std::filesystem::is_regular_file(file, ec))
    throw std::runtime_error(file + ": not a regular file");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error(file + ": cannot be read");
  // A key is a line of hex: read no more than that and some trailing space, so a huge file
  // named by mistake is not read whole.
  const size_t limit = bytes * 2 + 16;
  // One byte beyond the limit tells a full-length file from an overlong one: for a 32-byte key the
  // limit is 80, so reading 81 characters means too long.
  std::string text(limit + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  if (text.size() > limit) throw std::runtime_error(file + ": not a key of " + std::to_string(bytes * 2) + " hex digits");
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  // A bad digit and a wrong length both end at the throw below, so the caller gets one error type
  // that names the file.
  try {
    std::string raw = FromHex(text);
    if (raw.size() == bytes) return raw;
  } catch (const std::invalid_argument&) {
  }
  throw std::runtime_error(file + ": not a key of " + std::to_string(bytes * 2) + " hex digits");
}

void WriteFileMode(const std::string& path, const std::string& text, mode_t mode) {
  std::string tmp = path + ".tmp";
  ::unlink(tmp.c_str());
  // The mode applies only when open creates the file, so any old temporary is unlinked first and
  // O_EXCL refuses an existing one.
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) throw std::runtime_error(tmp + ": cannot be written");
  // A short write counts as failure, and the data is synced before the rename gives it the final
  // name.
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
  // close stands first so that the descriptor is released even when the write failed.
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    throw std::runtime_error(path + ": cannot be written");
  }
}

}  // namespace

KeyPair GenerateKeyPair() {
  EnsureSodium();
  KeyPair keys;
  keys.Public.resize(crypto_sign_PUBLICKEYBYTES);
  keys.Secret.resize(crypto_sign_SECRETKEYBYTES);
  crypto_sign_keypair(reinterpret_cast<unsigned char*>(keys.Public.data()),
                      reinterpret_cast<unsigned char*>(keys.Secret.data()));
  return keys;
}

void WriteKeyFiles(const std::string& secretFile, const KeyPair& keys) {
  WriteFileMode(secretFile, ToHex(keys.Secret) + "\n", 0600);
  WriteFileMode(secretFile + ".pub", ToHex(keys.Public) + "\n", 0644);
}

std::string ReadSecretKeyFile(const std::string& file) { return ReadKeyHex(file, crypto_sign_SECRETKEYBYTES); }
std::string ReadPublicKeyFile(const std::string& file) { return ReadKeyHex(file, crypto_sign_PUBLICKEYBYTES); }

// Nothing is trimmed here, unlike in key files: 64 digits plus a line break are 65 characters and
// throw.
std::string ParsePublicKeyHex(std::string_view hex) {
  std::string raw = FromHex(hex);
  if (raw.size() != crypto_sign_PUBLICKEYBYTES) throw std::invalid_argument("a public key is 64 hex digits");
  return raw;
}

std::string Sign(std::string_view message, const std::string& secretKey) {
  EnsureSodium();
  if (secretKey.size() != crypto_sign_SECRETKEYBYTES) throw std::invalid_argument("not an Ed25519 secret key");
  std::string sig(crypto_sign_BYTES, '\0');
  crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                       reinterpret_cast<const unsigned char*>(secretKey.data()));
  return sig;
}

// A signature or key of the wrong length gives false, not an exception.
bool VerifySignature(std::string_view message, const std::string& signature, const std::string& publicKey) {
  EnsureSodium();
  if (signature.size() != crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES) return false;
  return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                     reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                                     reinterpret_cast<const unsigned char*>(publicKey.data())) == 0;
}

std::string ToHex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  // unsigned char keeps the shifted index within 0 to 15: byte 0xAF gives 'a', then 'f'.
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Accepts both letter cases; "4F" becomes 4 * 16 + 15 = 79. Empty input gives an empty string, so
// callers check the length themselves.
std::string FromHex(std::string_view hex) {
  auto value = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  if (hex.size() % 2) throw std::invalid_argument("odd number of hex digits");
  std::string out(hex.size() / 2, '\0');
  for (size_t i = 0; i < out.size(); ++i) {
    int hi = value(hex[2 * i]), lo = value(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) throw std::invalid_argument("not a hex digit");
    out[i] = static_cast<char>(hi * 16 + lo);
  }
  return out;
}

}  // namespace Packages

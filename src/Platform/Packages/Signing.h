// Ed25519 keys and signatures (libsodium) for package manifests. A secret key file holds
// the 64-byte libsodium secret key as 128 hex digits and a line break, mode 0600; the
// public key file (FILE.pub) the 32-byte key as 64 hex digits. Only the public key is
// ever built into the program.
#pragma once

#include <string>
#include <string_view>

namespace Packages {

struct KeyPair {
  std::string Public;  // 32 raw bytes
  std::string Secret;  // 64 raw bytes
};

KeyPair GenerateKeyPair();
// Writes FILE (0600, replaced atomically) and FILE.pub; throws std::runtime_error.
void WriteKeyFiles(const std::string& secretFile, const KeyPair& keys);
// Throw std::runtime_error naming the file when it is missing or malformed.
std::string ReadSecretKeyFile(const std::string& file);
std::string ReadPublicKeyFile(const std::string& file);
// 64 hex digits → 32 raw bytes; throws std::invalid_argument.
std::string ParsePublicKeyHex(std::string_view hex);

std::string Sign(std::string_view message, const std::string& secretKey);
bool VerifySignature(std::string_view message, const std::string& signature, const std::string& publicKey);

std::string ToHex(std::string_view bytes);
// Throws std::invalid_argument unless `hex` is an even number of hex digits.
std::string FromHex(std::string_view hex);

}  // namespace Packages

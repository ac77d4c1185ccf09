#include "Platform/Core/Sha256.h"

// The low-level calls on purpose: EVP starts OpenSSL's library context and providers on
// first use, about 2 MB of memory for a process that only ever hashes.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

#include <stdexcept>

namespace Core {
namespace {
std::string Hex(const std::array<uint8_t, 32>& digest) {
  static const char* digits = "0123456789abcdef";
  std::string out(64, '0');
  for (size_t i = 0; i < digest.size(); ++i) {
    out[2 * i] = digits[digest[i] >> 4];
    out[2 * i + 1] = digits[digest[i] & 15];
  }
  return out;
}
}  // namespace

std::array<uint8_t, 32> Sha256(std::string_view data) {
  Sha256Hasher h;
  h.Update(data);
  return h.Final();
}

std::string Sha256Hex(std::string_view data) { return Hex(Sha256(data)); }

struct Sha256Hasher::State {
  SHA256_CTX Context;
};

Sha256Hasher::Sha256Hasher() : _state(std::make_unique<State>()) {
  if (SHA256_Init(&_state->Context) != 1) throw std::runtime_error("SHA-256 failed");
}

Sha256Hasher::~Sha256Hasher() = default;

void Sha256Hasher::Update(std::string_view data) { SHA256_Update(&_state->Context, data.data(), data.size()); }

std::array<uint8_t, 32> Sha256Hasher::Final() {
  std::array<uint8_t, 32> out{};
  SHA256_Final(out.data(), &_state->Context);
  SHA256_Init(&_state->Context);
  return out;
}

std::string Sha256Hasher::FinalHex() { return Hex(Final()); }

}  // namespace Core

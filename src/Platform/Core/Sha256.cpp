#include "Platform/Core/Sha256.h"

#include <openssl/evp.h>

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
  std::array<uint8_t, 32> out{};
  unsigned int size = 0;
  if (EVP_Digest(data.data(), data.size(), out.data(), &size, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 failed");
  return out;
}

std::string Sha256Hex(std::string_view data) { return Hex(Sha256(data)); }

struct Sha256Hasher::State {
  EVP_MD_CTX* Context = nullptr;
};

Sha256Hasher::Sha256Hasher() : _state(std::make_unique<State>()) {
  _state->Context = EVP_MD_CTX_new();
  if (!_state->Context || EVP_DigestInit_ex(_state->Context, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 failed");
}

Sha256Hasher::~Sha256Hasher() { EVP_MD_CTX_free(_state->Context); }

void Sha256Hasher::Update(std::string_view data) { EVP_DigestUpdate(_state->Context, data.data(), data.size()); }

std::array<uint8_t, 32> Sha256Hasher::Final() {
  std::array<uint8_t, 32> out{};
  unsigned int size = 0;
  EVP_DigestFinal_ex(_state->Context, out.data(), &size);
  EVP_DigestInit_ex(_state->Context, EVP_sha256(), nullptr);
  return out;
}

std::string Sha256Hasher::FinalHex() { return Hex(Final()); }

}  // namespace Core

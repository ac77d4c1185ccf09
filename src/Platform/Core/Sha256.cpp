#include "Platform/Core/Sha256.h"

#include <sodium.h>

#include <stdexcept>

namespace Core {
namespace {
void EnsureSodium() {
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw std::runtime_error("libsodium could not be initialised");
}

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
  EnsureSodium();
  std::array<uint8_t, 32> out{};
  crypto_hash_sha256(out.data(), reinterpret_cast<const unsigned char*>(data.data()), data.size());
  return out;
}

std::string Sha256Hex(std::string_view data) { return Hex(Sha256(data)); }

struct Sha256Hasher::State {
  crypto_hash_sha256_state Sha;
};

Sha256Hasher::Sha256Hasher() : _state(std::make_unique<State>()) {
  EnsureSodium();
  crypto_hash_sha256_init(&_state->Sha);
}
Sha256Hasher::~Sha256Hasher() = default;

void Sha256Hasher::Update(std::string_view data) {
  crypto_hash_sha256_update(&_state->Sha, reinterpret_cast<const unsigned char*>(data.data()), data.size());
}

std::array<uint8_t, 32> Sha256Hasher::Final() {
  std::array<uint8_t, 32> out{};
  crypto_hash_sha256_final(&_state->Sha, out.data());
  crypto_hash_sha256_init(&_state->Sha);
  return out;
}

std::string Sha256Hasher::FinalHex() { return Hex(Final()); }

}  // namespace Core

// SHA-256, the program's one implementation (OpenSSL's, several times faster than
// libsodium's on large bundles): secrets kept as hashes only, and the checks of package
// bundles.
//
//   Core::Sha256Hasher h; h.Update(part1); h.Update(part2); std::string hex = h.FinalHex();
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Core {

std::array<uint8_t, 32> Sha256(std::string_view data);
// Lowercase hex of the digest.
std::string Sha256Hex(std::string_view data);

// For data that arrives in parts (a file read in blocks, a download).
class Sha256Hasher {
 public:
  Sha256Hasher();
  ~Sha256Hasher();
  Sha256Hasher(const Sha256Hasher&) = delete;
  Sha256Hasher& operator=(const Sha256Hasher&) = delete;
  void Update(std::string_view data);
  std::array<uint8_t, 32> Final();
  std::string FinalHex();

 private:
  struct State;
  std::unique_ptr<State> _state;
};

}  // namespace Core

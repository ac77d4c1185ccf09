// SHA-256, for keeping secrets as hashes only (the client token, access tokens).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace StoreSdk {

std::array<uint8_t, 32> Sha256(std::string_view data);
// Lowercase hex of the digest.
std::string Sha256Hex(std::string_view data);

}  // namespace StoreSdk

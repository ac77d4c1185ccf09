/*
 * Checks Core::Sha256Hex against known hex digests, for messages from empty up to a million bytes.
 */
#include "Platform/Core/Sha256.h"

#include <gtest/gtest.h>

TEST(Sha256Test, MatchesTheStandardVectors) {
  // Lengths around the padding boundary (55/56/64 bytes) are where a hash goes wrong.
  EXPECT_EQ(Core::Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Core::Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // 56 bytes plus the 0x80 marker and the 8-byte length make 65, so the padding spills into a
  // second 64-byte block.
  EXPECT_EQ(Core::Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(Core::Sha256Hex(std::string(1000000, 'a')),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
  // The message fills its block exactly, so the padding takes a block of its own.
  EXPECT_EQ(Core::Sha256Hex(std::string(64, 'x')), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c");
}

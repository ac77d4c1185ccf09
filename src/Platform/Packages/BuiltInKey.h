// The public key the program trusts for package manifests unless towerstack.json names
// another (packagePublicKey). Defined by a source the build generates from its
// development key pair (package-keys/dev.key.pub in the build folder).
#pragma once

namespace Packages {

// 64 hex digits.
const char* BuiltInPublicKeyHex();

}  // namespace Packages

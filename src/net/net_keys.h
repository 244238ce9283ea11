#pragma once
// Private-key files without a pass phrase: OpenSSH, PEM (PKCS#1, PKCS#8,
// SEC1) and PuTTY (versions 2 and 3) files, RSA, ECDSA and Ed25519 keys.
#include <libssh/libssh.h>

#include <memory>
#include <string>

#include "base/result.h"

namespace bm::net {

struct KeyFree {
  void operator()(ssh_key key) const { ssh_key_free(key); }
};
using PrivateKey = std::unique_ptr<std::remove_pointer_t<ssh_key>, KeyFree>;

// The key, or the reason it cannot be used (the system's error text for a
// file that cannot be read; a key protected by a pass phrase is refused).
Result<PrivateKey> read_private_key(const std::string& path);

// A PuTTY key file as an OpenSSH private-key file (text), or the reason.
Result<std::string> putty_key_to_openssh(const std::string& text);

}  // namespace bm::net

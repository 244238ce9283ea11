#pragma once
// Signatures of update packages in the minisign form: a public key file
// ("untrusted comment:" line, then base64 of "Ed", an 8-byte key id and the
// 32-byte Ed25519 key) and a signature file (the comment line, base64 of the
// algorithm, the key id and 64 signature bytes, a "trusted comment:" line and
// the global signature over the signature and that comment). "Ed" signs the
// data itself, "ED" its BLAKE2b-512 digest. Verified through OpenSSL.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace bm {

struct UpdateKey {
  std::array<uint8_t, 8> id{};
  std::array<uint8_t, 32> key{};
};

// The key from the text the configuration holds: the key file, the key file
// in base64 (as the updater settings carry it), or the key line alone.
Result<UpdateKey> parse_update_key(std::string_view text);

// Success when `signature` (the signature file, or the file in base64) was
// made over `data` by `key`; else the reason, for the user.
Status verify_update_signature(const UpdateKey& key, std::string_view signature,
                               std::string_view data);

}  // namespace bm

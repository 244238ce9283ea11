/*
 * Makes random tokens of 64 lowercase hex digits and compares secrets without showing through
 * timing how many leading bytes agree.
 */
#include "shell/secret.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

namespace bm {

std::string random_token() {
  unsigned char bytes[32];
  if (RAND_bytes(bytes, sizeof bytes) != 1) return {};
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  OPENSSL_cleanse(bytes, sizeof bytes);
  return out;
}

bool same_secret(const std::string& given, const std::string& secret) {
  // Without the empty test, an empty `given` would match the empty text of a failed random_token.
  if (given.size() != secret.size() || secret.empty()) return false;
  return CRYPTO_memcmp(given.data(), secret.data(), secret.size()) == 0;
}

}  // namespace bm

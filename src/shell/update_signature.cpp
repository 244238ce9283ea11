/*
 * Reads minisign keys and signatures and checks a package against them. Both inputs pass through
 * the same unwrapping, which accepts the file as text or in base64, and are then cut at fixed
 * offsets once their decoded sizes are proven. Verification goes from form to key id to two
 * Ed25519 checks, one over the package and one over the trusted comment, and success needs both.
 */
#include "shell/update_signature.h"

#include <openssl/evp.h>

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "base/base64.h"

namespace bm {
namespace {

std::string trimmed(std::string_view text) {
  size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return {};
  size_t end = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(start, end - start + 1));
}

// Drops a carriage return at a line's end, which would otherwise become part of the signed
// comment. Text that ends in a newline yields a last empty line.
std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(at, end - at));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    at = end + 1;
  }
  return lines;
}

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

// The file text: as it is when it begins with its comment line, else decoded
// from base64.
std::optional<std::string> file_text(std::string_view text) {
  // Without trimming, a leading blank or newline would hide the comment line and the text would be
  // taken for base64.
  std::string t = trimmed(text);
  if (t.rfind(kUntrusted, 0) == 0) return t;
  auto decoded = base64_decode(t);
  if (decoded && decoded->rfind(kUntrusted, 0) == 0) return decoded;
  return std::nullopt;
}

// Reads 64 bytes at `sig`, so callers must check the length first. A key that OpenSSL refuses
// gives false, the same as a wrong signature.
bool ed25519_verify(const std::array<uint8_t, 32>& key, const uint8_t* sig, std::string_view message) {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()), EVP_PKEY_free);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!pkey || !ctx) return false;
  // The digest argument is null because Ed25519 does its own hashing and takes the message in one
  // call.
  if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
  return EVP_DigestVerify(ctx.get(), sig, 64, reinterpret_cast<const unsigned char*>(message.data()),
                          message.size()) == 1;
}

std::optional<std::string> blake2b512(std::string_view data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(data.data(), data.size(), out, &size, EVP_blake2b512(), nullptr) != 1) return std::nullopt;
  return std::string(reinterpret_cast<char*>(out), size);
}

Error bad_form(const std::string& what) { return Error::msg("서명 형식이 올바르지 않습니다 (" + what + ")"); }

}  // namespace

Result<UpdateKey> parse_update_key(std::string_view text) {
  // Stands when the text is the key line alone: that decodes to "Ed" and raw bytes, not to a
  // comment line, so file_text finds no file.
  std::string line = trimmed(text);
  if (auto file = file_text(text)) {
    auto lines = lines_of(*file);
    if (lines.size() < 2) return Error::msg("업데이트 공개 키에 키 줄이 없습니다");
    line = trimmed(lines[1]);
  }
  auto raw = base64_decode(line);
  // 42 bytes are 2 for the algorithm, 8 for the id and 32 for the key; the copies below rely on
  // this size.
  if (!raw || raw->size() != 42 || raw->compare(0, 2, "Ed") != 0) {
    return Error::msg("업데이트 공개 키가 minisign Ed25519 키가 아닙니다");
  }
  UpdateKey key;
  std::memcpy(key.id.data(), raw->data() + 2, 8);
  std::memcpy(key.key.data(), raw->data() + 10, 32);
  return key;
}

Status verify_update_signature(const UpdateKey& key, std::string_view signature, std::string_view data) {
  auto file = file_text(signature);
  if (!file) return bad_form("서명 파일이 아닙니다");
  auto lines = lines_of(*file);
  if (lines.size() < 4) return bad_form("줄이 모자랍니다");
  auto sig = base64_decode(trimmed(lines[1]));
  // 74 bytes are 2 for the algorithm, 8 for the key id and 64 for the signature.
  if (!sig || sig->size() != 74) return bad_form("서명 줄");
  if (lines[2].rfind(kTrusted, 0) != 0) return bad_form("신뢰 주석 줄");
  // Taken untrimmed, since trailing blanks in the comment are covered by the global signature.
  std::string trusted = lines[2].substr(kTrusted.size());
  auto global = base64_decode(trimmed(lines[3]));
  if (!global || global->size() != 64) return bad_form("전역 서명 줄");

  std::string algorithm = sig->substr(0, 2);
  if (algorithm != "Ed" && algorithm != "ED") return bad_form("알 수 없는 알고리즘");
  // Compared before any cryptography, so a package signed with another key gets its own message
  // instead of a plain mismatch.
  if (std::memcmp(sig->data() + 2, key.id.data(), 8) != 0) {
    return Error::msg("다른 키로 서명된 패키지입니다");
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(sig->data() + 10);
  // Declared outside the branch because the view passed to the check below points into it.
  std::string digest;
  if (algorithm == "ED") {
    auto hashed = blake2b512(data);
    if (!hashed) return Error::msg("BLAKE2b 요약을 만들지 못했습니다");
    digest = std::move(*hashed);
  }
  if (!ed25519_verify(key.key, bytes, algorithm == "ED" ? std::string_view(digest) : data)) {
    return Error::msg("서명이 패키지와 맞지 않습니다");
  }
  // The global signature covers the 64 raw signature bytes, without algorithm and key id, followed
  // by the comment without its prefix. This ties the comment to this one signature.
  std::string signed_comment = sig->substr(10, 64) + trusted;
  if (!ed25519_verify(key.key, reinterpret_cast<const uint8_t*>(global->data()), signed_comment)) {
    return Error::msg("서명의 신뢰 주석이 맞지 않습니다");
  }
  return {};
}

}  // namespace bm

/*
 * Serves the page assets from a table that keeps them compressed and unpacks one on each `get`. A
 * page request goes through `resolve` to find its key, then `get` to fetch the bytes. Keys and
 * streams are views, so the memory behind them must outlive the table.
 */
#include "webui/assets.h"

#include <brotli/decode.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

namespace bm {

AssetTable::AssetTable(std::vector<AssetEntry> entries, std::vector<std::string_view> script_hashes)
    : entries_(std::move(entries)), script_hashes_(std::move(script_hashes)) {
  // The index stores positions in `entries_`; with duplicate keys the first entry wins, since
  // `emplace` leaves an existing key alone.
  for (size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].key, i);
}

bool AssetTable::contains(std::string_view key) const { return index_.count(key) != 0; }

std::optional<std::string> AssetTable::get(std::string_view key) const {
  auto it = index_.find(key);
  if (it == index_.end()) return std::nullopt;
  std::string_view in = entries_[it->second].compressed;
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (state == nullptr) return std::nullopt;
  std::string out;
  size_t avail_in = in.size();
  auto next_in = reinterpret_cast<const uint8_t*>(in.data());
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  char buffer[64 * 1024];
  // All input is supplied at once, so a decoder asking for more means a truncated stream: the loop
  // ends and the result is nothing.
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    size_t avail_out = sizeof buffer;
    auto next_out = reinterpret_cast<uint8_t*>(buffer);
    result = BrotliDecoderDecompressStream(state, &avail_in, &next_in, &avail_out, &next_out,
                                           nullptr);
    out.append(buffer, sizeof buffer - avail_out);
  }
  BrotliDecoderDestroyInstance(state);
  if (result != BROTLI_DECODER_RESULT_SUCCESS) return std::nullopt;
  return out;
}

std::string AssetTable::resolve(std::string_view url_path) const {
  // "/docs?x=1" becomes "docs", then "/docs", "/docs.html" and "/docs/index.html" are tried in
  // turn.
  url_path = url_path.substr(0, url_path.find_first_of("?#"));
  if (!url_path.empty() && url_path.front() == '/') url_path.remove_prefix(1);
  std::string path = url_path.empty() ? std::string("index.html") : std::string(url_path);
  for (const char* suffix : {"", ".html", "/index.html"}) {
    std::string key = "/" + path + suffix;
    if (contains(key)) return key;
  }
  return "/index.html";
}

std::string script_hash(std::string_view bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  // The 32 digest bytes need 4 * 11 = 44 characters, plus one for the terminating NUL that
  // `EVP_EncodeBlock` writes but leaves out of `n`.
  unsigned char b64[4 * ((SHA256_DIGEST_LENGTH + 2) / 3) + 1];
  int n = EVP_EncodeBlock(b64, digest, SHA256_DIGEST_LENGTH);
  return "'sha256-" + std::string(reinterpret_cast<char*>(b64), n) + "'";
}

bool is_script_asset(std::string_view key) {
  auto ends = [&](std::string_view s) {
    return key.size() >= s.size() && key.substr(key.size() - s.size()) == s;
  };
  return ends(".js") || ends(".mjs");
}

}  // namespace bm

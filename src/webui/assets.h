#pragma once
// The compiled-in page assets: Brotli-compressed files keyed by "/path",
// plus the 'sha256-…' hashes of every script.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace bm {

struct AssetEntry {
  std::string_view key;         // "/index.html", "/assets/…"
  std::string_view compressed;  // Brotli stream
};

class AssetTable {
 public:
  AssetTable(std::vector<AssetEntry> entries, std::vector<std::string_view> script_hashes);

  bool contains(std::string_view key) const;
  // The uncompressed bytes of `key`, or nothing (also when the stored
  // stream is damaged).
  std::optional<std::string> get(std::string_view key) const;
  // The key a page request resolves to: one leading "/" removed, empty is
  // "index.html", then the path, path + ".html", path + "/index.html", and
  // the main page as the last resort. The query string takes no part.
  std::string resolve(std::string_view url_path) const;

  const std::vector<AssetEntry>& entries() const { return entries_; }
  const std::vector<std::string_view>& script_hashes() const { return script_hashes_; }

 private:
  std::vector<AssetEntry> entries_;
  std::vector<std::string_view> script_hashes_;
  std::unordered_map<std::string_view, size_t> index_;
};

// The table generated from the page build.
const AssetTable& embedded_assets();

// "'sha256-<base64 of the SHA-256 of bytes>'".
std::string script_hash(std::string_view bytes);
bool is_script_asset(std::string_view key);

}  // namespace bm

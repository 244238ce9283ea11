/*
 * Checks a table of web files stored brotli-compressed: a request path is resolved to a stored
 * key, and the key is then used to fetch the uncompressed bytes. The first tests run on small
 * tables built here, so every key and its content are known. The later ones read the table
 * embedded in the program and check its script hashes and pages, so their outcome depends on the
 * files built into it.
 */
#include "webui/assets.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace bm {
namespace {

std::string brotli(const std::string& in) {
  // The size goes in as the room available and comes back as the length written, which is why the
  // string is cut to it afterwards. Otherwise zero bytes would trail the stream.
  size_t size = BrotliEncoderMaxCompressedSize(in.size()) + 16;
  std::string out(size, '\0');
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, in.size(),
                        reinterpret_cast<const uint8_t*>(in.data()), &size,
                        reinterpret_cast<uint8_t*>(out.data()));
  out.resize(size);
  return out;
}

// A small table with the shapes the fallbacks look for.
class SmallTable : public ::testing::Test {
 protected:
  SmallTable() {
    for (const char* key : {"/index.html", "/viewerwin.html", "/about.html", "/docs/index.html",
                            "/assets/app.js"}) {
      stored_.push_back(brotli(std::string("content of ") + key));
      keys_.push_back(key);
    }
    std::vector<AssetEntry> entries;
    // Entries are made only once both vectors have stopped growing. A later push_back could move
    // the strings and leave anything that refers to them dangling.
    for (size_t i = 0; i < keys_.size(); ++i) entries.push_back({keys_[i], stored_[i]});
    table_ = std::make_unique<AssetTable>(std::move(entries), std::vector<std::string_view>{});
  }
  std::vector<std::string> keys_;
  std::vector<std::string> stored_;
  // Declared last, so the table is destroyed before the strings it was built from.
  std::unique_ptr<AssetTable> table_;
};

TEST_F(SmallTable, RequestsResolveWithTheirFallbacks) {
  const std::pair<const char*, const char*> cases[] = {
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/settings", "/index.html"},
      {"/viewerwin.html?path=x", "/viewerwin.html"},
      {"/viewerwin.html#top", "/viewerwin.html"},
      {"/about", "/about.html"},
      {"/docs", "/docs/index.html"},
      {"/assets/app.js", "/assets/app.js"},
      {"/assets/missing.js", "/index.html"},
      {"//index.html", "/index.html"},
  };
  // Queries and fragments are cut off first. "/about" finds its page by adding ".html" and "/docs"
  // by adding "/index.html"; unknown paths, even a missing script, end at "/index.html".
  for (const auto& [request, key] : cases) EXPECT_EQ(table_->resolve(request), key) << request;
}

TEST_F(SmallTable, AnswersTheUncompressedBytes) {
  EXPECT_EQ(table_->get("/docs/index.html"), "content of /docs/index.html");
  // Fetching takes an exact key and gives nothing for an unknown one; only resolve() applies the
  // fallbacks.
  EXPECT_FALSE(table_->get("/nothing"));
}

TEST(AssetTable, DamagedStreamAnswersNothing) {
  std::string junk = "\xff\xfe not brotli";
  AssetTable table({{"/index.html", junk}}, {});
  // The key exists, but its bytes do not decompress, and the caller gets the same empty answer as
  // for an unknown key.
  EXPECT_FALSE(table.get("/index.html"));
}

TEST(EmbeddedAssets, EveryScriptHashIsInTheHashTable) {
  const AssetTable& table = embedded_assets();
  std::set<std::string_view> hashes(table.script_hashes().begin(), table.script_hashes().end());
  size_t scripts = 0;
  for (const auto& e : table.entries()) {
    if (!is_script_asset(e.key)) continue;
    ++scripts;
    auto bytes = table.get(e.key);
    ASSERT_TRUE(bytes) << e.key;
    std::string hash = script_hash(*bytes);
    // An opening quote, the 7 characters of "sha256-", 44 of base64 for 32 bytes and a closing
    // quote make 53.
    EXPECT_EQ(hash.size(), 53u);
    EXPECT_TRUE(hashes.count(hash)) << e.key;
  }
  // Without this, a table holding no scripts would pass with nothing checked.
  EXPECT_GT(scripts, 0u);
  // The loop finds scripts without a listed hash; the equal counts catch hashes left over without
  // a script.
  EXPECT_EQ(table.script_hashes().size(), scripts);
}

TEST(EmbeddedAssets, ThePagesCarryTheirTitlesInKorean) {
  const std::pair<const char*, const char*> pages[] = {
      {"/index.html", "<title>brindlemoss</title>"},
      {"/viewerwin.html", "<title>brindlemoss viewer</title>"},
      {"/lister.html", "<title>brindlemoss viewer</title>"},
  };
  for (const auto& [key, title] : pages) {
    auto html = embedded_assets().get(key);
    ASSERT_TRUE(html) << key;
    // The title is compared with its tags, so the same words elsewhere in the page do not count.
    EXPECT_NE(html->find(title), std::string::npos) << key;
    EXPECT_NE(html->find("<html lang=\"ko\">"), std::string::npos) << key;
    EXPECT_NE(html->find("charset=\"UTF-8\""), std::string::npos) << key;
  }
}

TEST(ScriptHash, MatchesTheKnownDigestOfEmptyInput) {
  // Pins the exact text form, with single quotes, prefix and base64 padding, which
  // Content-Security-Policy expects of a script hash.
  EXPECT_EQ(script_hash(""), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
}

}  // namespace
}  // namespace bm

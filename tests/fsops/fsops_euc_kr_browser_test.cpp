// Our EUC-KR decoder against a browser's (the Encoding Standard's reference
// behaviour): every lead byte with every trail byte, ASCII trails included,
// and the lone bytes. Debian's Node decodes EUC-KR through the system ICU's
// own converter, which differs from the standard; Chromium carries the
// standard's tables.
#include <gtest/gtest.h>
#include <stdio.h>

#include <fstream>
#include <sstream>

#include "base/text_encoding.h"
#include "fsops_write_fixture.h"

namespace bm::fsops {
namespace {

// The same inputs in the page and here: pairs, then every single high byte.
constexpr const char* kPage = R"(<!doctype html><body><script>
const inputs = [];
for (let l = 0x81; l <= 0xFE; l++) for (let t = 0; t <= 0xFF; t++) inputs.push([l, t]);
for (let b = 0x80; b <= 0xFF; b++) inputs.push([b]);
const d = new TextDecoder('euc-kr');
document.body.textContent = inputs.map(i =>
  [...d.decode(Uint8Array.from(i))].map(c => c.codePointAt(0).toString(16)).join(',')).join(';');
</script></body>)";

std::vector<std::string> our_inputs() {
  std::vector<std::string> inputs;
  for (int l = 0x81; l <= 0xFE; ++l) {
    for (int t = 0; t <= 0xFF; ++t) inputs.push_back({static_cast<char>(l), static_cast<char>(t)});
  }
  for (int b = 0x80; b <= 0xFF; ++b) inputs.push_back(std::string(1, static_cast<char>(b)));
  return inputs;
}

std::string code_points_hex(const std::string& utf8) {
  std::string out;
  for (char32_t c : code_points(utf8)) {
    std::ostringstream hex;
    hex << std::hex << static_cast<uint32_t>(c);
    out += (out.empty() ? "" : ",") + hex.str();
  }
  return out;
}

std::string browser_answer(const bm::test::TempTree& tree) {
  std::string page = tree.write("euc-kr.html", kPage);
  std::string command = "/usr/bin/chromium --headless --no-sandbox --disable-gpu --user-data-dir=" +
                        tree.mkdir("profile") + " --dump-dom file://" + page + " 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string out;
  char buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  ::pclose(pipe);
  size_t start = out.find("<body>");
  size_t end = out.find("</body>");
  if (start == std::string::npos || end == std::string::npos) return out;
  std::string body = out.substr(start + 6, end - start - 6);
  size_t script_end = body.find("</script>");
  return script_end == std::string::npos ? body : body.substr(script_end + 9);
}

TEST(EucKrDecoder, MatchesTheBrowserOnEveryPair) {
  bm::test::TempTree tree;
  std::string answer = browser_answer(tree);
  std::vector<std::string> expected;
  std::stringstream lines(answer);
  for (std::string item; std::getline(lines, item, ';');) expected.push_back(item);
  auto inputs = our_inputs();
  ASSERT_EQ(expected.size(), inputs.size()) << answer.substr(0, 300);
  size_t mismatches = 0;
  for (size_t i = 0; i < inputs.size(); ++i) {
    std::string ours = code_points_hex(decode_text(TextEncoding::EucKr, inputs[i]).text);
    if (ours != expected[i] && ++mismatches <= 10) {
      ADD_FAILURE() << "bytes " << std::hex << (static_cast<int>(inputs[i][0]) & 0xFF) << " "
                    << (inputs[i].size() > 1 ? (static_cast<int>(inputs[i][1]) & 0xFF) : -1)
                    << ": ours " << ours << ", browser " << expected[i];
    }
  }
  EXPECT_EQ(mismatches, 0u);
}

}  // namespace
}  // namespace bm::fsops

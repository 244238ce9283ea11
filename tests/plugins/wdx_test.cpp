// Content plug-ins: fields and the display texts of every value kind.
#include <cstring>

#include "plugin_fixture.h"
#include "plugins/wdx.h"

namespace bm::test {
namespace {

const std::string kWide = test_plugin("testcontent.wdx64");
const std::string kAnsi = test_plugin("ansicontent.wdx64");

// Copies the value's memory as it lies, in the machine's byte order, so T must be trivially
// copyable.
template <class T>
std::string bytes_of(const T& value) {
  std::string out(sizeof value, '\0');
  std::memcpy(out.data(), &value, sizeof value);
  return out;
}

std::string format(int code, const std::string& bytes) {
  // The zeros end shorter texts, and the copy is capped at the buffer, as long as the maxlen given
  // to plug-ins below. A value of exactly 1024 bytes leaves no terminator, which the case of 512
  // wide letters relies on.
  unsigned char buffer[1024] = {};
  std::memcpy(buffer, bytes.data(), std::min(bytes.size(), sizeof buffer));
  return plugins::wdx_format_value(code, buffer);
}

TEST(WdxValues, EveryKindFormatted) {
  struct Case {
    int code;
    std::string bytes;
    std::string text;
  };
  // Three 16-bit numbers; kind 5 uses the same layout for a time, so (7, 5, 0) reads 07:05:00.
  auto date = [](uint16_t y, uint16_t m, uint16_t d) { return bytes_of(y) + bytes_of(m) + bytes_of(d); };
  // Floating values keep at most four decimals without trailing zeros: 1234.56789 gives 1234.5679
  // and 0.00004 gives 0. Dates are not checked, so month 13 is printed, but year 0 is empty. Kind
  // 10 counts 100-nanosecond steps from 1601 and is unsigned: the largest value lands in year
  // 60056. Bytes that are not UTF-8 become U+FFFD, and unknown kinds give an empty text.
  const std::vector<Case> cases = {
      {1, bytes_of(int32_t{-42}), "-42"},
      {2, bytes_of(int64_t{-5000000000}), "-5000000000"},
      {3, bytes_of(2.5), "2.5"},
      {3, bytes_of(3.0), "3"},
      {3, bytes_of(0.00004), "0"},
      {3, bytes_of(1234.56789), "1234.5679"},
      {3, bytes_of(1e20), "100000000000000000000"},
      {4, date(0, 5, 6), ""},
      {4, date(2024, 3, 9), "2024-03-09"},
      {4, date(2024, 13, 40), "2024-13-40"},
      {5, date(7, 5, 0), "07:05:00"},
      {6, bytes_of(int32_t{0}), ""},
      {6, bytes_of(int32_t{2}), "\xE2\x9C\x93"},
      {8, "  Title \n", "Title"},
      {7, "caf\xE9", "caf\xEF\xBF\xBD"},
      {9, "text", ""},
      {10, bytes_of(uint64_t{116444736000000000ULL}), "1970-01-01 00:00:00"},
      {10, bytes_of(uint64_t{0}), ""},
      {10, bytes_of(uint64_t{0xFFFFFFFFFFFFFFFFULL}), "60056-05-28 05:36:10"},
      {11, units(u" wide\u00E9 "), "wide\xC3\xA9"},
      {11, units(std::u16string(512, u'W')), std::string(512, 'W')},
      {0, "x", ""},
      {-1, "x", ""},
      {12, "x", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(format(c.code, c.bytes), c.text) << c.code << " " << c.text;
}

TEST(WdxFields, ListedInIndexOrderWithoutFullText) {
  PluginHost host;
  // Type 9 is left out but the others keep their own index, so Title stays 2. Type 0 ends the
  // list, so field 4 does not appear.
  host.script({"field 0 1 Width px", "field 1 9 Body -", "field 2 8 _Title_ -", "field 3 0 End -",
               "field 4 8 After -"});
  EXPECT_EQ(host.text("wdx_fields", {{"pluginPath", kWide}}),
            R"(ok: [{"index":0,"name":"Width","ftype":1,"units":"px"},{"index":2,"name":"Title","ftype":8,"units":""}])");
  EXPECT_EQ(host.text("wdx_fields", {{"pluginPath", test_plugin("nofields.wdx64")}}), "ok: []");
  // A library that does not load is an empty list here, whereas wdx_values reports it as an error.
  EXPECT_EQ(host.text("wdx_fields", {{"pluginPath", (host.dir() / "none.wdx64").string()}}), "ok: []");
}

TEST(WdxValues, OneTextPerFileThroughTheWideFormWhenThere) {
  PluginHost host;
  host.script({"value a.jpg 1 " + hex(bytes_of(int32_t{640})), "value b.jpg 8 " + hex("title")});
  auto values = [&](const std::string& plugin, bm::Json files) {
    return host.text("wdx_values", {{"pluginPath", plugin}, {"fieldIndex", 0}, {"unitIndex", 2}, {"files", files}});
  };
  // Answers line up with the files: one without a value gives "", and a file named twice is asked
  // for twice.
  EXPECT_EQ(values(kWide, {"/p/a.jpg", "/p/b.jpg", "/p/none", "/p/a.jpg"}), R"(ok: ["640","title","","640"])");
  EXPECT_EQ(host.recorded("ContentGetValueW /p/a.jpg field=0 unit=2 maxlen=1024").size(), 2u);
  // The blank at the end matters: without it the prefix would match the ContentGetValueW lines
  // too.
  EXPECT_EQ(host.recorded("ContentGetValue ").size(), 0u);
  EXPECT_EQ(values(kAnsi, {"/p/b.jpg"}), R"(ok: ["title"])");
  EXPECT_EQ(host.recorded("ContentGetValue /p/b.jpg").size(), 1u);
  EXPECT_EQ(values(kWide, bm::Json::array()), "ok: []");
  EXPECT_EQ(values(test_plugin("novalue.wdx64"), {"/p/a.jpg"}),
            "이 플러그인은 값 조회를 지원하지 않습니다 (ContentGetValue 없음)");
  EXPECT_EQ(values((host.dir() / "none.wdx64").string(), {"/p/a.jpg"}).rfind("플러그인 로드 실패", 0), 0u);
}

}  // namespace
}  // namespace bm::test

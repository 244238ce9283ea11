/*
 * Lists the fields a content plug-in offers and reads one field's value for a series of files as
 * display text. Both entry points load the library, look up its exports and then hold one shared
 * lock across their run of plug-in calls. A value goes from the plug-in into a zeroed buffer and
 * on to wdx_format_value, where the returned type code decides how the bytes are read. The index
 * stored by wdx_list_fields is the one wdx_values hands back to the plug-in.
 */
#include "plugins/wdx.h"

#include <cmath>
#include <cstring>
#include <mutex>

#include "base/utf8.h"
#include "plugins/plugin_abi.h"
#include "plugins/plugin_loader.h"
#include "plugins/plugin_strings.h"

namespace bm::plugins {
namespace {

// Ends the field listing even if a plug-in never answers ft_nomorefields.
constexpr int kMaxFields = 1024;
constexpr int kNameBuffer = 256;

std::mutex& wdx_lock() {
  static std::mutex lock;
  return lock;
}

template <class T>
T read_as(const unsigned char* buffer) {
  // Copying avoids reading a T through a byte pointer that may be neither aligned nor of a
  // compatible type.
  T value;
  std::memcpy(&value, buffer, sizeof value);
  return value;
}

std::string trimmed(const std::string& text) { return std::string(trim_space(text)); }

std::string printf_text(const char* format, auto... values) {
  char out[64];
  std::snprintf(out, sizeof out, format, values...);
  return out;
}

// Four decimals, then trailing zeros and a trailing point dropped; written
// out in full, never in exponent form.
std::string format_floating(double value) {
  // Infinity and NaN have no decimals to strip, so they skip the trimming below.
  if (!std::isfinite(value)) return printf_text("%f", value);
  // The first snprintf only measures: 1e300 needs over 300 characters, more than printf_text's
  // 64-byte buffer holds.
  std::string text(static_cast<size_t>(std::snprintf(nullptr, 0, "%.4f", value)), '\0');
  std::snprintf(text.data(), text.size() + 1, "%.4f", value);
  while (!text.empty() && text.back() == '0') text.pop_back();
  // The point stops the zero stripping, so 100.0000 becomes 100 and 2.5000 becomes 2.5.
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

// A Windows file time as the UTC calendar date and time.
std::string format_filetime(uint64_t filetime) {
  if (filetime == 0) return {};
  // Whole seconds from 100-ns ticks, moved from the 1601 epoch to 1970.
  int64_t seconds = static_cast<int64_t>(filetime / 10000000ULL) - 11644473600LL;
  // Rounds down before 1970 too, keeping rest within 0 to 86399: second -1 gives day -1 and rest
  // 86399.
  int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
  int64_t rest = seconds - days * 86400;
  // Civil date from days since 1970 (proleptic Gregorian).
  int64_t z = days + 719468;
  // Years start on 1 March here, which puts the leap day last. Day 0 gives z 719468, era 4, doe
  // 135080, yoe 369, doy 306 and mp 10, hence 1 January.
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  int64_t day = doy - (153 * mp + 2) / 5 + 1;
  int64_t month = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the March-based year before, so they add one: 369 + 1600 + 1 =
  // 1970.
  int64_t year = yoe + era * 400 + (month <= 2);
  return printf_text("%04lld-%02lld-%02lld %02lld:%02lld:%02lld", static_cast<long long>(year),
                     static_cast<long long>(month), static_cast<long long>(day), static_cast<long long>(rest / 3600),
                     static_cast<long long>(rest / 60 % 60), static_cast<long long>(rest % 60));
}

}  // namespace

// A code without a case, such as a plug-in's error code, yields empty text rather than a failure.
std::string wdx_format_value(int32_t code, const unsigned char* buffer) {
  switch (code) {
    case ft_numeric_32:
      return std::to_string(read_as<int32_t>(buffer));
    case ft_numeric_64:
      return std::to_string(read_as<int64_t>(buffer));
    case ft_numeric_floating:
      return format_floating(read_as<double>(buffer));
    case ft_date: {
      auto date = read_as<tdateformat>(buffer);
      if (date.wYear == 0) return {};
      return printf_text("%04u-%02u-%02u", date.wYear, date.wMonth, date.wDay);
    }
    case ft_time: {
      auto time = read_as<ttimeformat>(buffer);
      return printf_text("%02u:%02u:%02u", time.wHour, time.wMinute, time.wSecond);
    }
    case ft_boolean:
      return read_as<int32_t>(buffer) != 0 ? "\xE2\x9C\x93" : "";
    case ft_multiplechoice:
    case ft_string:
      return trimmed(from_ansi(reinterpret_cast<const char*>(buffer), BM_WDX_VALUE_SIZE));
    case ft_datetime:
      return format_filetime(read_as<uint64_t>(buffer));
    case ft_stringw: {
      WCHAR units[BM_WDX_VALUE_SIZE / 2];
      std::memcpy(units, buffer, sizeof units);
      return trimmed(from_wide(units, BM_WDX_VALUE_SIZE / 2));
    }
    default:
      return {};
  }
}

std::vector<WdxField> wdx_list_fields(const std::string& plugin_path) {
  auto library = load_plugin_library(plugin_path);
  if (!library) return {};
  auto supported = plugin_export<ContentGetSupportedFieldFn>(library.value(), "ContentGetSupportedField");
  if (supported == nullptr) return {};
  std::lock_guard lock(wdx_lock());
  std::vector<WdxField> fields;
  char name[kNameBuffer];
  char units[kNameBuffer];
  for (int index = 0; index < kMaxFields; ++index) {
    // Cleared on each round, so a plug-in that leaves the units untouched does not inherit the
    // previous field's text.
    std::memset(name, 0, sizeof name);
    std::memset(units, 0, sizeof units);
    int code = supported(index, name, units, kNameBuffer - 1);
    if (code == ft_nomorefields) break;
    if (code == ft_fulltext) continue;
    // Keeps the plug-in's own index, not the list position: with field 1 skipped as full text, the
    // list holds 0, 2, 3.
    fields.push_back({index, trimmed(from_ansi(name, sizeof name)), code, trimmed(from_ansi(units, sizeof units))});
  }
  return fields;
}

Result<std::vector<std::string>> wdx_values(const std::string& plugin_path, int32_t field_index, int32_t unit_index,
                                            const std::vector<std::string>& files) {
  auto library = load_plugin_library(plugin_path);
  if (!library) return library.error();
  auto get_w = plugin_export<ContentGetValueWFn>(library.value(), "ContentGetValueW");
  auto get = plugin_export<ContentGetValueFn>(library.value(), "ContentGetValue");
  if (get_w == nullptr && get == nullptr) {
    return Error::msg("이 플러그인은 값 조회를 지원하지 않습니다 (ContentGetValue 없음)");
  }
  std::lock_guard lock(wdx_lock());
  std::vector<std::string> texts;
  for (const auto& file : files) {
    // Fresh zeros keep one file's bytes out of the next file's text; the alignment suits plug-ins
    // that store a double or 64-bit integer directly.
    alignas(8) unsigned char value[BM_WDX_VALUE_SIZE] = {};
    int code = get_w != nullptr
                   ? get_w(wide_z(file).data(), field_index, unit_index, value, BM_WDX_VALUE_SIZE, 0)
                   : get(ansi_z(file).data(), field_index, unit_index, value, BM_WDX_VALUE_SIZE, 0);
    // Pushed whatever the code was, so texts stay in step with files.
    texts.push_back(wdx_format_value(code, value));
  }
  return texts;
}

}  // namespace bm::plugins

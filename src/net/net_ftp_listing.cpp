#include "net/net_ftp_listing.h"

#include <array>
#include <cctype>
#include <cstdint>

#include "base/civil_time.h"
#include "base/utf8.h"

namespace bm::net {

namespace {

constexpr int64_t kHalfYearSeconds = 15'552'000;

bool is_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::optional<uint64_t> to_u64(std::string_view s) {
  if (!is_digits(s)) return std::nullopt;
  uint64_t v = 0;
  for (char c : s) {
    uint64_t digit = static_cast<uint64_t>(c - '0');
    if (v > (UINT64_MAX - digit) / 10) return std::nullopt;
    v = v * 10 + digit;
  }
  return v;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Splits off the next field separated by runs of white space.
std::string_view next_field(std::string_view& rest) {
  size_t i = 0;
  while (i < rest.size() && is_blank(rest[i])) ++i;
  size_t j = i;
  while (j < rest.size() && !is_blank(rest[j])) ++j;
  std::string_view field = rest.substr(i, j - i);
  rest.remove_prefix(j);
  return field;
}

std::string_view skip_blanks(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  return s;
}

bool is_leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int y, int m) {
  static constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && is_leap(y) ? 29 : days[static_cast<size_t>(m - 1)];
}

// Seconds since 1970 of a UTC date and time; none for an impossible date.
std::optional<int64_t> utc_seconds(int y, int mo, int d, int h, int mi, int s) {
  if (mo < 1 || mo > 12 || d < 1 || d > days_in_month(y, mo) || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 ||
      s > 60) {
    return std::nullopt;
  }
  return days_from_civil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
}

int64_t millis(int64_t seconds) { return seconds < 0 ? 0 : seconds * 1000; }

int month_number(std::string_view name) {
  static constexpr std::array<std::string_view, 12> names{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (size_t i = 0; i < names.size(); ++i) {
    if (name == names[i]) return static_cast<int>(i) + 1;
  }
  return 0;
}

int utc_year(std::time_t now) {
  std::tm tm{};
  gmtime_r(&now, &tm);
  return tm.tm_year + 1900;
}

std::optional<RemoteEntry> parse_posix(std::string_view line, std::time_t now) {
  std::string_view rest = line;
  std::string_view perms = next_field(rest);
  if (perms.size() != 10) return std::nullopt;
  char type = perms[0];
  if (type != '-' && type != 'd' && type != 'l') return std::nullopt;
  for (char c : perms.substr(1)) {
    if (std::string_view("-rwxsStT").find(c) == std::string_view::npos) return std::nullopt;
  }
  if (!is_digits(next_field(rest))) return std::nullopt;  // links
  if (next_field(rest).empty() || next_field(rest).empty()) return std::nullopt;  // owner, group
  auto size = to_u64(next_field(rest));
  if (!size) return std::nullopt;
  int month = month_number(next_field(rest));
  std::string_view day_text = next_field(rest);
  std::string_view when = next_field(rest);
  if (month == 0 || day_text.empty() || day_text.size() > 2 || !is_digits(day_text)) return std::nullopt;
  int day = std::stoi(std::string(day_text));
  std::optional<int64_t> seconds;
  if (auto colon = when.find(':'); colon != std::string_view::npos) {
    std::string_view h = when.substr(0, colon), m = when.substr(colon + 1);
    if (h.empty() || h.size() > 2 || m.empty() || m.size() > 2 || !is_digits(h) || !is_digits(m)) {
      return std::nullopt;
    }
    int hour = std::stoi(std::string(h)), minute = std::stoi(std::string(m));
    int year = utc_year(now);
    seconds = utc_seconds(year, month, day, hour, minute, 0);
    if (seconds && *seconds - static_cast<int64_t>(now) > kHalfYearSeconds) {
      seconds = utc_seconds(year - 1, month, day, hour, minute, 0);
    } else if (!seconds) {
      // 29 February of a year before a leap year's date.
      seconds = utc_seconds(year - 1, month, day, hour, minute, 0);
    }
  } else {
    if (when.size() != 4 || !is_digits(when)) return std::nullopt;
    seconds = utc_seconds(std::stoi(std::string(when)), month, day, 0, 0, 0);
  }
  if (!seconds) return std::nullopt;
  // The name is the rest after one separating blank run.
  std::string_view name = skip_blanks(rest);
  if (name.empty()) return std::nullopt;
  if (type == 'l') {
    if (auto arrow = name.find(" -> "); arrow != std::string_view::npos) name = name.substr(0, arrow);
  }
  RemoteEntry e;
  e.name = std::string(name);
  e.is_dir = type == 'd';
  e.size = *size;
  e.modified = millis(*seconds);
  return e;
}

// MM-DD-YY  HH:MM(AM|PM)  <DIR>|size  name
std::optional<RemoteEntry> parse_dos(std::string_view line) {
  if (line.size() < 8) return std::nullopt;
  std::string_view date = line.substr(0, 8);
  if (date[2] != '-' || date[5] != '-') return std::nullopt;
  std::string_view mo = date.substr(0, 2), d = date.substr(3, 2), y = date.substr(6, 2);
  if (!is_digits(mo) || !is_digits(d) || !is_digits(y)) return std::nullopt;
  std::string_view rest = skip_blanks(line.substr(8));
  if (rest.size() < 5 || rest[2] != ':') return std::nullopt;
  std::string_view hh = rest.substr(0, 2), mm = rest.substr(3, 2);
  if (!is_digits(hh) || !is_digits(mm)) return std::nullopt;
  rest = skip_blanks(rest.substr(5));
  if (rest.size() < 2) return std::nullopt;
  std::string_view half = rest.substr(0, 2);
  if (half != "AM" && half != "PM") return std::nullopt;
  rest = rest.substr(2);
  int hour = std::stoi(std::string(hh));
  if (hour < 1 || hour > 12) return std::nullopt;
  hour = hour % 12 + (half == "PM" ? 12 : 0);
  int year = std::stoi(std::string(y));
  year += year < 70 ? 2000 : 1900;
  auto seconds = utc_seconds(year, std::stoi(std::string(mo)), std::stoi(std::string(d)), hour,
                             std::stoi(std::string(mm)), 0);
  if (!seconds) return std::nullopt;

  RemoteEntry e;
  e.modified = millis(*seconds);
  std::string_view field = next_field(rest);
  if (field == "<DIR>") {
    e.is_dir = true;
  } else {
    std::string digits;
    for (char c : field) {
      if (c != ',') digits.push_back(c);
    }
    if (!digits.empty()) {
      auto size = to_u64(digits);
      if (!size) return std::nullopt;
      e.size = *size;
    }
  }
  std::string_view name = skip_blanks(rest);
  if (name.empty()) return std::nullopt;
  e.name = std::string(name);
  return e;
}

// fact=value;fact=value; name
std::optional<RemoteEntry> parse_mlsd(std::string_view line) {
  auto space = line.find(' ');
  if (space == std::string_view::npos || space == 0) return std::nullopt;
  std::string_view facts = line.substr(0, space);
  std::string_view name = line.substr(space + 1);
  if (name.empty() || facts.find('=') == std::string_view::npos) return std::nullopt;
  RemoteEntry e;
  bool typed = false;
  while (!facts.empty()) {
    auto semi = facts.find(';');
    std::string_view fact = facts.substr(0, semi);
    facts = semi == std::string_view::npos ? std::string_view() : facts.substr(semi + 1);
    auto eq = fact.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    std::string key(fact.substr(0, eq));
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string_view value = fact.substr(eq + 1);
    if (key == "type") {
      std::string v(value);
      for (char& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (v == "dir" || v == "cdir" || v == "pdir") {
        e.is_dir = true;
      } else if (v != "file" && v != "link") {
        return std::nullopt;
      }
      typed = true;
    } else if (key == "size") {
      if (!value.empty() && value.front() == '+') value.remove_prefix(1);
      auto size = to_u64(value);
      if (!size) return std::nullopt;
      e.size = *size;
    } else if (key == "modify") {
      std::string_view v = value.substr(0, value.find('.'));
      if (v.size() != 14 || !is_digits(v)) return std::nullopt;
      auto num = [&](size_t at, size_t len) { return std::stoi(std::string(v.substr(at, len))); };
      auto seconds = utc_seconds(num(0, 4), num(4, 2), num(6, 2), num(8, 2), num(10, 2), num(12, 2));
      if (!seconds) return std::nullopt;
      e.modified = millis(*seconds);
    }
  }
  if (!typed) return std::nullopt;
  e.name = std::string(name);
  return e;
}

}  // namespace

std::optional<RemoteEntry> parse_ftp_line(std::string_view line, std::time_t now) {
  if (auto e = parse_posix(line, now)) return e;
  if (auto e = parse_dos(line)) return e;
  return parse_mlsd(line);
}

std::vector<RemoteEntry> parse_ftp_listing(std::string_view data, std::time_t now) {
  std::vector<RemoteEntry> entries;
  while (!data.empty()) {
    auto nl = data.find('\n');
    std::string_view raw = data.substr(0, nl);
    data = nl == std::string_view::npos ? std::string_view() : data.substr(nl + 1);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    if (raw.empty()) continue;
    std::string line = utf8_lossy(raw);
    auto entry = parse_ftp_line(line, now);
    if (entry && entry->name != "." && entry->name != "..") entries.push_back(std::move(*entry));
  }
  return entries;
}

}  // namespace bm::net

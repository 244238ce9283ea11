// svn log --xml read into the commit records of the history graph.
#include <algorithm>

#include "base/civil_time.h"
#include "vcs/git_graph.h"
#include "vcs/vcsops_overview.h"
#include "vcs/vcsops_runner.h"

namespace bm::vcs {

namespace {

// Moves past each inserted text, so a replacement is not scanned again for the same pattern.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), to);
    pos += to.size();
  }
}

std::optional<int64_t> date_part(const std::string& date, size_t start, size_t length) {
  return parse_i64(std::string_view(date).substr(start, length));
}

bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Both views point into the xml given to log_entries, so that text must outlive the entries.
struct LogEntry {
  std::string_view revision;
  std::string_view body;
};

// Each `<logentry revision="N">…</logentry>` in order, the body ending at the
// first closing tag (a plain scan: no recursion, whatever the log's size).
std::vector<LogEntry> log_entries(std::string_view xml) {
  static constexpr std::string_view kOpen = "<logentry";
  static constexpr std::string_view kAttribute = "revision=\"";
  static constexpr std::string_view kClose = "</logentry>";
  std::vector<LogEntry> out;
  size_t pos = 0;
  while ((pos = xml.find(kOpen, pos)) != std::string_view::npos) {
    size_t p = pos + kOpen.size();
    size_t spaces = p;
    while (p < xml.size() && is_xml_space(xml[p])) ++p;
    // Moves one byte on before the checks, so each continue below resumes the search after this
    // tag instead of finding it again.
    pos += 1;
    if (p == spaces || xml.substr(p, kAttribute.size()) != kAttribute) continue;
    p += kAttribute.size();
    size_t digits = p;
    while (p < xml.size() && xml[p] >= '0' && xml[p] <= '9') ++p;
    // The quote and '>' must follow the digits directly; a tag with a further attribute or without
    // a number is skipped.
    if (p == digits || xml.substr(p, 2) != "\">") continue;
    size_t body = p + 2;
    size_t close = xml.find(kClose, body);
    // Without a closing tag after this point no later entry can be complete either, so the scan
    // ends with what it has.
    if (close == std::string_view::npos) break;
    out.push_back({xml.substr(digits, p - digits), xml.substr(body, close - body)});
    pos = close + kClose.size();
  }
  return out;
}

// True unless pos falls on a UTF-8 continuation byte (10xxxxxx), that is, inside a character.
bool char_boundary(const std::string& text, size_t pos) {
  return pos >= text.size() || (static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80;
}

}  // namespace

std::string svn_xml_text(std::string_view entry, std::string_view element) {
  const std::string open = "<" + std::string(element) + ">";
  const std::string close = "</" + std::string(element) + ">";
  size_t start = entry.find(open);
  if (start == std::string_view::npos) return {};
  start += open.size();
  size_t end = entry.find(close, start);
  if (end == std::string_view::npos) return {};
  std::string text(entry.substr(start, end - start));
  replace_all(text, "&lt;", "<");
  replace_all(text, "&gt;", ">");
  replace_all(text, "&quot;", "\"");
  replace_all(text, "&apos;", "'");
  // The ampersand goes last: "&amp;lt;" must end as the literal "&lt;", while decoding it first
  // would turn the text into "<".
  replace_all(text, "&amp;", "&");
  return text;
}

std::string svn_relative_date(const std::string& date, int64_t now) {
  if (date.size() < 19) return date;
  // Start and length of year, month, day, hour, minute and second in YYYY-MM-DDTHH:MM:SS. Whatever
  // follows the seconds is ignored, and a field that does not parse returns the text unchanged.
  const std::pair<size_t, size_t> spans[] = {{0, 4}, {5, 2}, {8, 2}, {11, 2}, {14, 2}, {17, 2}};
  int64_t parts[6];
  for (int i = 0; i < 6; ++i) {
    auto [start, length] = spans[i];
    if (!char_boundary(date, start) || !char_boundary(date, start + length)) return date;
    auto value = date_part(date, start, length);
    if (!value) return date;
    parts[i] = *value;
  }
  const int64_t instant = days_from_civil(parts[0], parts[1], parts[2]) * 86400 + parts[3] * 3600 + parts[4] * 60 + parts[5];
  // A commit time ahead of the local clock counts as age 0 and reads "0 seconds ago".
  const int64_t age = std::max<int64_t>(0, now - instant);
  struct Row { int64_t below, add, divide; const char* unit; };
  // The first row whose limit lies above the age applies, so the rows must stay in rising order.
  // Adding half a unit rounds to the nearest: 89 gives "89 seconds ago", 90 gives (90 + 30) / 60 =
  // "2 minutes ago".
  static const Row rows[] = {{90, 0, 1, "second"},          {5400, 30, 60, "minute"},
                             {129600, 1800, 3600, "hour"},   {1209600, 43200, 86400, "day"},
                             {5184000, 302400, 604800, "week"}, {31536000, 1296000, 2592000, "month"}};
  // Used when the age reaches 31536000 seconds, past the last row; 15768000 is half a year, for
  // the same rounding.
  int64_t value = (age + 15768000) / 31536000;
  const char* unit = "year";
  for (const auto& row : rows) {
    if (age < row.below) {
      value = (age + row.add) / row.divide;
      unit = row.unit;
      break;
    }
  }
  return std::to_string(value) + " " + unit + (value == 1 ? "" : "s") + " ago";
}

std::vector<GitCommit> parse_svn_log(std::string_view xml, int64_t wc_revision, const std::string& branch,
                                     int64_t now) {
  std::vector<GitCommit> commits;
  bool head_marked = false;
  for (const auto& entry : log_entries(xml)) {
    const int64_t revision = parse_i64(entry.revision).value_or(0);
    const std::string_view body = entry.body;
    GitCommit c;
    c.hash = "r" + std::to_string(revision);
    // Expects the newest entry first. With wc_revision 7 and entries 9, 7, 5, r9 is incoming, r7
    // carries HEAD and r5 has no label.
    if (revision > wc_revision) {
      c.refs = {"::incoming"};
    } else if (!head_marked) {
      c.refs = {"HEAD -> " + branch};
      head_marked = true;
    }
    const std::string message = svn_xml_text(body, "msg");
    // The subject is the first line that is not blank, kept with its own indentation; a message of
    // blank lines leaves it empty.
    for (auto line : split_lines(message)) {
      if (!trimmed(line).empty()) {
        c.subject = std::string(line);
        break;
      }
    }
    c.author = svn_xml_text(body, "author");
    c.date = svn_relative_date(svn_xml_text(body, "date"), now);
    commits.push_back(std::move(c));
  }
  // Each commit gets the next older one in the list as its only parent, and the last keeps none,
  // which gives a single line of history.
  for (size_t i = 0; i + 1 < commits.size(); ++i) commits[i].parents = {commits[i + 1].hash};
  return commits;
}

}  // namespace bm::vcs

#pragma once
// The text forms of listing records (plain JSON and packed, described in
// fsops_entry.h), written from any sequence of records: a vector of
// FileEntry, or a folder listing read straight into names and numbers.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fsops/fsops_entry.h"

namespace bm::fsops {

// A record's fields as views, its path in two parts (path_head + path_tail)
// so that a listing need not build each path. Texts are page text (encoded).
struct RecordView {
  std::string_view name;
  std::string_view path_head;
  std::string_view path_tail;
  std::string_view ext;
  bool is_dir = false;
  bool hidden = false;
  bool readonly = false;
  uint64_t size = 0;
  int64_t modified = 0;
  const char* cloud = nullptr;
  const char* link = nullptr;
};

RecordView record_view(const FileEntry& entry);
void append_record_json(std::string& out, const RecordView& record);

template <class Int>
void append_int(std::string& out, Int value) {
  char buf[24];
  auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
  out.append(buf, end);
}

// Length in UTF-16 units, as the pages count (page text is valid UTF-8).
size_t utf16_length(std::string_view text);

// The extension the pages derive from a record's name (see entries_packed_text).
std::string_view derived_ext(const RecordView& record);

// Whether the record's path is `dir` followed by its name.
bool path_is(std::string_view dir, const RecordView& record);

// Records as the writers below read them: anything with
//   size_t size() const;
//   void each(F f) const        calling f(const RecordView&) for each record in order;
//   void each_brief(F f) const  the same with only the name, flags and numbers set;
//   void each_numbers(F f) const  f(size, modified) for each record in order (no name made);
//   std::vector<Records> parts() const        the same records cut in consecutive parts;
//   std::string name_before() const           the name of the record before the first one ("" if none);
//   void run_parts(size_t n, F task) const    task(i) for each part, on as many threads as it likes;
//   static constexpr bool derived_only: true when every path is the shared folder
//     followed by the name, every extension the one derived from the name, and no
//     optional code is set.
template <class Records>
std::string records_json_text(const Records& records, size_t size_guess) {
  std::string out;
  out.reserve(size_guess);
  out.push_back('[');
  bool first = true;
  records.each([&](const RecordView& r) {
    if (!first) out.push_back(',');
    first = false;
    append_record_json(out, r);
  });
  out.push_back(']');
  return out;
}

namespace packed {

// "[[i,"text"],…]" for the records where `text_of` gives a text (in two
// parts) that is not the usual one.
template <class Records, class TextOf>
void append_exceptions(std::string& out, const Records& records, TextOf text_of) {
  out.push_back('[');
  size_t i = 0;
  bool first = true;
  records.each([&](const RecordView& r) {
    std::string_view head, tail;
    if (text_of(r, head, tail)) {
      if (!first) out.push_back(',');
      first = false;
      out.push_back('[');
      append_int(out, i);
      out.append(",\"");
      append_json_chars(out, head);
      append_json_chars(out, tail);
      out.append("\"]");
    }
    ++i;
  });
  out.push_back(']');
}

// Numbers the page reads exactly only below 2^53 (it counts in doubles).
inline constexpr uint64_t exact_limit = uint64_t{1} << 53;

inline bool is_wide(uint64_t size, int64_t modified) {
  return size >= exact_limit || modified < 0 || static_cast<uint64_t>(modified) >= exact_limit;
}
inline bool is_wide(const RecordView& r) { return is_wide(r.size, r.modified); }

// One number in the digits form: base 32, most significant digit first,
// every digit but the last '0' + d, the last ']' + d.
void append_digits(std::string& out, uint64_t value);

// How a name begins and ends as the one before it does, in whole characters
// (bytes here): the middle between is what the packed names text holds.
struct SharedEnds {
  size_t head = 0;
  size_t tail = 0;
};
SharedEnds shared_ends(std::string_view prev, std::string_view name);

// The per-record fields of some consecutive records, each part's written on
// its own and joined in order.
struct Sections {
  std::string names;
  std::string shared;
  std::string lengths;
  std::string flags;
  std::string sizes;
  std::string mtimes;
  std::string wide;  // "[i,size,modified]" items, comma-separated
};

// `first_index` is the index of the part's first record in the whole.
template <class Records>
void write_sections(const Records& records, size_t first_index, int64_t mbase, size_t name_bytes_guess,
                    Sections& out) {
  const size_t n = records.size();
  out.names.reserve(name_bytes_guess / 2 + 16);
  out.shared.reserve(n * 2);
  out.lengths.reserve(n);
  out.flags.reserve(n);
  out.sizes.reserve(n);
  out.mtimes.reserve(n * 5);
  // A copy: the name a record gives may not outlive the record.
  std::string prev = records.name_before();
  size_t index = first_index;
  records.each_brief([&](const RecordView& r) {
    std::string_view name = r.name;
    SharedEnds ends = shared_ends(prev, name);
    append_json_chars(out.names, name.substr(ends.head, name.size() - ends.head - ends.tail));
    append_digits(out.shared, utf16_length(name.substr(0, ends.head)));
    append_digits(out.shared, utf16_length(name.substr(name.size() - ends.tail)));
    append_digits(out.lengths, utf16_length(name));
    out.flags.push_back(static_cast<char>('0' + (r.is_dir | r.hidden << 1 | r.readonly << 2)));
    const bool wide = is_wide(r);
    append_digits(out.sizes, wide ? 0 : r.size);
    append_digits(out.mtimes, wide ? 0 : static_cast<uint64_t>(r.modified - mbase));
    if (wide) {
      if (!out.wide.empty()) out.wide.push_back(',');
      out.wide.push_back('[');
      append_int(out.wide, index);
      out.wide.push_back(',');
      append_int(out.wide, r.size);
      out.wide.push_back(',');
      append_int(out.wide, r.modified);
      out.wide.push_back(']');
    }
    prev.assign(name);
    ++index;
  });
}

// Joins the parts' texts; lists ("[…],[…]") get a comma between parts.
void append_joined(std::string& out, const std::vector<Sections>& parts, std::string Sections::*field,
                   bool with_commas);

}  // namespace packed

// `dir` is the folder part the paths share (see entries_packed_text).
template <class Records>
std::string records_packed_text(const Records& records, std::string_view dir, size_t name_bytes_guess) {
  int64_t mbase = 0;
  bool any = false;
  records.each_numbers([&](uint64_t size, int64_t modified) {
    if (packed::is_wide(size, modified)) return;
    mbase = any ? std::min(mbase, modified) : modified;
    any = true;
  });
  std::vector<Records> parts = records.parts();
  std::vector<size_t> first_index(parts.size(), 0);
  for (size_t i = 1; i < parts.size(); ++i) first_index[i] = first_index[i - 1] + parts[i - 1].size();
  std::vector<packed::Sections> sections(parts.size());
  records.run_parts(parts.size(), [&](size_t i) {
    packed::write_sections(parts[i], first_index[i], mbase, name_bytes_guess / parts.size(), sections[i]);
  });

  std::string out;
  size_t size = 256 + dir.size();
  for (const auto& s : sections) {
    size += s.names.size() + s.shared.size() + s.lengths.size() + s.flags.size() + s.sizes.size() +
            s.mtimes.size() + s.wide.size() + 1;
  }
  out.reserve(size);
  out.append("{\"n\":");
  append_int(out, records.size());
  out.append(",\"dir\":");
  append_json_string(out, dir);
  // The names as one text and the numbers as digits in texts: one string is
  // read far faster than many small values, and the digits take a fraction
  // of the bytes of decimal numbers. Names of a big folder mostly begin and
  // end as the one before: only what differs is written.
  out.append(",\"names\":\"");
  packed::append_joined(out, sections, &packed::Sections::names, false);
  out.append("\",\"shared\":\"");
  packed::append_joined(out, sections, &packed::Sections::shared, false);
  out.append("\",\"lengths\":\"");
  packed::append_joined(out, sections, &packed::Sections::lengths, false);
  out.append("\",\"flags\":\"");
  packed::append_joined(out, sections, &packed::Sections::flags, false);
  out.append("\",\"sizes\":\"");
  packed::append_joined(out, sections, &packed::Sections::sizes, false);
  out.append("\",\"mbase\":");
  append_int(out, mbase);
  out.append(",\"mtimes\":\"");
  packed::append_joined(out, sections, &packed::Sections::mtimes, false);
  out.append("\",\"wide\":[");
  packed::append_joined(out, sections, &packed::Sections::wide, true);
  out.push_back(']');
  if constexpr (Records::derived_only) {
    out.append(",\"paths\":[],\"exts\":[],\"clouds\":[],\"links\":[]}");
    return out;
  }
  out.append(",\"paths\":");
  packed::append_exceptions(out, records, [dir](const RecordView& r, std::string_view& head, std::string_view& tail) {
    head = r.path_head;
    tail = r.path_tail;
    return !path_is(dir, r);
  });
  out.append(",\"exts\":");
  packed::append_exceptions(out, records, [](const RecordView& r, std::string_view& head, std::string_view&) {
    head = r.ext;
    return r.ext != derived_ext(r);
  });
  // Optional codes: listed wherever present.
  auto code = [](const char* c, std::string_view& head) {
    if (c) head = c;
    return c != nullptr;
  };
  out.append(",\"clouds\":");
  packed::append_exceptions(out, records, [&](const RecordView& r, std::string_view& head, std::string_view&) {
    return code(r.cloud, head);
  });
  out.append(",\"links\":");
  packed::append_exceptions(out, records, [&](const RecordView& r, std::string_view& head, std::string_view&) {
    return code(r.link, head);
  });
  out.push_back('}');
  return out;
}

}  // namespace bm::fsops

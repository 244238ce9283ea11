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
//   std::vector<Records> parts() const        the same records cut in consecutive parts;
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

// The per-record fields of some consecutive records: the names' text and
// the arrays' items, each part's written on its own and joined in order.
struct Sections {
  std::string names;
  std::string lengths;
  std::string flags;
  std::string sizes;
  std::string mtimes;
};

template <class Int>
void append_item(std::string& out, Int value) {
  if (!out.empty()) out.push_back(',');
  append_int(out, value);
}

template <class Records>
void write_sections(const Records& records, int64_t mbase, size_t name_bytes_guess, Sections& out) {
  const size_t n = records.size();
  out.names.reserve(name_bytes_guess + 16);
  out.lengths.reserve(n * 4);
  out.flags.reserve(n);
  out.sizes.reserve(n * 4);
  out.mtimes.reserve(n * 8);
  records.each_brief([&](const RecordView& r) {
    append_json_chars(out.names, r.name);
    append_item(out.lengths, utf16_length(r.name));
    out.flags.push_back(static_cast<char>('0' + (r.is_dir | r.hidden << 1 | r.readonly << 2)));
    append_item(out.sizes, r.size);
    append_item(out.mtimes, r.modified - mbase);
  });
}

// Joins the parts' arrays ("1,2" and "3" give "1,2,3").
void append_joined(std::string& out, const std::vector<Sections>& parts, std::string Sections::*field,
                   bool with_commas);

}  // namespace packed

// `dir` is the folder part the paths share (see entries_packed_text).
template <class Records>
std::string records_packed_text(const Records& records, std::string_view dir, size_t name_bytes_guess) {
  int64_t mbase = 0;
  bool first = true;
  records.each_brief([&](const RecordView& r) {
    mbase = first ? r.modified : std::min(mbase, r.modified);
    first = false;
  });
  std::vector<Records> parts = records.parts();
  std::vector<packed::Sections> sections(parts.size());
  records.run_parts(parts.size(), [&](size_t i) {
    packed::write_sections(parts[i], mbase, name_bytes_guess / parts.size(), sections[i]);
  });

  std::string out;
  size_t size = 256 + dir.size();
  for (const auto& s : sections) {
    size += s.names.size() + s.lengths.size() + s.flags.size() + s.sizes.size() + s.mtimes.size() + 4;
  }
  out.reserve(size);
  out.append("{\"n\":");
  append_int(out, records.size());
  out.append(",\"dir\":");
  append_json_string(out, dir);
  // The names as one text and their lengths: one string is read far faster
  // than a million small ones.
  out.append(",\"names\":\"");
  packed::append_joined(out, sections, &packed::Sections::names, false);
  out.append("\",\"lengths\":[");
  packed::append_joined(out, sections, &packed::Sections::lengths, true);
  out.append("],\"flags\":\"");
  packed::append_joined(out, sections, &packed::Sections::flags, false);
  out.append("\",\"sizes\":[");
  packed::append_joined(out, sections, &packed::Sections::sizes, true);
  out.append("],\"mbase\":");
  append_int(out, mbase);
  out.append(",\"mtimes\":[");
  packed::append_joined(out, sections, &packed::Sections::mtimes, true);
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

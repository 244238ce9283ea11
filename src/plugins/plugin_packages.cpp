/*
 * Inspects plug-in packages and installs them into a folder per plug-in name. Inspection reads a
 * ZIP in place, trusting a descriptor's kind first and falling back to the library file names.
 * Installation unpacks the ZIP, or copies the file when it does not open as one, then searches the
 * folder for the best library and hands it to plugin_register. Both paths put entries through
 * check_entry and safe_entry_name before using their names. Unpacking shares one byte budget
 * across the whole package and writes through temporary files, so a target name appears only once
 * its content is complete.
 */
#include "plugins/plugin_packages.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unicode/uchar.h>

#include <cerrno>
#include <filesystem>

#include "base/os_error.h"
#include "base/paths.h"
#include "base/text_case.h"
#include "base/utf8.h"
#include "plugins/plugin_register.h"
#include "zipfs/zipfs_archive.h"

namespace bm::plugins {
namespace {

namespace fs = std::filesystem;

// Lower case, because file names and descriptor values are lowered before they are compared with
// these.
constexpr const char* kKinds[] = {"wcx", "wlx", "wdx", "wfx"};

// The kind whose library file names end `lower_name`, if any.
std::optional<std::string> library_kind(const std::string& lower_name) {
  // Both endings need a test, since "foo.wcx64" does not end in ".wcx". Only the end is examined,
  // so a whole entry path works too: "bin/foo.wcx64" gives "wcx". The size check comes first
  // because the unsigned subtraction would wrap for a shorter name.
  for (const char* kind : kKinds) {
    for (const std::string& ending : {std::string(".") + kind + "64", std::string(".") + kind}) {
      if (lower_name.size() >= ending.size() && lower_name.compare(lower_name.size() - ending.size(), ending.size(), ending) == 0) {
        return std::string(kind);
      }
    }
  }
  return std::nullopt;
}

// The stem of an entry's last name ('/' or '\' between names).
std::optional<std::string> entry_stem(std::string name) {
  // Archives and descriptors may use either separator; with one form left, "bin\foo.wcx64" and
  // "bin/foo.wcx64" give the same stem.
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  while (!name.empty() && name.back() == '/') name.pop_back();
  return plugin_file_stem(name);
}

// An entry that cannot be read answers the reader's text.
Status check_entry(zipfs::ZipArchive& archive, size_t index) {
  // The local header is read even though its content is not used, so a damaged entry is noticed
  // here. Callers stop at the first failure, so one unreadable or encrypted entry fails the whole
  // inspection or unpacking.
  if (auto header = archive.local_header(index); !header) return header.error();
  if (archive.entries()[index].encrypted()) return Error::msg("암호화된 항목은 읽을 수 없습니다");
  return {};
}

// Reads "key=value" lines, ignoring case in keys and in the type. The last recognized type wins,
// while the first file value that yields a stem wins. "Type=WCX" gives "wcx"; an unknown type
// leaves the kind as it was. Lines without '=', such as section headings, are passed over.
std::optional<std::string> descriptor_kind(const std::string& text, std::optional<std::string>& name) {
  std::optional<std::string> kind;
  size_t start = 0;
  // `<=` lets a last line without a newline through; the break below ends the loop once no newline
  // is left.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (size_t eq = line.find('='); eq != std::string::npos) {
      std::string key = lower_ascii(trim_space(line.substr(0, eq)));
      std::string value(trim_space(line.substr(eq + 1)));
      if (key == "type") {
        std::string lowered = lower_ascii(value);
        for (const char* k : kKinds) {
          if (lowered == k) kind = lowered;
        }
      } else if (key == "file" && !name) {
        name = entry_stem(value);
      }
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return kind;
}

Result<std::string> read_entry_text(zipfs::ZipArchive& archive, size_t index) {
  auto data = archive.open_data(index, std::nullopt);
  if (!data) return data.error();
  std::string text;
  char buffer[8192];
  // Caps a descriptor at about 1 MiB so a huge entry cannot fill memory. The size is tested before
  // each read, so the text may pass the cap by less than one buffer.
  while (text.size() < (1u << 20)) {
    auto n = data.value()->read(buffer, sizeof buffer);
    if (!n || n.value() == 0) break;  // a read error keeps what was read
    text.append(buffer, n.value());
  }
  return utf8_lossy(text);
}

// lstat looks at the link itself where stat would follow it. A path that does not exist answers
// false, which lets prepare_target go on to create it.
bool is_link(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The folders of `rel` below `root` made, none of them a link; the target
// path, or the reason it cannot be written.
Result<std::string> prepare_target(const std::string& root, const std::string& rel, bool folder) {
  // Walks `rel` one name at a time. For the file "bin/x.wcx64", "bin" is checked for being a link
  // and created, then "x.wcx64" is only checked, as write_entry creates it. With `folder` set the
  // last name is created as well.
  std::string path = root;
  size_t start = 0;
  while (start < rel.size()) {
    size_t cut = rel.find_first_of("/\\", start);
    std::string name = rel.substr(start, cut == std::string::npos ? std::string::npos : cut - start);
    start = cut == std::string::npos ? rel.size() : cut + 1;
    if (name.empty() || name == ".") continue;
    path += "/" + name;
    bool last = start >= rel.size();
    // Must come before mkdir: an existing link gives EEXIST, which is accepted below, and later
    // writes would then land wherever the link points.
    if (is_link(path)) return Error::msg("'" + rel + "': " + os_error_text(ELOOP));
    if (!last || folder) {
      if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return Error::msg(os_error_text(errno));
    }
  }
  return path;
}

// Streams `data` into `target` through a temporary file beside it.
Status write_entry(zipfs::EntryData& data, const std::string& target, uint64_t& budget) {
  // Being in the target's own folder keeps the rename within one file system, where it replaces
  // the target in a single step.
  std::string temporary = fs::path(target).parent_path() / temp_file_name("plugin");
  // O_EXCL refuses a name that already exists, so no other file is overwritten.
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return Error::msg(os_error_text(errno));
  char buffer[65536];
  Status status;
  for (;;) {
    auto n = data.read(buffer, sizeof buffer);
    if (!n) {
      status = Error::msg("압축 해제 실패: " + n.message());
      break;
    }
    if (n.value() == 0) break;
    // Counts the bytes really produced, since an entry's declared size may be smaller. Testing
    // before subtracting also keeps the unsigned budget from wrapping.
    if (n.value() > budget) {
      status = Error::msg("압축 해제 실패: 패키지가 너무 큽니다");
      break;
    }
    budget -= n.value();
    if (::write(fd, buffer, n.value()) != static_cast<ssize_t>(n.value())) {
      status = Error::msg("압축 해제 실패: " + os_error_text(errno));
      break;
    }
  }
  // Some write errors surface only at close, so its result counts, but it does not replace an
  // earlier error.
  if (::close(fd) != 0 && status) status = Error::msg("압축 해제 실패: " + os_error_text(errno));
  if (status && ::rename(temporary.c_str(), target.c_str()) != 0) {
    status = Error::msg("압축 해제 실패: " + os_error_text(errno));
  }
  if (!status) ::unlink(temporary.c_str());
  return status;
}

// Entries are written in archive order and the first failure ends the run; removing what was
// already written is left to the caller.
Status unpack(zipfs::ZipArchive& archive, const std::string& folder) {
  uint64_t budget = kMaxPackageBytes;
  for (size_t i = 0; i < archive.entries().size(); ++i) {
    if (auto checked = check_entry(archive, i); !checked) return checked;
    const auto& entry = archive.entries()[i];
    // An entry with an unacceptable name is skipped, not treated as an error, though it has
    // already had to pass check_entry.
    auto safe = safe_entry_name(entry.name);
    // Links could point anywhere; the package's files never need one.
    if (!safe || entry.is_symlink()) continue;
    bool folder_entry = entry.is_folder();
    auto target = prepare_target(folder, *safe, folder_entry);
    if (!target) return target.error();
    if (folder_entry) continue;
    // Refuses an entry by its declared size before any of it is unpacked; write_entry then
    // enforces the same budget on the real bytes.
    if (entry.size > budget) return Error::msg("압축 해제 실패: 패키지가 너무 큽니다");
    auto data = archive.open_data(i, std::nullopt);
    if (!data) return data.error();
    if (auto written = write_entry(*data.value(), target.value(), budget); !written) return written;
  }
  return {};
}

// Copies first and renames after, so a copy that breaks off never stands under the library's final
// name.
Status copy_library(const std::string& source, const std::string& target) {
  std::error_code ec;
  std::string temporary = fs::path(target).parent_path() / temp_file_name("plugin");
  fs::copy_file(source, temporary, ec);
  if (!ec) fs::rename(temporary, target, ec);
  if (ec) {
    fs::remove(temporary);
    return Error::msg("파일 복사 실패: " + ec.message());
  }
  return {};
}

// Every file below `folder`, depth first, following links to folders only
// as far as the walk goes (an unreadable folder adds nothing).
void collect_plugin_files(const std::string& folder, std::vector<std::string>& out, int depth = 0) {
  // Ends the walk when folder links form a cycle.
  if (depth > 64) return;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    std::error_code kind_ec;
    // is_directory follows links. An entry whose type cannot be read is listed as a file, and
    // find_library then judges it by name.
    if (entry.is_directory(kind_ec)) {
      collect_plugin_files(entry.path().string(), out, depth + 1);
    } else {
      out.push_back(entry.path().string());
    }
  }
}

// Prefers the "64" ending over the plain one, then the shorter path; on equal length the first one
// met stays. From "a.wcx", "sub/b.wcx64" and "c.wcx64" it picks "c.wcx64".
Result<std::string> find_library(const std::string& folder, const std::string& kind) {
  std::vector<std::string> files;
  collect_plugin_files(folder, files);
  std::optional<std::string> best;
  int best_choice = 3;
  for (const auto& file : files) {
    std::string lower = lower_ascii(utf8_lossy(fs::path(file).filename().string()));
    int choice = 0;
    auto ends = [&](const std::string& ending) {
      return lower.size() >= ending.size() && lower.compare(lower.size() - ending.size(), ending.size(), ending) == 0;
    };
    if (ends("." + kind + "64")) {
      choice = 1;
    } else if (ends("." + kind)) {
      choice = 2;
    } else {
      continue;
    }
    // `best_choice` starts at 3, above both real choices, so `best` is set before its length is
    // ever compared.
    if (choice < best_choice || (choice == best_choice && file.size() < best->size())) {
      best = file;
      best_choice = choice;
    }
  }
  if (!best) {
    std::string upper = kind;
    // Valid for lower-case ASCII letters only, which is what the kinds consist of.
    for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
    return Error::msg("압축 안에서 64비트 " + upper + " 플러그인(." + kind + "64)을 찾지 못했습니다");
  }
  return *best;
}

std::string plugin_install_dir(const std::string& name) {
  return (app_data_dir() / "plugins" / sanitize_plugin_name(name)).string();
}

}  // namespace

// Follows the depth below the root part by part: "a/../b" goes 1, 0, 1 and is accepted,
// "a/../../b" reaches -1 and is refused. Both separators count. The name comes back unchanged, so
// accepted names can still contain "..".
std::optional<std::string> safe_entry_name(const std::string& name) {
  if (name.empty() || name.find('\0') != std::string::npos) return std::nullopt;
  if (name.front() == '/' || name.front() == '\\') return std::nullopt;
  if (name.size() >= 2 && name[1] == ':') return std::nullopt;  // a drive
  int depth = 0;
  size_t start = 0;
  while (start <= name.size()) {
    size_t cut = name.find_first_of("/\\", start);
    std::string part = name.substr(start, cut == std::string::npos ? std::string::npos : cut - start);
    if (part == "..") {
      if (--depth < 0) return std::nullopt;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
    if (cut == std::string::npos) break;
    start = cut + 1;
  }
  return name;
}

std::string sanitize_plugin_name(const std::string& name) {
  std::u16string units = utf16_lossy(name);
  std::string kept;
  for (size_t i = 0; i < units.size(); ++i) {
    uint32_t c = units[i];
    // Joins a surrogate pair into one code point, so the character is judged once and gives one
    // '_' at most. D83D DE00 becomes 0x10000 + 0xF400 + 0x200 = 0x1F600.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size()) c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00u);
    int8_t type = u_charType(static_cast<UChar32>(c));
    bool digit = type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
    bool keep = u_isUAlphabetic(static_cast<UChar32>(c)) || digit || c == ' ' || c == '-' || c == '.' || c == '_';
    append_utf8(kept, keep ? c : '_');
  }
  std::string_view text = trim_space(kept);
  while (!text.empty() && text.front() == '.') text.remove_prefix(1);
  while (!text.empty() && text.back() == '.') text.remove_suffix(1);
  // Removing the dots can expose spaces again: ". a ." becomes " a " and then "a".
  text = trim_space(text);
  if (text.empty()) return "plugin";
  // The first 64 characters.
  size_t bytes = 0;
  for (int count = 0; bytes < text.size() && count < 64; ++count) {
    // Advances over one whole UTF-8 character, its lead byte and the 10xxxxxx bytes after it, so
    // the cut never splits one. 64 Hangul syllables keep 192 bytes.
    do {
      ++bytes;
    } while (bytes < text.size() && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80);
  }
  return std::string(text.substr(0, bytes));
}

Result<PluginZipInfo> inspect_plugin_zip(const std::string& path) {
  // Opened only to tell an unreadable file from one that is not a ZIP, as each has its own
  // message.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Error::msg("파일 열기 실패: " + os_error_text(errno));
  ::close(fd);
  auto archive = zipfs::ZipArchive::open(path);
  if (!archive) return Error::msg("zip 파일이 아닙니다");
  zipfs::ZipArchive& zip = *archive.value();
  PluginZipInfo info;
  for (size_t i = 0; i < zip.entries().size(); ++i) {
    if (auto checked = check_entry(zip, i); !checked) return checked.error();
    auto safe = safe_entry_name(zip.entries()[i].name);
    if (!safe) continue;
    std::string lower = lower_ascii(*safe);
    // Tests the last 12 characters, the length of "pluginst.inf", so a descriptor inside a
    // subfolder is found too.
    if (lower.size() < 12 || lower.compare(lower.size() - 12, 12, "pluginst.inf") != 0) continue;
    auto text = read_entry_text(zip, i);
    if (!text) return text.error();
    info.kind = descriptor_kind(text.value(), info.name);
    if (info.kind) return info;
    // Only the first descriptor is consulted. One without a usable type may still have set the
    // name, which the library search below keeps.
    break;
  }
  bool conflict = false;
  for (size_t i = 0; i < zip.entries().size(); ++i) {
    if (auto checked = check_entry(zip, i); !checked) return checked.error();
    auto safe = safe_entry_name(zip.entries()[i].name);
    if (!safe) continue;
    auto kind = library_kind(lower_ascii(*safe));
    if (!kind) continue;
    if (!info.kind) {
      info.kind = kind;
      if (!info.name) info.name = entry_stem(*safe);
    } else if (*info.kind != *kind) {
      // Libraries of different kinds leave the kind open: "a.wcx" followed by "b.wdx" reports no
      // kind but keeps the name already found.
      conflict = true;
    }
  }
  if (conflict) info.kind.reset();
  return info;
}

// Checks run before anything is created, so an unsupported kind or a missing file leaves no folder
// behind.
Result<PluginDef> install_plugin_from_file(PluginRegistry& registry, const std::string& path, const std::string& kind,
                                           const std::vector<std::string>& extensions, const std::string& name) {
  if (!is_plugin_kind(kind)) return Error::msg(kUnsupportedKind);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return Error::msg(kPluginFileMissing);
  std::string folder = plugin_install_dir(name);
  std::error_code ec;
  // Has to be asked before create_directories; a folder that already existed may hold an earlier
  // install and is not removed on failure.
  bool fresh = !fs::exists(folder, ec);
  fs::create_directories(folder, ec);
  if (ec) return Error::msg("설치 폴더 생성 실패: " + ec.message());
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Error::msg("내려받은 파일 열기 실패: " + os_error_text(errno));
  ::close(fd);
  auto archive = zipfs::ZipArchive::open(path);
  if (!archive) {
    // A file that does not open as a ZIP is taken as the library itself. Name "tool" with kind
    // "wcx" becomes "tool/tool.wcx64", an ending find_library ranks first.
    std::string target = folder + "/" + sanitize_plugin_name(name) + "." + kind + "64";
    if (auto copied = copy_library(path, target); !copied) return copied.error();
  } else if (auto unpacked = unpack(*archive.value(), folder); !unpacked) {
    // A package that failed half-way leaves nothing of its own behind.
    if (fresh) fs::remove_all(folder, ec);
    return unpacked.error();
  }
  auto library = find_library(folder, kind);
  if (!library) return library.error();
  return plugin_register(registry, library.value(), kind, extensions);
}

Status install_plugin_from_url(const std::string& kind, const std::string& name) {
  // An unsupported kind is reported ahead of any folder problem, and no folder is made for it.
  if (!is_plugin_kind(kind)) return Error::msg(kUnsupportedKind);
  (void)plugin_install_dir(name);
  fs::path downloads = private_temp_dir() / "dl";
  if (!ensure_private_dir(private_temp_dir())) return Error::msg("임시 폴더 생성 실패: " + os_error_text(EACCES));
  std::error_code ec;
  fs::create_directories(downloads, ec);
  if (ec) return Error::msg("임시 폴더 생성 실패: " + ec.message());
  return Error::msg("Windows 전용 기능입니다");
}

}  // namespace bm::plugins

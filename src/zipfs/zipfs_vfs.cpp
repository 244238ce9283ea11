/*
 * Serves a ZIP archive as a tree of folders and files that can be listed, read and, when opened by
 * its path, changed. Entry names are split, checked and planted into a ZipTree whose nodes refer
 * to each other and to archive entries by index; copy_entry() turns such an entry index into data
 * on a descriptor. A change rewrites the archive on disk, then reload() replaces tree and archive
 * together, so node pointers taken earlier are dead afterwards. A view over an archive owned
 * elsewhere has an empty archive_path_ and refuses changes.
 */
#include "zipfs/zipfs_vfs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

#include "base/os_error.h"
#include "zipfs/zipfs.h"

namespace bm::zipfs {

namespace {

constexpr size_t kRoot = 0;
constexpr size_t kChunk = 256 * 1024;

// "a//b/./c/" gives a, b, c; "", "/" and "." give no parts, which find() takes for the root and
// plant() refuses. ".." comes through as an ordinary part, so the callers that check names have to
// look for it.
std::vector<std::string> split_path(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t cut = path.find('/', start);
    if (cut == std::string::npos) cut = path.size();
    // Empty and "." components name the folder they stand in.
    if (cut > start && path.compare(start, cut - start, ".") != 0) parts.push_back(path.substr(start, cut - start));
    start = cut + 1;
  }
  return parts;
}

Error not_found() { return Error::coded(vfs::codes::kNotFound, "specified file not found in archive"); }

// write() may take fewer bytes than asked, so the loop goes on from where it stopped.
Status write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Error::msg(os_error_text(errno));
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return {};
}

}  // namespace

bool trusted_entry_name(const std::string& decoded_name) {
  std::string name = decoded_name;
  // Done before the checks, so "..\x" is judged as "../x" and "\x" as absolute.
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  if (name.empty() || name.front() == '/') return false;
  if (name.find('\0') != std::string::npos) return false;
  // A drive letter ("C:") makes a name absolute elsewhere; any other ':' is
  // an ordinary character here.
  if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') return false;
  // Whole components are compared: "a/../b" is refused, "a/..b" passes.
  for (const auto& part : split_path(name)) {
    if (part == "..") return false;
  }
  return true;
}

// The root has to be node 0 before anything is planted; kRoot and root() rely on it.
ZipTree::ZipTree() { nodes_.push_back(Node{"", true, std::nullopt, {}, {}}); }

// Finds or makes the child and answers its index. Nodes are linked by index because push_back may
// move them all; a Node& taken before it must not be used after it.
size_t ZipTree::child_of(size_t parent, const std::string& name, bool folder) {
  auto found = nodes_[parent].by_name.find(name);
  if (found != nodes_[parent].by_name.end()) {
    Node& node = nodes_[found->second];
    // A name that is a folder for one entry and a file for another is a
    // folder: what lies below it is kept.
    if (folder && !node.folder) {
      node.folder = true;
      // The file was counted when it got its entry. Planting "a" and then "a/b" takes files_
      // through 1, 0 and 1.
      if (node.entry) --files_;
      node.entry.reset();
    }
    return found->second;
  }
  nodes_.push_back(Node{name, folder, std::nullopt, {}, {}});
  size_t index = nodes_.size() - 1;
  nodes_[parent].by_name.emplace(name, index);
  nodes_[parent].children.push_back(index);
  return index;
}

bool ZipTree::plant(const std::string& path, size_t index, bool folder) {
  auto parts = split_path(path);
  if (parts.empty()) return false;
  // All parts are checked before the first node is made, so a refused "a/../b" does not leave an
  // "a" behind.
  for (const auto& part : parts) {
    if (part == ".." || part.find('\0') != std::string::npos) return false;
  }
  size_t node = kRoot;
  for (size_t i = 0; i + 1 < parts.size(); ++i) node = child_of(node, parts[i], true);
  size_t leaf = child_of(node, parts.back(), folder);
  Node& planted = nodes_[leaf];
  // A folder stores no entry index. A file entry whose path is already a folder is dropped here,
  // and the answer is still true.
  if (!planted.folder) {
    // Of two entries with one path, the later one's data is what remains.
    if (!planted.entry) ++files_;
    planted.entry = index;
  }
  return true;
}

std::string ZipTree::canonical(const std::string& path) {
  std::string out;
  for (const auto& part : split_path(path)) out += (out.empty() ? "" : "/") + part;
  return out;
}

std::vector<std::string> ZipTree::root_names() const {
  std::vector<std::string> names;
  for (size_t child : nodes_[kRoot].children) names.push_back(nodes_[child].name);
  return names;
}

// An empty path answers the root. A ".." finds nothing, since plant() lets no such name in. The
// pointer holds until the tree is planted into or replaced.
const ZipTree::Node* ZipTree::find(const std::string& path) const {
  size_t node = kRoot;
  for (const auto& part : split_path(path)) {
    const Node& current = nodes_[node];
    auto found = current.by_name.find(part);
    if (found == current.by_name.end()) return nullptr;
    node = found->second;
  }
  return &nodes_[node];
}

vfs::Entry ZipFileSystem::entry_of(const ZipTree::Node& node) const {
  vfs::Entry entry{node.name, node.folder ? vfs::EntryKind::Folder : vfs::EntryKind::File, 0, std::nullopt};
  // Folder nodes hold no entry, so they keep size 0 and no time.
  if (node.entry) {
    const auto& record = archive_->entries().at(*node.entry);
    entry.size = record.size;
    int64_t ms = zipcd::dos_to_unix_ms(record.dos_date, record.dos_time);
    // A time of 0 counts as unknown and stays unset; otherwise milliseconds become nanoseconds.
    if (ms != 0) entry.modified_ns = ms * 1'000'000;
  }
  return entry;
}

Result<std::vector<vfs::Entry>> ZipFileSystem::list(const std::string& dir, const JobHooks&) {
  const auto* node = tree_.find(dir);
  if (node == nullptr || !node->folder) return not_found();
  std::vector<vfs::Entry> entries;
  entries.reserve(node->children.size());
  for (size_t child : node->children) entries.push_back(entry_of(tree_.node(child)));
  return entries;
}

Result<vfs::Entry> ZipFileSystem::stat(const std::string& path, const JobHooks&) {
  const auto* node = tree_.find(path);
  if (node == nullptr) return not_found();
  return entry_of(*node);
}

Status ZipFileSystem::read_to(const std::string& path, const std::string& local_file, const JobHooks& hooks) {
  // Cleared first, so a read that ends as not found or cancelled does not show the message of an
  // earlier file.
  read_failure_.reset();
  const auto* node = tree_.find(path);
  if (node == nullptr || node->folder || !node->entry) return not_found();
  int fd = ::open(local_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return failed("'" + path + "' 생성 실패: " + os_error_text(errno));
  Status status = copy_entry(*node->entry, path, fd, hooks);
  // A failed write may first be reported by close(), so its result counts, but it does not replace
  // an earlier failure.
  if (::close(fd) != 0 && status) status = failed("'" + path + "' 추출 실패: " + os_error_text(errno));
  return status;
}

Error ZipFileSystem::failed(std::string message) {
  read_failure_ = message;
  return Error::msg(std::move(message));
}

// Copies until a read answers 0 bytes. buffer_ is shared by all entries, so two copies on one
// object must not run at the same time.
Status ZipFileSystem::copy_entry(size_t index, const std::string& path, int fd, const JobHooks& hooks) {
  if (auto header = archive_->local_header(index); !header) return failed(header.message());
  auto data = archive_->open_data(index, password_);
  if (!data) return failed(data.message());
  if (!buffer_) buffer_.reset(new char[kChunk]);
  for (;;) {
    // Asked before each chunk of up to 256 KiB. A cancellation bypasses failed(), so read_failure_
    // stays unset.
    if (hooks.cancelled()) return Error::coded(codes::kCancelled, "작업이 취소되었습니다");
    auto got = data.value()->read(buffer_.get(), kChunk);
    if (!got) return failed("'" + path + "' 추출 실패: " + got.message());
    if (got.value() == 0) return {};
    if (auto written = write_all(fd, buffer_.get(), got.value()); !written) {
      return failed("'" + path + "' 추출 실패: " + written.message());
    }
  }
}

namespace {

const char* const kReadOnly = "이 아카이브 보기에서는 바꿀 수 없습니다";

// The planted indexes are positions in archive.entries(), so the tree fits just the archive it was
// built from. Entries with a refused name are skipped without an error.
ZipTree whole_tree(ZipArchive& archive) {
  ZipTree tree;
  for (size_t i = 0; i < archive.entries().size(); ++i) {
    const auto& entry = archive.entries()[i];
    if (trusted_entry_name(entry.name)) tree.plant(entry_path(entry), i, entry.is_folder());
  }
  return tree;
}

Error exists() { return Error::coded(vfs::codes::kExists, "같은 이름이 이미 아카이브에 있습니다"); }

}  // namespace

Result<std::unique_ptr<ZipFileSystem>> ZipFileSystem::open_archive(const std::string& archive_path,
                                                                   std::optional<std::string> password) {
  auto opened = ZipArchive::open(archive_path);
  if (!opened) return opened.error();
  ZipTree tree = whole_tree(*opened.value());
  // The file system points at the archive before it owns it; moving the unique_ptr below leaves
  // the archive at the same address.
  std::unique_ptr<ZipFileSystem> fs(new ZipFileSystem(*opened.value(), std::move(tree), std::move(password)));
  fs->archive_path_ = archive_path;
  fs->owned_ = std::move(opened.value());
  return fs;
}

Status ZipFileSystem::reload() {
  // Opened before anything is replaced, so a failure leaves the present tree and archive usable
  // together.
  auto opened = ZipArchive::open(archive_path_);
  if (!opened) return opened.error();
  tree_ = whole_tree(*opened.value());
  owned_ = std::move(opened.value());
  archive_ = owned_.get();
  return {};
}

// The rewrite has already run when this is entered, because its result is the argument. After a
// failed one the present tree is kept.
Status ZipFileSystem::change(const Status& outcome) {
  if (!outcome) return outcome;
  return reload();
}

Status ZipFileSystem::mkdir(const std::string& path, const JobHooks&) {
  if (archive_path_.empty()) return Error::msg(kReadOnly);
  if (tree_.find(path) != nullptr) return exists();
  return change(new_entry(archive_path_, path, true));
}

Status ZipFileSystem::remove(const std::string& path, const JobHooks&) {
  if (archive_path_.empty()) return Error::msg(kReadOnly);
  const auto* node = tree_.find(path);
  if (node == nullptr) return not_found();
  if (node->folder && !node->children.empty()) return Error::msg("폴더가 비어 있지 않습니다");
  auto removed = zipfs::remove(archive_path_, {{path, node->folder}});
  return change(removed ? Status() : Status(removed.error()));
}

Status ZipFileSystem::rename(const std::string& from, const std::string& to, bool replace, const JobHooks& hooks) {
  if (archive_path_.empty()) return Error::msg(kReadOnly);
  const auto* node = tree_.find(from);
  if (node == nullptr) return not_found();
  // Copied now, because remove() below reloads the tree and leaves `node` and `target` dangling.
  bool folder = node->folder;
  if (const auto* target = tree_.find(to)) {
    if (!replace || target->folder) return exists();
    if (auto removed = remove(to, hooks); !removed) return removed;
  }
  auto renamed = zipfs::rename(archive_path_, {{from, to, folder}});
  return change(renamed ? Status() : Status(renamed.error()));
}

Status ZipFileSystem::write_from(const std::string& local_file, const std::string& path, const JobHooks&) {
  if (archive_path_.empty()) return Error::msg(kReadOnly);
  return change(put_file(archive_path_, local_file, path));
}

std::string ZipFileSystem::child(const std::string& dir, const std::string& name) const {
  return dir.empty() ? name : dir + "/" + name;
}

}  // namespace bm::zipfs

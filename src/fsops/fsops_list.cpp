#include "fsops/fsops_list.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "base/os_error.h"
#include "fsops/fsops_stat_work.h"
#include "fsops/fsops_walk.h"

namespace bm::fsops {

namespace {

std::string cannot_open_folder(int err) { return "폴더를 열 수 없습니다: " + os_error_text(err); }

struct OpenedFolder {
  UniqueFd fd;
  int error = 0;
};

OpenedFolder open_start_folder(const std::string& path) {
  if (has_nul(path)) return {UniqueFd(), EINVAL};
  UniqueFd fd = open_folder(path.c_str(), true);
  int err = fd.valid() ? 0 : errno;
  return {std::move(fd), err};
}

}  // namespace

size_t FolderListing::present_count() const {
  size_t count = 0;
  for (const auto& batch : batches) {
    for (const auto& meta : batch->metas) count += meta.present;
  }
  return count;
}

bool read_folder_part(int fd, FolderReader& reader, FolderListing& listing, size_t wanted) {
  auto work = std::make_shared<StatWork>(fd);
  size_t names = 0;
  bool more = true;
  while (names < wanted) {
    auto batch = std::make_unique<ListedBatch>();
    if (!reader.read_batch(fd, batch->names)) {
      more = false;
      break;
    }
    batch->metas.resize(batch->names.size());
    names += batch->metas.size();
    work->add(*batch, 0);
    listing.batches.push_back(std::move(batch));
  }
  work->wait_part(0);
  return more;
}

Result<UniqueFd> open_listed_folder(const std::string& path) {
  OpenedFolder folder = open_start_folder(path);
  if (!folder.fd.valid()) return Error::msg(cannot_open_folder(folder.error));
  return std::move(folder.fd);
}

Result<FolderListing> list_folder(const std::string& path) {
  auto fd = open_listed_folder(path);
  if (!fd.ok()) return fd.error();
  FolderListing listing;
  listing.prefix = join_path(path, "");
  FolderReader reader(64 * 1024);
  (void)read_folder_part(fd.value().get(), reader, listing, SIZE_MAX);
  return listing;
}

Result<std::vector<FileEntry>> list_dir(const std::string& path) {
  auto listing = list_folder(path);
  if (!listing.ok()) return listing.error();
  std::vector<FileEntry> entries;
  entries.reserve(listing.value().present_count());
  listing.value().each_present([&](std::string_view name, const EntryMeta& meta) {
    entries.push_back(entry_from_meta(name, join_path(listing.value().prefix, name), name, meta));
  });
  return entries;
}

namespace {

// One folder of the tree below the starting folder. Folders are read on a
// few threads first; the answer is then put together in walk order, reading
// on the spot any folder the threads did not reach.
struct FolderNode {
  FolderNode(std::string p, std::string r) : path(std::move(p)), relative(std::move(r)) {}

  std::string path;      // as opened
  std::string relative;  // below the starting folder, '/' between parts
  bool walked = false;
  std::vector<FileEntry> files;          // its non-folder entries, enumeration order
  std::vector<FolderNode*> subfolders;   // in the order found
};

// Owns the nodes one thread creates; nodes never own each other, so a deep
// tree is freed without deep recursion.
using NodePool = std::vector<std::unique_ptr<FolderNode>>;

std::string relative_name(const std::string& parent, std::string_view name) {
  if (parent.empty()) return std::string(name);
  return join_path(parent, name);
}

struct WalkedEntry {
  enum Kind : unsigned char { unread, folder, listed } kind = unread;
  FileEntry entry;
};

// Metadata of every entry of one open folder, read through its handle.
std::vector<WalkedEntry> walk_entries(int fd, const FolderNames& names, const FolderNode& at) {
  std::vector<WalkedEntry> walked(names.size());
  for_each_chunk(names.size(), [&](size_t begin, size_t end) {
    struct statx st;
    for (size_t i = begin; i < end; ++i) {
      if (!stat_entry(fd, names.c_name(i), st)) continue;
      if (mode_is_dir(st.stx_mode)) {
        walked[i].kind = WalkedEntry::folder;
        continue;
      }
      std::string_view name = names.name(i);
      walked[i].entry =
          entry_from_stat(relative_name(at.relative, name), join_path(at.path, name), name, st);
      walked[i].kind = WalkedEntry::listed;
    }
  });
  return walked;
}

class TreeReader {
 public:
  // Reads one folder into its node; an unreadable folder stays empty.
  void read(FolderNode& node, UniqueFd fd, NodePool& pool) {
    node.walked = true;
    if (!fd.valid()) fd = open_folder(node.path.c_str(), false);
    if (!fd.valid()) return;
    names_.clear();
    reader_.read_all(fd.get(), names_);
    std::vector<WalkedEntry> walked = walk_entries(fd.get(), names_, node);
    node.files.reserve(walked.size());
    for (size_t i = 0; i < walked.size(); ++i) {
      if (walked[i].kind == WalkedEntry::folder) {
        std::string_view name = names_.name(i);
        pool.push_back(
            std::make_unique<FolderNode>(join_path(node.path, name), relative_name(node.relative, name)));
        node.subfolders.push_back(pool.back().get());
      } else if (walked[i].kind == WalkedEntry::listed) {
        node.files.push_back(std::move(walked[i].entry));
      }
    }
  }

 private:
  FolderReader reader_{64 * 1024};
  FolderNames names_;
};

// Reads folders below the start on a few threads until about `limit` files
// are in hand; the assembly reads whatever else it needs.
void read_ahead(const std::vector<FolderNode*>& first, size_t limit, std::vector<NodePool>& pools) {
  WorkQueue<FolderNode*> queue(first);
  std::atomic<size_t> files{0};
  pools.resize(walk_thread_count());
  run_on_walk_threads([&](size_t thread) {
    TreeReader reader;
    std::vector<FolderNode*> found;
    FolderNode* node = nullptr;
    while (queue.take(node)) {
      reader.read(*node, UniqueFd(), pools[thread]);
      found = node->subfolders;
      if ((files += node->files.size()) >= limit) queue.close();
      queue.give_back(found);
    }
  });
}

size_t files_read(const FolderNode& root, const std::vector<NodePool>& pools) {
  size_t count = root.files.size();
  for (const auto& pool : pools) {
    for (const auto& node : pool) count += node->files.size();
  }
  return count;
}

}  // namespace

Result<std::vector<FileEntry>> list_dir_recursive(const std::string& path, size_t limit) {
  OpenedFolder start = open_start_folder(path);
  if (!start.fd.valid()) return Error::msg(cannot_open_folder(start.error));

  FolderNode root(path, "");
  NodePool own;
  TreeReader reader;
  reader.read(root, std::move(start.fd), own);
  std::vector<NodePool> pools;
  if (!root.subfolders.empty() && root.files.size() < limit) read_ahead(root.subfolders, limit, pools);

  // The answer: a folder's files, then its subfolders, the one found last first.
  std::vector<FileEntry> result;
  result.reserve(std::min(limit, files_read(root, pools)));
  std::vector<FolderNode*> stack = {&root};
  while (!stack.empty()) {
    FolderNode* node = stack.back();
    stack.pop_back();
    if (!node->walked) reader.read(*node, UniqueFd(), own);
    for (auto& file : node->files) {
      if (result.size() >= limit) return result;
      result.push_back(std::move(file));
    }
    stack.insert(stack.end(), node->subfolders.begin(), node->subfolders.end());
  }
  return result;
}

}  // namespace bm::fsops

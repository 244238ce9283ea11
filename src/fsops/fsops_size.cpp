/*
 * Adds up the sizes of regular files below a folder by walking it on several threads. Each visitor
 * keeps its own sum and hands subfolders back to the walk, so no counter is shared; dir_size adds
 * the sums once the walk has returned.
 */
#include "fsops/fsops_size.h"

#include "base/os_error.h"
#include "fsops/fsops_entry.h"
#include "fsops/fsops_walk.h"

namespace bm::fsops {

namespace {

// Sums the regular files of the folders one walking thread visits.
struct SizeVisitor {
  uint64_t bytes = 0;

  void visit(int fd, const WalkFolder& at, const FolderNames& names, std::vector<WalkFolder>& subfolders) {
    struct statx st;
    for (size_t i = 0; i < names.size(); ++i) {
      unsigned char kind = entry_kind(fd, names, i);
      if (kind == kind_dir) {
        // The type is checked again with the size, since the entry may have been replaced after it
        // was listed.
        subfolders.push_back({join_path(at.path, names.name(i)), {}});
      } else if (kind == kind_regular && stat_entry(fd, names.c_name(i), st, STATX_TYPE | STATX_SIZE) &&
                 S_ISREG(st.stx_mode)) {
        bytes += st.stx_size;
      }
    }
  }
};

}  // namespace

uint64_t dir_size(const std::string& path) {
  if (has_nul(path)) return 0;
  UniqueFd fd = open_folder(path.c_str(), true);
  if (!fd.valid()) return 0;
  uint64_t total = 0;
  auto visitors = walk_tree<SizeVisitor>(fd.get(), path, walk_thread_count(max_metadata_walk_threads));
  for (const auto& visitor : visitors) total += visitor.bytes;
  return total;
}

}  // namespace bm::fsops

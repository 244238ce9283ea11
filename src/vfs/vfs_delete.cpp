/*
 * Deletes selected items one at a time through the verbs of a `FileSystem`. For each item the kind
 * is settled first, then a walk fills two lists, and removal starts only once both are complete.
 * The first failure or cancel ends the job; items finished before it stay deleted, and the error
 * is returned in place of the counts.
 */
#include "vfs/vfs_delete.h"

#include "vfs/vfs_texts.h"

namespace bm::vfs {

namespace {

struct Doomed {
  std::string path;
  EntryKind kind;
};

class TreeDelete {
 public:
  TreeDelete(FileSystem& fs, const DeleteOptions& options, const JobHooks& hooks)
      : fs_(fs), options_(options), texts_(options.texts), hooks_(hooks), verb_hooks_(hooks),
        separators_(options.name_separators.empty() ? std::string(fs.separators()) : options.name_separators) {}

  Status run(const std::vector<TransferItem>& items) {
    for (const auto& item : items) {
      if (hooks_.cancelled()) return cancelled_error();
      auto kind = kind_of(item);
      if (!kind) return kind.error();
      if (kind.value() == EntryKind::Folder) ++report_.selected_folders;
      std::vector<Doomed> files;
      std::vector<Doomed> folders;
      if (auto walked = walk(item.path, kind.value(), files, folders); !walked) return walked;
      for (const auto& file : files) {
        if (auto removed = remove(file); !removed) return removed;
      }
      // Found parents first: from the end, every folder is empty when met.
      for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
        if (auto removed = remove(*it); !removed) return removed;
      }
    }
    return {};
  }

  const DeleteReport& report() const { return report_; }

 private:
  Error cancelled_error() const { return Error::coded(codes::kCancelled, texts_.cancelled); }

  Result<EntryKind> kind_of(const TransferItem& item) {
    // A kind given by the caller spares a `stat`. Either way a link keeps its own kind, so a link
    // to a folder is removed as one entry and never walked.
    if (item.kind) return *item.kind;
    auto st = fs_.stat(item.path, verb_hooks_);
    if (!st) return Error{st.error().code, fill(texts_.file_failed, {item.path, st.message()})};
    return st.value().kind;
  }

  Status walk(const std::string& root, EntryKind kind, std::vector<Doomed>& files, std::vector<Doomed>& folders) {
    if (kind != EntryKind::Folder) {
      files.push_back({root, kind});
      return {};
    }
    std::vector<std::pair<std::string, int>> pending{{root, 0}};
    while (!pending.empty()) {
      if (hooks_.cancelled()) return cancelled_error();
      // Moved into locals before the pop, which destroys the element, and before later pushes,
      // which may reallocate the vector.
      auto [path, depth] = std::move(pending.back());
      pending.pop_back();
      // The root has depth 0, so with a limit of 3 a folder three levels below it is refused. This
      // ends the walk before anything of the item is removed.
      if (depth >= kMaxDepth) return Error::msg(fill(texts_.too_deep, {path}));
      // Recorded before its children are even listed, which the reverse removal in `run` relies
      // on. If a holds b and c, in that order, the stack yields a, c, b, and removal goes b, c, a.
      folders.push_back({path, EntryKind::Folder});
      auto children = fs_.list(path, verb_hooks_);
      if (!children) return Error{children.error().code, fill(texts_.list_failed, {path, children.message()})};
      for (const auto& child : children.value()) {
        // A name that cannot be addressed is never joined into a path.
        if (!trusted_name(child.name, separators_)) continue;
        std::string child_path = fs_.child(path, child.name);
        if (child.kind == EntryKind::Folder) {
          pending.push_back({std::move(child_path), depth + 1});
        } else {
          files.push_back({std::move(child_path), child.kind});
        }
      }
    }
    return {};
  }

  Status remove(const Doomed& entry) {
    if (hooks_.cancelled()) return cancelled_error();
    bool folder = entry.kind == EntryKind::Folder;
    if (auto removed = fs_.remove_as(entry.path, entry.kind, verb_hooks_); !removed) {
      const std::string& text = folder ? texts_.folder_failed : texts_.file_failed;
      return Error{removed.error().code, fill(text, {entry.path, removed.message()})};
    }
    // Counts only after the verb succeeded; links and other non-folders count as files.
    ++(folder ? report_.folders : report_.files);
    return {};
  }

  FileSystem& fs_;
  // Held by reference, as are the texts inside it, so the caller's options must outlive this
  // object.
  const DeleteOptions& options_;
  const DeleteTexts& texts_;
  const JobHooks& hooks_;
  VerbHooks verb_hooks_;
  std::string separators_;
  DeleteReport report_;
};

}  // namespace

Result<DeleteReport> delete_tree(FileSystem& fs, const std::vector<TransferItem>& items,
                                 const DeleteOptions& options, const JobHooks& hooks) {
  TreeDelete deletion(fs, options, hooks);
  if (auto status = deletion.run(items); !status) return status.error();
  return deletion.report();
}

}  // namespace bm::vfs

// copy_items and move_items: checks, the per-source steps and the results.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/os_error.h"
#include "fsops/fsops_write.h"
#include "fsops/fsops_write_util.h"

namespace bm::fsops {

namespace {

constexpr const char* kNoDestination = "대상 폴더가 존재하지 않습니다";
constexpr const char* kBadPath = "잘못된 경로";

// Paths holding a NUL byte are refused before any system call: the system
// would read them cut short, as another path.
Status refuse_nul_paths(const std::vector<std::string>& sources, const std::string& dest_dir) {
  if (has_nul(dest_dir)) return Error::msg(kNoDestination);
  for (const auto& src : sources) {
    if (has_nul(src)) return Error::msg("복사 실패 " + path_text(src) + ": " + os_text(EINVAL));
  }
  return {};
}

// The checks both jobs make first; answers the destination resolved (nullopt
// inside when it cannot be resolved).
Result<std::optional<std::string>> check_destination(const std::vector<std::string>& sources,
                                                     const std::string& dest_dir) {
  if (auto failure = refuse_nul_paths(sources, dest_dir); !failure) return failure.error();
  if (!is_dir_follow(dest_dir)) return Error::msg(kNoDestination);
  return canonical_path(dest_dir);
}

struct MoveJob {
  const std::string& dest_dir;
  ConflictPolicy policy;
  const JobHooks& hooks;
  const CopyOptions& options;
  FileOpResult result;
};

// Moves `src` to `target` by one rename, else by copy and removal. With
// `next_free`, a name another job takes first gives way to the next free one.
Status move_one(MoveJob& job, const std::string& src, std::string& target, Placement placement,
                const NextFreeName& next_free = {}) {
  int err = claim_free_name(target, next_free, [&src, placement](const std::string& name) {
    return rename_into_place(src, name, placement);
  });
  if (err == 0) return {};
  if (err == EEXIST && placement == Placement::Fresh && stat_nofollow(target)) {
    return Error::msg("이동 실패 " + path_text(src) + ": " + os_text(err));
  }
  TreeTransfer tree(ConflictPolicy::Overwrite, job.hooks, job.options, "copy", count_files(src));
  if (auto failure = tree.transfer(src, target, TreeMode::Move, err == EXDEV); !failure) return failure;
  return tree.finish();
}

// Overwriting a file with a folder: the file is set aside first and removed
// only once the folder is in place, so a failed move loses nothing.
Status move_over_file(MoveJob& job, const std::string& src, std::string& target) {
  std::string aside = temp_name_beside(target, "aside");
  if (::rename(target.c_str(), aside.c_str()) != 0) return Error::msg("덮어쓰기 실패: " + os_text(errno));
  if (auto failure = move_one(job, src, target, Placement::Fresh); !failure) {
    ::rename(aside.c_str(), target.c_str());
    return failure;
  }
  if (::unlink(aside.c_str()) != 0) return Error::msg("덮어쓰기 실패: " + os_text(errno));
  return {};
}

Status merge_folders(MoveJob& job, const std::string& src, const std::string& target) {
  TreeTransfer tree(job.policy, job.hooks, job.options, "copy", count_files(src));
  if (auto failure = tree.transfer(src, target, TreeMode::Move); !failure) return failure;
  if (auto failure = tree.finish(); !failure) return failure;
  job.result.skipped += tree.skipped();
  job.result.processed += 1;
  job.result.undo.push_back({src, target, false});
  return {};
}

// One source of a move: the checks, the policy, then the move itself.
// `moved` is false when the policy skipped the source.
Status move_source(MoveJob& job, const std::string& src, const std::optional<std::string>& dest_real,
                   std::string& target, bool& moved) {
  moved = false;
  if (job.hooks.cancelled()) return cancelled_error();
  if (auto failure = refuse_into_itself(src, dest_real); !failure) return failure;
  auto name = final_name(src);
  if (!name) return Error::msg(kBadPath);
  target = join_path(job.dest_dir, *name);
  auto src_real = canonical_path(src);
  auto target_real = canonical_path(target);
  if (src_real && target_real && *src_real == *target_real) {
    return Error::msg("원본과 대상이 같습니다: " + path_text(*name));
  }
  auto existing = stat_follow(target);
  if (!existing) {
    moved = true;
    bool dangling = stat_nofollow(target).has_value();
    return move_one(job, src, target, dangling ? Placement::Replace : Placement::Fresh);
  }
  bool src_is_dir = is_dir_follow(src);
  if (src_is_dir && S_ISDIR(existing->st_mode)) {
    if (auto failure = merge_folders(job, src, target); !failure) return failure;
    return {};  // counted by the merge, no move event
  }
  switch (conflict_action(job.policy, [&] { return is_newer(src, target); })) {
    case ConflictAction::Skip:
      job.result.skipped += 1;
      return {};
    case ConflictAction::Rename: {
      const std::string clashed = target;
      const uint32_t max_n = job.options.max_numbered_name;
      auto free_name = free_name_now(clashed, max_n);
      if (!free_name) return Error::msg("이동 실패 " + path_text(src) + ": " + os_text(EEXIST));
      target = *free_name;
      moved = true;
      return move_one(job, src, target, Placement::Fresh,
                      [&clashed, max_n] { return free_name_now(clashed, max_n); });
    }
    case ConflictAction::Replace:
      break;
  }
  if (!S_ISREG(existing->st_mode)) {
    return Error::msg("대상에 같은 이름의 폴더가 이미 있습니다: " + path_text(*name));
  }
  moved = true;
  if (src_is_dir) return move_over_file(job, src, target);
  return move_one(job, src, target, Placement::Replace);
}

void report_move(MoveJob& job, const std::string& src, const std::string& target, uint64_t k,
                 uint64_t n) {
  job.result.processed += 1;
  job.result.undo.push_back({src, target, true});
  // The item is named as the user chose it, also when it took a free name.
  job.hooks.progress_of("move", path_text(final_name(src).value_or("")), k, n);
}

}  // namespace

Result<FileOpResult> copy_items(const std::vector<std::string>& sources, const std::string& dest_dir,
                                ConflictPolicy policy, const JobHooks& hooks,
                                const CopyOptions& options) {
  auto dest_real = check_destination(sources, dest_dir);
  if (!dest_real.ok()) return dest_real.error();
  uint64_t total = 0;
  for (const auto& src : sources) {
    if (auto failure = refuse_into_itself(src, dest_real.value()); !failure) return failure.error();
    total += count_files(src);
  }
  TreeTransfer tree(policy, hooks, options, "copy", total);
  tree.add_destination(dest_dir);
  FileOpResult result;
  for (const auto& src : sources) {
    auto name = final_name(src);
    if (!name) return Error::msg(kBadPath);
    std::string target = join_path(dest_dir, *name);
    if (tree.claimed(target)) tree.drain();
    bool existed = exists_follow(target);
    tree.claim(target);
    if (auto failure = tree.transfer(src, target, TreeMode::Copy); !failure) return failure.error();
    result.undo.push_back({src, target, !existed});
  }
  if (auto failure = tree.finish(); !failure) return failure.error();
  result.processed = tree.processed();
  result.skipped = tree.skipped();
  return result;
}

Result<FileOpResult> move_items(const std::vector<std::string>& sources, const std::string& dest_dir,
                                ConflictPolicy policy, const JobHooks& hooks,
                                const CopyOptions& options) {
  auto dest_real = check_destination(sources, dest_dir);
  if (!dest_real.ok()) return dest_real.error();
  MoveJob job{dest_dir, policy, hooks, options, {}};
  for (size_t i = 0; i < sources.size(); ++i) {
    std::string target;
    bool moved = false;
    if (auto failure = move_source(job, sources[i], dest_real.value(), target, moved); !failure) return failure.error();
    if (moved) report_move(job, sources[i], target, i + 1, sources.size());
  }
  return job.result;
}

}  // namespace bm::fsops

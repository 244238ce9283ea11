#pragma once
// Whole-tree work over `FileSystem`: copying or moving a selection from one
// file system into a folder of another (downloads, uploads, and between two
// non-local places), and deleting trees.
//
// A transfer first walks the whole selection (folders before their contents,
// in listing order), so the total is known before the first byte moves; then
// makes the folders; then places the files one after the other. Every name
// that came from a source listing is untrusted: one that could leave the
// target folder is left out and reported, never written. Each file is written
// under a temporary name beside its target and renamed into place, so a
// cancelled or failed file leaves no partial file and keeps an old target.
// Progress counts files: one event before each file (done = files finished)
// and one after it, `current` being the file's relative path.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/conflict_policy.h"
#include "base/job_hooks.h"
#include "base/result.h"
#include "vfs/vfs.h"

namespace bm::vfs {

// One selected source. `kind` given by the caller (a remote selection says
// what each item is) spares a `stat`; absent, the source file system is asked.
struct TransferItem {
  std::string path;
  std::optional<EntryKind> kind;
};

// The texts a family answers; each "{}" is filled in order, "{0}", "{1}" …
// by the index of the value.
struct TransferTexts {
  std::string cancelled = "취소되었습니다";
  std::string no_destination = "대상 폴더가 존재하지 않습니다";
  std::string read_failed = "'{}' 다운로드 실패: {}";     // relative path, the verb's message
  std::string write_failed = "'{}' 업로드 실패: {}";      // relative path, the verb's message
  std::string mkdir_failed = "'{}' 폴더 생성 실패: {}";   // relative path, the reason
  std::string source_delete_failed = "원본 '{}' 삭제 실패: {}";  // source path, the verb's message
  std::string folder_in_the_way = "대상에 같은 이름의 폴더가 이미 있습니다: {}";  // relative path
  std::string file_in_the_way = "같은 이름의 파일이 이미 있습니다";
  std::string no_free_name = "'{}' 복사 실패: 비어 있는 번호 이름이 없습니다";  // relative path
  std::string too_deep = "'{}' 폴더가 너무 깊습니다";  // relative path
};

struct TransferOptions {
  ConflictPolicy policy = ConflictPolicy::Overwrite;
  bool move = false;  // each source file is removed once placed, emptied folders at the end
  char progress_separator = '/';  // between the names of `current` in progress events
  // Sending to a server: a destination folder that is missing there is not
  // looked for first; the first file placed in it fails with its own
  // `write_failed` text, naming the file.
  bool destination_left_to_files = false;
  uint32_t max_numbered_name = 99999;
  // A private local folder for copies between two non-local file systems;
  // empty: one is made under $TMPDIR and removed at the end.
  std::string staging_dir;
  TransferTexts texts;
};

struct Placed {
  std::string source;
  std::string target;
};

struct TransferReport {
  uint64_t files = 0;    // files placed
  uint64_t skipped = 0;  // files the conflict policy left alone
  std::vector<Placed> placed;
  // Relative paths ('/' between names) left out, with what lay below them:
  std::vector<std::string> untrusted;  // names that could leave the target folder
  std::vector<std::string> left_out;   // links, devices and sources that cannot be read
};

// Copies (or, with `options.move`, moves) the items into `dest_dir` of `to`,
// which must be a folder. Answers the report, or the first failure.
// Between two local file systems the local tree engine (`local_tree.h`) does
// the work: copies on a few threads, modes, times and extended attributes
// kept, moves by rename where one suffices, a folder never into itself; its
// failures carry the local copy's texts, progress names the file, and a
// folder moved whole by one rename is one `placed` entry.
Result<TransferReport> transfer_tree(FileSystem& from, const std::vector<TransferItem>& items,
                                     FileSystem& to, const std::string& dest_dir,
                                     const TransferOptions& options, const JobHooks& hooks);

// A name from a listing that may be written inside a target folder: not
// empty, ".", "..", no NUL, and none of the separators (so never absolute).
bool trusted_name(std::string_view name, std::string_view separators);

}  // namespace bm::vfs

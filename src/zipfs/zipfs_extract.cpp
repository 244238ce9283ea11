// Extraction: the selection becomes a tree of the archive (each entry under
// its path relative to the folder the selection was made in), which the
// transfer engine copies onto the local disk.
#include <sys/stat.h>

#include <cerrno>
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "base/folder_chain.h"
#include "base/os_error.h"
#include "vfs/vfs_local.h"
#include "vfs/vfs_transfer.h"
#include "zipfs/zipfs.h"
#include "zipfs/zipfs_extract_fresh.h"
#include "zipfs/zipfs_vfs.h"

namespace bm::zipfs {

namespace {

const char* const kCancelled = "작업이 취소되었습니다";

// How much of an encrypted entry is read to tell a wrong password from the
// right one: all of a small entry (its checksum decides), and far more of a
// large one than a wrongly decrypted Deflate stream ever survives.
constexpr size_t kPasswordProbe = 1 << 20;

// The header check of an encrypted entry lets some wrong passwords through
// (traditional encryption about one in 256, AES one in 65,536); with such a
// password the data decrypts to noise that fails to inflate or to match its
// checksum. A failure here, after the header check passed, is the password's.
bool data_opens(EntryData& data) {
  std::vector<char> buffer(64 * 1024);
  for (size_t read = 0; read < kPasswordProbe;) {
    auto got = data.read(buffer.data(), buffer.size());
    if (!got) return false;
    if (got.value() == 0) return true;
    read += got.value();
  }
  return true;
}

// The first selected encrypted entry must open with the password.
Status check_password(ZipArchive& archive, const Selection& selection, const std::optional<std::string>& password) {
  for (size_t i = 0; i < archive.entries().size(); ++i) {
    if (!archive.local_header(i)) continue;
    const auto& entry = archive.entries()[i];
    std::string path = entry_path(entry);
    if (!entry.encrypted() || path.empty() || !selection.selects(path)) continue;
    if (!password) return Error::coded("PASSWORD_REQUIRED", "PASSWORD_REQUIRED");
    auto data = archive.open_data(i, password);
    bool wrong = data ? !data_opens(*data.value()) : data.error().code == codes::kWrongPassword;
    if (wrong) return Error::coded("PASSWORD_WRONG", "PASSWORD_WRONG");
    if (!data) return Error::msg("암호 확인 실패: " + data.message());
    return {};
  }
  return {};
}

// A selected file entry: its archive path and where the tree holds it.
struct PlantedFile {
  std::string entry_path;
  std::string tree_path;
};

// The selected entries whose names may be written; the others are never
// written and are named in `skipped`.
Result<ZipTree> plant_selection(ZipArchive& archive, const Selection& selection, const std::string& strip_prefix,
                                std::vector<PlantedFile>& files, std::vector<std::string>& skipped) {
  ZipTree tree;
  for (size_t i = 0; i < archive.entries().size(); ++i) {
    if (auto header = archive.local_header(i); !header) return header.error();
    const auto& entry = archive.entries()[i];
    std::string path = entry_path(entry);
    if (path.empty() || !selection.selects(path)) continue;
    std::string relative = strip_selection_prefix(path, strip_prefix);
    bool planted = trusted_entry_name(entry.name) && tree.plant(relative, i, entry.is_folder());
    if (!planted) {
      skipped.push_back(path);
    } else if (!entry.is_folder()) {
      files.push_back({path, ZipTree::canonical(relative)});
    }
  }
  return tree;
}

// Planted files the engine did not place (a link in the destination, say)
// are named too: a move must not remove them from the archive.
void name_unplaced(const std::vector<PlantedFile>& files, const vfs::TransferReport& report,
                   std::vector<std::string>& skipped) {
  std::unordered_set<std::string> placed;
  for (const auto& item : report.placed) placed.insert(item.source);
  for (const auto& file : files) {
    if (placed.count(file.tree_path) == 0) skipped.push_back(file.entry_path);
  }
}

// Written all at once, every file the tree holds is placed; a planted file
// whose name became a folder (other entries lie below it) is not.
void name_overruled(const std::vector<PlantedFile>& files, const ZipTree& tree, std::vector<std::string>& skipped) {
  for (const auto& file : files) {
    const ZipTree::Node* node = tree.find(file.tree_path);
    if (node == nullptr || node->folder) skipped.push_back(file.entry_path);
  }
}

// The engine reports before and after each file; the job hears after each.
class FileDoneHooks final : public JobHooks {
 public:
  explicit FileDoneHooks(const JobHooks& job) : job_(job) {}
  bool cancelled() const override { return job_.cancelled(); }
  void progress(std::string_view current, uint64_t done, uint64_t total) const override {
    if (done <= reported_) return;
    reported_ = done;
    auto cut = current.rfind('/');
    job_.progress(cut == std::string_view::npos ? current : current.substr(cut + 1), done, total);
  }

 private:
  const JobHooks& job_;
  mutable uint64_t reported_ = 0;
};

vfs::TransferOptions extraction_options() {
  vfs::TransferOptions options;
  options.policy = ConflictPolicy::Overwrite;
  options.texts.cancelled = kCancelled;
  options.texts.read_failed = "'{}' 추출 실패: {}";
  options.texts.write_failed = "'{}' 생성 실패: {}";
  options.texts.mkdir_failed = "'{}' 폴더 생성 실패: {}";
  options.texts.folder_in_the_way = "'{}' 생성 실패: " + os_error_text(EISDIR);
  return options;
}

// The answer for a failed extraction: the cancellation, the reader's own
// text, or the failure as worded.
Error failure_of(const Error& error, const ZipFileSystem& zip, const JobHooks& hooks) {
  if (error.code == vfs::codes::kCancelled || hooks.cancelled()) return Error::coded(codes::kCancelled, kCancelled);
  if (zip.read_failure()) return Error::msg(*zip.read_failure());
  return Error::msg(error.message);
}

}  // namespace

Selection::Selection(const std::vector<Target>& targets) {
  for (const auto& target : targets) {
    if (target.is_dir) {
      folders_.push_back(target.path);
      prefixes_.push_back(target.path + "/");
    } else {
      files_.push_back(target.path);
    }
  }
  std::sort(files_.begin(), files_.end());
  std::sort(folders_.begin(), folders_.end());
}

bool Selection::selects(const std::string& path) const {
  if (std::binary_search(files_.begin(), files_.end(), path)) return true;
  if (std::binary_search(folders_.begin(), folders_.end(), path)) return true;
  for (const auto& prefix : prefixes_) {
    if (path.compare(0, prefix.size(), prefix) == 0) return true;
  }
  return false;
}

std::string strip_selection_prefix(const std::string& path, const std::string& strip_prefix) {
  if (strip_prefix.empty()) return path;
  std::string strip = strip_prefix + "/";
  if (path.size() >= strip.size() && path.compare(0, strip.size(), strip) == 0) return path.substr(strip.size());
  return path;
}

Result<ZipReport> extract(const ExtractRequest& request, const JobHooks& hooks) {
  auto opened = ZipArchive::open(request.archive_path);
  if (!opened) return opened.error();
  ZipArchive& archive = *opened.value();
  Selection selection(request.targets);
  if (auto checked = check_password(archive, selection, request.password); !checked) return checked.error();
  ZipReport done;
  std::vector<PlantedFile> files;
  auto tree = plant_selection(archive, selection, request.strip_prefix, files, done.skipped);
  if (!tree) return tree.error();
  std::vector<vfs::TransferItem> items;
  for (const auto& name : tree.value().root_names()) items.push_back({name, std::nullopt});
  if (items.empty()) return done;

  if (has_nul(request.dest_dir)) return Error::msg("대상 폴더가 존재하지 않습니다");
  (void)make_folder_chain(request.dest_dir);  // what cannot be made fails the first write, named
  ZipFileSystem zip(archive, std::move(tree.value()), request.password);
  FileDoneHooks file_hooks(hooks);
  auto fresh = extract_into_fresh(zip, request.dest_dir, file_hooks);
  if (fresh) {
    done.files = fresh.value();
    name_overruled(files, zip.tree(), done.skipped);
    return done;
  }
  if (fresh.error().code != kFreshNotPossible) return failure_of(fresh.error(), zip, hooks);
  vfs::LocalFileSystem local(vfs::LocalFileSystem::Links::Keep);
  auto report = vfs::transfer_tree(zip, items, local, request.dest_dir, extraction_options(), file_hooks);
  if (!report) return failure_of(report.error(), zip, hooks);
  done.files = report.value().files;
  name_unplaced(files, report.value(), done.skipped);
  return done;
}

}  // namespace bm::zipfs

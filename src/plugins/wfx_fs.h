#pragma once
// A WFX plug-in's file system as a `vfs::FileSystem`, so uploads and
// downloads run on the shared transfer engine. Paths are the plug-in's own:
// '\' before each name, the root a single '\'. Every verb calls the plug-in
// directly, so the whole transfer runs as one job on the wfx thread.
#include <map>
#include <set>
#include <string>

#include "plugins/wfx_host.h"
#include "vfs/vfs.h"

namespace bm::plugins {

class WfxFileSystem final : public vfs::FileSystem {
 public:
  explicit WfxFileSystem(const WfxPlugin& plugin) : plugin_(plugin) {}

  Result<std::vector<vfs::Entry>> list(const std::string& dir, const JobHooks& hooks) override;
  Result<vfs::Entry> stat(const std::string& path, const JobHooks& hooks) override;
  Status mkdir(const std::string& path, const JobHooks& hooks) override;
  Status remove(const std::string& path, const JobHooks& hooks) override;
  Status remove_as(const std::string& path, vfs::EntryKind kind, const JobHooks& hooks) override;
  Status rename(const std::string& from, const std::string& to, bool replace, const JobHooks& hooks) override;
  Status read_to(const std::string& path, const std::string& local_file, const JobHooks& hooks) override;
  Status write_from(const std::string& local_file, const std::string& path, const JobHooks& hooks) override;

  std::string child(const std::string& dir, const std::string& name) const override;
  std::string_view separators() const override { return "\\"; }
  // The plug-in writes its remote files as it sees fit; it may not rename.
  bool writes_atomically() const override { return true; }

 private:
  const WfxPlugin& plugin_;
  // What this transfer has listed or written so far, so that looking up an
  // entry costs one listing of its folder, not one per file.
  std::map<std::string, vfs::Entry> known_;
  std::set<std::string> listed_;
};

}  // namespace bm::plugins

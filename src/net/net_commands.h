#pragma once
// The pieces of the remote commands that tests and the transfer jobs share.
#include <cstdint>
#include <string>
#include <vector>

#include "base/command.h"
#include "base/module_setup.h"
#include "net/net_remote_fs.h"

namespace bm::net {

struct DeleteItem {
  std::string path;  // server path
  bool is_dir = false;
};

// Deletes files, and folders with everything inside them (each folder walked
// whole first; links are files, never followed). Answers the count of selected entries and of the files
// inside selected folders, or the first failure.
Result<uint32_t> delete_remote_items(RemoteFs& fs, const std::vector<DeleteItem>& items);

// Copies one remote file into `dest_dir` (made when missing) under
// `local_name`, through a temporary name; answers the local path.
Result<std::string> fetch_remote_file(const NetConfig& config, const std::string& remote_path,
                                      const std::string& local_name, const std::string& dest_dir);

Reply net_upload_body(CommandContext& ctx, const Args& args);
Reply net_download_body(CommandContext& ctx, const Args& args);

void register_net_commands(ModuleSetup& setup);

}  // namespace bm::net

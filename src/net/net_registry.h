#pragma once
// Registered SFTP and FTP connections: their settings as the front end sends
// them (never a password), the process-wide table of them, the rule that
// turns a front-end path into a server path, and the records every remote
// listing and selection shares.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "vfs/remote_entry.h"

namespace bm::net {

struct NetConfig {
  std::string id;
  std::string protocol;  // "ftp" in any letter case: FTP; anything else: SFTP
  std::string host;
  uint16_t port = 0;
  std::string username;
  std::string auth_type;  // "key" (SFTP), "anonymous" (FTP), else password
  std::optional<std::string> key_path;
  std::optional<std::string> remote_root;
};

// A NetConfig from the checked argument object (camelCase keys).
NetConfig net_config_from_json(const bm::Json& object);

bool is_ftp(const NetConfig& config);

// The keychain service of a connection's password.
std::string net_password_service(std::string_view conn_id);

inline constexpr const char* kNotRegistered = "등록되지 않은 접속입니다 (설정을 다시 저장해 주세요)";

// Stores the settings under their id; a cached session of that id is dropped
// in the same step.
void register_net_config(NetConfig config);
Result<NetConfig> lookup_net_config(const std::string& conn_id);

// The SSH session cache lives beside the table, under the same lock, which is
// held for one lookup, insertion or removal only.
struct SharedSession;
std::shared_ptr<SharedSession> cached_session(const std::string& conn_id);
// Replaces an entry that appeared meanwhile.
void cache_session(const std::string& conn_id, std::shared_ptr<SharedSession> session);
// True when there was one.
bool drop_cached_session(const std::string& conn_id);

// The server path of a front-end path ('\' or '/' between names) below the
// connection's root folder: "." for the login folder when there is no root.
std::string resolve_remote_path(const std::optional<std::string>& remote_root, std::string_view path);

using vfs::RemoteEntry;
using vfs::remote_entries_json;

struct WfxItem {
  std::string path;  // front-end path, decoded to the bytes it stands for
  bool is_dir = false;
};

std::vector<WfxItem> wfx_items_from_json(const bm::Json& items);

// The part of a front-end path after its last '\' (the whole path without one).
std::string last_backslash_name(std::string_view path);

}  // namespace bm::net

#include "net/net_registry.h"

#include <map>
#include <mutex>

#include "base/path_codec.h"
#include "base/utf8.h"
#include "base/keychain.h"

namespace bm::net {

namespace {

struct ConnectionState {
  std::mutex mutex;
  std::map<std::string, NetConfig> configs;
  std::map<std::string, std::shared_ptr<SharedSession>> sessions;
};

ConnectionState& state() {
  static auto* s = new ConnectionState();  // lives until the process ends
  return *s;
}

std::optional<std::string> optional_text(const bm::Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

NetConfig net_config_from_json(const bm::Json& object) {
  NetConfig config;
  config.id = object.at("id").get<std::string>();
  config.protocol = object.at("protocol").get<std::string>();
  config.host = object.at("host").get<std::string>();
  config.port = object.at("port").get<uint16_t>();
  config.username = object.at("username").get<std::string>();
  config.auth_type = object.at("authType").get<std::string>();
  // A key path is a local path: the page's text back to its bytes.
  if (auto key = optional_text(object, "keyPath")) config.key_path = decode_path(*key);
  config.remote_root = optional_text(object, "remoteRoot");
  return config;
}

bool is_ftp(const NetConfig& config) {
  const std::string& p = config.protocol;
  if (p.size() != 3) return false;
  auto lower = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); };
  return lower(p[0]) == 'f' && lower(p[1]) == 't' && lower(p[2]) == 'p';
}

std::string net_password_service(std::string_view conn_id) {
  return keychain_service(kNetService, {conn_id});
}

void register_net_config(NetConfig config) {
  std::shared_ptr<SharedSession> dropped;  // closed after the lock is released
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (auto it = s.sessions.find(config.id); it != s.sessions.end()) {
    dropped = std::move(it->second);
    s.sessions.erase(it);
  }
  std::string id = config.id;
  s.configs.insert_or_assign(std::move(id), std::move(config));
}

Result<NetConfig> lookup_net_config(const std::string& conn_id) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  auto it = s.configs.find(conn_id);
  if (it == s.configs.end()) return Error::msg(kNotRegistered);
  return it->second;
}

std::shared_ptr<SharedSession> cached_session(const std::string& conn_id) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  auto it = s.sessions.find(conn_id);
  return it == s.sessions.end() ? nullptr : it->second;
}

void cache_session(const std::string& conn_id, std::shared_ptr<SharedSession> session) {
  auto& s = state();
  std::unique_lock lock(s.mutex);
  std::swap(s.sessions[conn_id], session);
  lock.unlock();  // the replaced session, if any, closes here, outside the lock
}

bool drop_cached_session(const std::string& conn_id) {
  std::shared_ptr<SharedSession> dropped;
  auto& s = state();
  std::unique_lock lock(s.mutex);
  auto it = s.sessions.find(conn_id);
  if (it == s.sessions.end()) return false;
  dropped = std::move(it->second);
  s.sessions.erase(it);
  lock.unlock();
  return true;
}

std::string resolve_remote_path(const std::optional<std::string>& remote_root, std::string_view path) {
  while (!path.empty() && path.front() == '\\') path.remove_prefix(1);
  std::string rel(path);
  for (char& c : rel) {
    if (c == '\\') c = '/';
  }
  std::string root(trim_space(remote_root.value_or("")));
  if (root.empty()) return rel.empty() ? "." : rel;
  while (!root.empty() && root.back() == '/') root.pop_back();
  if (rel.empty()) return root.empty() ? "/" : root;
  return root + "/" + rel;
}

std::vector<WfxItem> wfx_items_from_json(const bm::Json& items) {
  std::vector<WfxItem> out;
  for (const auto& item : items) {
    out.push_back({decode_path(item.at("path").get<std::string>()), item.at("isDir").get<bool>()});
  }
  return out;
}

std::string last_backslash_name(std::string_view path) {
  auto cut = path.rfind('\\');
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

}  // namespace bm::net

// WFX plug-in passwords, kept in the keychain under
// "brindlemoss/wfx/<display name>/<connection>", never in our own files.
#include "base/keychain.h"
#include "plugins/wfx_callbacks.h"
#include "plugins/wfx_commands.h"
#include "plugins/wfx_host.h"

namespace bm::plugins {

// Answers a plug-in's password request: its number gives the display name, which together with the
// connection name forms the keychain key. A number with no recorded name is refused before the
// keychain is touched.
int32_t wfx_crypt_proc(int32_t number, int32_t mode, const std::string& connection, const std::string& password,
                       int32_t maxlen, const std::function<void(const std::string&)>& write) {
  auto name = wfx_plugin_name(number);
  if (!name) return FS_FILE_NOTSUPPORTED;
  std::string service = keychain_service(kWfxService, {*name, connection});
  switch (mode) {
    case FS_CRYPT_SAVE_PASSWORD:
      return keychain_store_password(service, password) ? FS_FILE_OK : FS_FILE_WRITEERROR;
    case FS_CRYPT_LOAD_PASSWORD:
    case FS_CRYPT_LOAD_PASSWORD_NO_UI: {
      auto found = keychain_get_password(service);
      if (!found) return FS_FILE_NOTFOUND;
      // Tested after the lookup, so a missing password answers not found even when there is no
      // room for one.
      if (maxlen <= 0) return FS_FILE_WRITEERROR;
      write(*found);
      return FS_FILE_OK;
    }
    // For copy and move, the password argument carries the name of the target connection, not a
    // secret.
    case FS_CRYPT_COPY_PASSWORD:
    case FS_CRYPT_MOVE_PASSWORD: {
      auto found = keychain_get_password(service);
      if (!found) return FS_FILE_NOTFOUND;
      if (!keychain_store_password(keychain_service(kWfxService, {*name, password}), *found)) {
        return FS_FILE_WRITEERROR;
      }
      // The source goes only once the copy is stored, so a failed store leaves it in place.
      if (mode == FS_CRYPT_MOVE_PASSWORD) keychain_delete_password(service);
      return FS_FILE_OK;
    }
    case FS_CRYPT_DELETE_PASSWORD:
      keychain_delete_password(service);
      return FS_FILE_OK;
    default:
      return FS_FILE_NOTSUPPORTED;
  }
}

Reply wfx_creds_delete(const std::string& target) {
  std::string prefix = std::string(kWfxService) + "/";
  // The prefix ends in a slash, so only entries below this service match; a shorter target
  // compares unequal and is refused.
  if (target.compare(0, prefix.size(), prefix) != 0) return Reply::fail("잘못된 자격 증명 대상입니다");
  if (!keychain_delete_password(target)) return Reply::fail("자격 증명을 삭제할 수 없습니다");
  return Reply::ok(nullptr);
}

}  // namespace bm::plugins

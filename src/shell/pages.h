#pragma once
// The answer to a request of one of the application's pages, as both the
// window's page scheme and the loopback host give it.
#include <string>
#include <string_view>

#include "webui/assets.h"

namespace bm {

struct PageAnswer {
  int status = 200;
  std::string content_type;
  std::string body;
};

PageAnswer answer_page_request(const AssetTable& assets, std::string_view url_path);

// The content-security policy of every page: only the application's own
// scripts; local files and board images through their schemes.
std::string content_security_policy();

// The policy of every local file: a document among them opens sandboxed,
// without scripts and without the application's origin, so a file from
// disk can never reach the commands.
inline const char* local_file_policy() { return "sandbox"; }

}  // namespace bm

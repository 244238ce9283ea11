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
// scripts; pictures, media, fonts, styles and frames only from the page's
// own origin, local files (the window's file scheme, the loopback host's
// file route), board images, data: and blob:. Pictures may also come from
// http(s), which Markdown picture targets name; nothing else goes out.
std::string content_security_policy();

// The policy of every local file: a document among them opens sandboxed,
// without scripts and without the application's origin, so a file from
// disk can never reach the commands; it loads nothing but local files and
// embedded data, so opening it tells no server anything.
std::string local_file_policy();

}  // namespace bm

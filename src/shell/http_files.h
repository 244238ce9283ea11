#pragma once
// A local file answered over HTTP, as the loopback host and the window's
// media server give it: one byte range answered 206, a whole file streamed
// in pieces, and the file's policy so a document among them opens sandboxed.
#include <httplib.h>

#include <functional>
#include <string>

namespace bm {

// `type_of` turns the type by extension into the type sent (the media
// server sends only audio and video types as they are).
void send_local_file(const std::string& path, const httplib::Request& req, httplib::Response& res,
                     const std::function<std::string(const std::string&)>& type_of = {});

}  // namespace bm

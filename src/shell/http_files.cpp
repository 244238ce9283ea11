/*
 * Turns the decision of `answer_file_request` into an HTTP response. Headers common to all
 * outcomes are set first; then errors get a short text body, a 206 is read into memory whole, and
 * a 200 is streamed through a callback.
 */
#include "shell/http_files.h"

#include <algorithm>

#include "shell/local_files.h"
#include "shell/pages.h"

namespace bm {

void send_local_file(const std::string& path, const httplib::Request& req, httplib::Response& res,
                     const std::function<std::string(const std::string&)>& type_of) {
  FileAnswer a = answer_file_request(path, req.get_header_value("Range"));
  // The range is answered here, the same way the window's file scheme
  // answers it, so the server must not cut the body a second time.
  const_cast<httplib::Request&>(req).ranges.clear();
  std::string type = type_of && a.status != 404 ? type_of(a.content_type) : a.content_type;
  res.status = a.status;
  res.set_header("Accept-Ranges", "bytes");
  res.set_header("Content-Security-Policy", local_file_policy());
  res.set_header("X-Content-Type-Options", "nosniff");
  if (!a.content_range.empty()) res.set_header("Content-Range", a.content_range);
  if (a.status == 404 || a.status == 416) {
    // Errors go out as plain text, whatever `type_of` returned for a 416.
    res.set_content(a.status == 404 ? "not found" : "", "text/plain");
    return;
  }
  if (a.status == 206) {
    // The file was examined earlier by path and may have gone since, so opening it can still fail.
    auto bytes = read_file_range(path, a.range);
    if (!bytes) {
      res.status = 404;
      res.set_content("not found", "text/plain");
      return;
    }
    res.set_content(std::move(*bytes), type.c_str());
    return;
  }
  // The callback runs after this function has returned, hence the copy of `path`. A 600 KiB file
  // goes out as 256, 256 and 88 KiB when reads are full.
  res.set_content_provider(a.total, type, [path](size_t offset, size_t length, httplib::DataSink& sink) {
    constexpr size_t kChunk = 256 * 1024;
    auto bytes = read_file_range(path, {offset, std::min(length, kChunk)});
    // The full length is already promised, so a file that has shrunk must end the transfer with a
    // failure.
    if (!bytes || bytes->empty()) return false;
    return sink.write(bytes->data(), bytes->size());
  });
}

}  // namespace bm

#pragma once
// Films and sound for the window's players. WebKitGTK plays media through
// GStreamer, which reads http(s) and blob addresses but not the window's own
// local-file scheme, so each file a page wants to play gets an address on
// 127.0.0.1 served here.
//
// Each address names one file through a random id of its own
// (http://127.0.0.1:<port>/media/<id>/<name>): the server answers only the
// files pages asked for, each under its own id, so an address that leaks
// (copied from a player's menu, say) opens that one file and nothing else.
// Requests must name this server as their Host (no other name resolving to
// 127.0.0.1 reaches it) and, when they carry an Origin, the application's.
// Only audio and video types are sent as such; anything else goes out as
// bytes, and every answer carries the local-file sandbox policy.
#include <memory>
#include <string>

namespace bm {

class MediaServer {
 public:
  // `page_origin` is the origin of the application's pages, the one Origin
  // a request may carry ("bmapp://localhost").
  explicit MediaServer(std::string page_origin);
  ~MediaServer();
  MediaServer(const MediaServer&) = delete;
  MediaServer& operator=(const MediaServer&) = delete;

  // The address of a regular file, starting the server on first use; the
  // same file asked again keeps its address (called on one thread only). Empty with `error` set when the
  // path names no regular file or the server cannot start.
  std::string address_for(const std::string& path, std::string& error);

  // Ends the server and the connections it holds.
  void stop();

  // How many files hold an address at most; the oldest gives its up.
  static constexpr size_t kMaxFiles = 256;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace bm

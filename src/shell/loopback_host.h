#pragma once
// The loopback host: the application's pages, commands (POST), events
// (server-sent events), local files and board images over HTTP on
// 127.0.0.1, so a browser can drive the real back end. Every request must
// carry the token (query `token`, the cookie set from it, or the header
// X-BM-Token) and, when it names an Origin, the host's own.
#include <memory>
#include <string>

namespace bm {

class ShellCore;

class LoopbackHost {
 public:
  explicit LoopbackHost(ShellCore& core);
  ~LoopbackHost();
  LoopbackHost(const LoopbackHost&) = delete;
  LoopbackHost& operator=(const LoopbackHost&) = delete;

  // Binds a random port and serves on threads of its own. Empty on
  // success, else the error text.
  std::string start();
  void stop();

  int port() const;
  const std::string& token() const;
  std::string origin() const;  // "http://127.0.0.1:<port>"
  std::string url() const;     // origin + "/?token=<token>"

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace bm

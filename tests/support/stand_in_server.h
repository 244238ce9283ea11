#pragma once
// A web service stand-in on 127.0.0.1: tests route paths to handlers, and
// every request is recorded (path, query, headers) for later checks.
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bm::test {

class StandInServer {
 public:
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

  struct Seen {
    std::string path;
    std::string query;  // as it came, still encoded
    httplib::Headers headers;
  };

  StandInServer() {
    server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
      Handler handler;
      {
        std::lock_guard lock(mutex_);
        std::string query = raw_query(request.target);
        seen_.push_back({request.path, query, request.headers});
        auto it = routes_.find(request.path);
        if (it != routes_.end()) handler = it->second;
      }
      if (handler) {
        handler(request, response);
      } else {
        response.status = 404;
        response.set_content("{\"error\":\"no route\"}", "application/json");
      }
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  ~StandInServer() {
    server_.stop();
    thread_.join();
  }

  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

  void route(const std::string& path, Handler handler) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(handler);
  }
  // A fixed answer.
  void answer(const std::string& path, int status, std::string body,
              std::string type = "application/json") {
    route(path, [status, body = std::move(body), type = std::move(type)](const httplib::Request&,
                                                                            httplib::Response& response) {
      response.status = status;
      response.set_content(body, type.c_str());
    });
  }

  // A 200 answer of `bytes` bytes of `fill`, made as it is sent (never held
  // whole): with its length announced, or chunked without one.
  void answer_huge(const std::string& path, size_t bytes, bool announced, char fill = ' ') {
    route(path, [bytes, announced, fill](const httplib::Request&, httplib::Response& response) {
      auto piece = std::make_shared<std::string>(1u << 20, fill);
      auto provide = [bytes, piece](size_t offset, httplib::DataSink& sink) {
        if (offset >= bytes) {
          sink.done();
          return true;
        }
        return sink.write(piece->data(), std::min(piece->size(), bytes - offset));
      };
      if (announced) {
        response.set_content_provider(bytes, "application/json",
                                      [provide](size_t offset, size_t, httplib::DataSink& sink) {
                                        return provide(offset, sink);
                                      });
      } else {
        auto sent = std::make_shared<size_t>(0);
        response.set_chunked_content_provider("application/json", [provide, sent, piece](size_t, httplib::DataSink& sink) {
          bool more = provide(*sent, sink);
          *sent += piece->size();
          return more;
        });
      }
    });
  }

  // The requests since the last call, taken away.
  std::vector<Seen> take_seen() {
    std::lock_guard lock(mutex_);
    return std::exchange(seen_, {});
  }
  void reset() {
    std::lock_guard lock(mutex_);
    routes_.clear();
    seen_.clear();
  }

 private:
  static std::string raw_query(const std::string& target) {
    size_t q = target.find('?');
    return q == std::string::npos ? "" : target.substr(q + 1);
  }

  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::map<std::string, Handler> routes_;
  std::vector<Seen> seen_;
};

// The one stand-in of a test program, started on first use and stopped when
// the program ends.
inline StandInServer& suite_stand_in() {
  static StandInServer server;
  return server;
}

}  // namespace bm::test

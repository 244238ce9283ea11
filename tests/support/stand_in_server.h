#pragma once
// A web service stand-in on 127.0.0.1: tests route paths to handlers, and
// every request is recorded (path, query, headers) for later checks.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"

namespace bm::test {

// The server's connections, each a task on one of a few threads, counted
// until the task and all it held are gone: `settle` waits for that, so the
// threads are at rest (see ForkSettler). The threads are up before the
// constructor returns.
class SettlingPool : public httplib::TaskQueue {
 public:
  explicit SettlingPool(size_t threads) {
    for (size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return ready_ == threads_.size(); });
  }
  ~SettlingPool() override { shutdown(); }

  void enqueue(std::function<void()> task) override {
    std::lock_guard lock(mutex_);
    ++pending_;
    tasks_.push_back(std::move(task));
    changed_.notify_all();
  }
  void shutdown() override {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  void settle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return pending_ == 0; });
  }

 private:
  void work() {
    std::unique_lock lock(mutex_);
    ++ready_;
    changed_.notify_all();
    for (;;) {
      changed_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
      if (tasks_.empty()) return;
      std::function<void()> task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      task();
      task = nullptr;
      lock.lock();
      --pending_;
      changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> tasks_;
  std::vector<std::thread> threads_;
  size_t ready_ = 0;
  size_t pending_ = 0;
  bool stopping_ = false;
};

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
    // One request a connection: a connection kept open would keep its
    // thread from rest until the client let it go.
    server_.set_keep_alive_max_count(1);
    server_.new_task_queue = [this] {
      auto* pool = new SettlingPool(8);
      pool_ = pool;
      return pool;
    };
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running() || pool_ == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  ~StandInServer() {
    server_.stop();
    thread_.join();
    pool_ = nullptr;  // gone with the server's loop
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
  std::atomic<SettlingPool*> pool_ = nullptr;
  ForkSettler settler_{[this] {
    if (SettlingPool* pool = pool_.load()) pool->settle();
  }};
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

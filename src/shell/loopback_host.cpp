#include "shell/loopback_host.h"

#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <list>
#include <mutex>
#include <optional>
#include <thread>

#include "base/path_codec.h"
#include "shell/connection_threads.h"
#include "shell/http_files.h"
#include "shell/loopback_order.h"
#include "shell/pages.h"
#include "shell/respond_once.h"
#include "shell/secret.h"
#include "shell/shell_core.h"
#include "shell/wire.h"
#include "shell/wire_args.h"

namespace bm {

namespace {

constexpr const char* kCookie = "bm_token";

std::string cookie_value(const httplib::Request& req, const std::string& name) {
  std::string header = req.get_header_value("Cookie");
  size_t pos = 0;
  while (pos < header.size()) {
    size_t end = header.find(';', pos);
    if (end == std::string::npos) end = header.size();
    std::string part = header.substr(pos, end - pos);
    while (!part.empty() && part.front() == ' ') part.erase(0, 1);
    if (part.rfind(name + "=", 0) == 0) return part.substr(name.size() + 1);
    pos = end + 1;
  }
  return {};
}

// Pending connections the kernel holds for us: pages open many at once (one
// per command in flight), and a full queue drops or resets the newest.
constexpr int kListenBacklog = SOMAXCONN;

// How often a waiting stream looks whether its reader has gone; a closed
// stream gives its thread back within this time.
constexpr std::chrono::milliseconds kStreamCheck{200};
constexpr std::chrono::seconds kStreamPing{15};

// One connected event stream.
struct EventClient {
  std::string window;
  std::mutex mutex;
  std::condition_variable cv;
  std::deque<std::string> queue;
  bool closed = false;
};

}  // namespace

struct LoopbackHost::Impl {
  explicit Impl(ShellCore& c) : core(c), token(random_token()) {}

  ShellCore& core;
  std::string token;
  httplib::Server server;
  std::thread thread;
  int port = 0;
  int sink_id = 0;
  std::atomic<bool> stopping{false};
  std::atomic<int> listen_socket{-1};
  PageOrder order;
  std::mutex clients_mutex;
  std::list<std::shared_ptr<EventClient>> clients;

  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port); }

  bool authorised(const httplib::Request& req) const {
    return same_secret(req.get_param_value("token"), token) ||
           same_secret(cookie_value(req, kCookie), token) ||
           same_secret(req.get_header_value("X-BM-Token"), token);
  }

  httplib::Server::HandlerResponse gate(const httplib::Request& req, httplib::Response& res) {
    std::string origin_header = req.get_header_value("Origin");
    if (!authorised(req) || (!origin_header.empty() && origin_header != origin())) {
      res.status = 403;
      res.set_content("forbidden", "text/plain");
      return httplib::Server::HandlerResponse::Handled;
    }
    if (same_secret(req.get_param_value("token"), token)) {
      res.set_header("Set-Cookie",
                     std::string(kCookie) + "=" + token + "; Path=/; HttpOnly; SameSite=Strict");
    }
    res.set_header("Cache-Control", "no-store");
    // The page's address holds the token; no frame learns it as a referrer.
    res.set_header("Referrer-Policy", "no-referrer");
    // Answers go out uncompressed: over loopback, compressing a listing of
    // many megabytes costs far more time than sending it. The request object
    // is the server's own mutable one; only the header is dropped.
    const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
    return httplib::Server::HandlerResponse::Unhandled;
  }

  void serve_page(const httplib::Request& req, httplib::Response& res) {
    PageAnswer page = answer_page_request(*core.context().assets, req.path);
    res.status = page.status;
    res.set_header("Content-Security-Policy", content_security_policy());
    res.set_content(std::move(page.body), page.content_type.c_str());
  }

  void serve_invoke(const httplib::Request& req, httplib::Response& res) {
    std::string name = req.matches[1];
    std::string window = req.get_header_value("X-BM-Window");
    if (window.empty()) window = "main";
    // Held until the command is handed to the core, however this ends.
    std::optional<PageTurn> turn;
    if (auto seq = sequence_number(req)) turn.emplace(order, window + "\n" + req.get_header_value("X-BM-Page"), *seq);
    bm::Json args = req.body.empty() ? bm::Json::object() : bm::Json::parse(req.body, nullptr, false);
    if (args.is_discarded()) {
      res.status = 400;
      res.set_content("malformed JSON body", "text/plain");
      return;
    }
    if (auto duplicate = duplicate_field_error(req.body, name)) {
      res.body = wire_reply(Reply::fail(*duplicate));
      res.set_header("Content-Type", "application/json");
      return;
    }
    auto answer = std::make_shared<std::promise<Reply>>();
    auto future = answer->get_future();
    Invocation inv{window, name, std::move(args),
                   respond_once(name, [answer](Reply r) { answer->set_value(std::move(r)); })};
    auto asked = std::chrono::steady_clock::now();
    core.invoke(std::move(inv));
    turn.reset();
    while (future.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
      if (stopping) {
        res.status = 503;
        return;
      }
    }
    Reply reply = future.get();
    // How long the command took here, for the page's own timings.
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - asked).count();
    res.set_header("Server-Timing", "cmd;dur=" + std::to_string(us / 1000.0));
    if (reply.kind == Reply::Kind::Bytes) {
      res.set_content(std::move(reply.bytes), "application/octet-stream");
    } else {
      // The application's pages read listings packed; other callers get plain JSON.
      WireForm form = req.get_header_value("X-BM-Wire") == "packed" ? WireForm::Packed : WireForm::Plain;
      res.body = wire_reply(std::move(reply), form);  // taken over, not copied
      res.set_header("Content-Type", "application/json");
    }
  }

  static bool loads_as_script(std::string_view dest) {
    return dest == "script" || dest == "worker" || dest == "sharedworker" || dest == "serviceworker" ||
           dest == "audioworklet" || dest == "paintworklet";
  }

  // The page's number of a command (X-BM-Seq), when it sends one.
  static std::optional<uint64_t> sequence_number(const httplib::Request& req) {
    std::string text = req.get_header_value("X-BM-Seq");
    uint64_t seq = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seq);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return seq;
  }

  void serve_events(const httplib::Request& req, httplib::Response& res) {
    auto client = std::make_shared<EventClient>();
    client->window = req.has_param("window") ? req.get_param_value("window") : "main";
    if (!core.context().permissions.allows(client->window, "event", "listen")) {
      res.status = 403;
      res.set_content("event.listen not allowed", "text/plain");
      return;
    }
    client->queue.push_back(": connected\n\n");
    {
      std::lock_guard lock(clients_mutex);
      clients.push_back(client);
    }
    core.page_opened();
    res.set_header("X-Accel-Buffering", "no");
    res.set_chunked_content_provider(
        "text/event-stream",
        [this, client](size_t, httplib::DataSink& sink) { return pump_events(*client, sink); },
        [this, client](bool) { drop_client(client); });
  }

  // Writes whatever is queued; the queue's lock is not held while writing,
  // so a slow reader never holds up the senders of events.
  bool pump_events(EventClient& client, httplib::DataSink& sink) {
    std::deque<std::string> ready;
    bool closed = false;
    auto ping_at = std::chrono::steady_clock::now() + kStreamPing;
    for (;;) {
      {
        std::unique_lock lock(client.mutex);
        if (client.cv.wait_for(lock, kStreamCheck, [&] { return client.closed || !client.queue.empty(); })) {
          closed = client.closed;
          if (!closed) ready.swap(client.queue);
          break;
        }
      }
      // Looked at without the lock: the check may wait on a full socket.
      // A reader that has gone lets the connection and its thread go.
      if (!sink.is_writable()) return false;
      if (std::chrono::steady_clock::now() >= ping_at) break;
    }
    if (closed) {
      sink.done();
      return false;
    }
    if (ready.empty()) ready.push_back(": ping\n\n");
    for (const auto& chunk : ready) {
      if (!sink.is_writable() || !sink.write(chunk.data(), chunk.size())) return false;
    }
    return true;
  }

  void drop_client(const std::shared_ptr<EventClient>& client) {
    {
      std::lock_guard lock(clients_mutex);
      clients.remove(client);
    }
    core.page_went_away();
  }

  void deliver(const std::string& target, const std::string& event, const std::string& payload_json) {
    // Compact JSON holds no line break, so the message is one data line.
    std::string chunk = "data: {\"event\":" + bm::Json(event).dump() + ",\"payload\":" + payload_json + "}\n\n";
    std::lock_guard lock(clients_mutex);
    for (auto& c : clients) {
      if (!target.empty() && c->window != target) continue;
      std::lock_guard client_lock(c->mutex);
      c->queue.push_back(chunk);
      c->cv.notify_one();
    }
  }

  void serve_file(const httplib::Request& req, httplib::Response& res) {
    // The file route shares the page's origin, so a document that names a
    // file as a script must not get it: only the page's own assets run.
    if (loads_as_script(req.get_header_value("Sec-Fetch-Dest"))) {
      res.status = 403;
      res.set_content("a local file is never a script", "text/plain");
      return;
    }
    send_local_file(decode_path(req.get_param_value("path")), req, res);
  }

  void serve_purimg(const httplib::Request& req, httplib::Response& res) {
    auto answer = std::make_shared<std::promise<SchemeResponse>>();
    auto future = answer->get_future();
    auto once = std::make_shared<std::once_flag>();
    // The path as sent, not decoded: board picture addresses are plain
    // numbers, and an escape is no part of one.
    constexpr std::string_view kPrefix = "/__bm/purimg";
    std::string_view target(req.target);
    target = target.substr(0, target.find('?'));
    if (target.starts_with(kPrefix)) target.remove_prefix(kPrefix.size());
    core.serve_scheme("purimg", {std::string(target), {}},
                      [answer, once](SchemeResponse r) {
                        std::call_once(*once, [&] { answer->set_value(std::move(r)); });
                      });
    while (future.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
      if (stopping) {
        res.status = 503;
        return;
      }
    }
    SchemeResponse r = future.get();
    res.status = r.status;
    for (const auto& [name, value] : r.headers) res.set_header(name, value);
    res.set_content(std::move(r.body), r.content_type.c_str());
  }

  void routes() {
    server.new_task_queue = [] { return new ConnectionThreads(); };
    // Headers and body leave in separate writes; with Nagle's algorithm the
    // second waits for the peer's delayed acknowledgement of the first
    // (tens of milliseconds per command on a kept-alive connection).
    server.set_tcp_nodelay(true);
    server.set_socket_options([this](socket_t sock) {
      httplib::default_socket_options(sock);
      listen_socket = sock;
    });
    server.set_payload_max_length(256u << 20);
    server.set_pre_routing_handler(
        [this](const httplib::Request& req, httplib::Response& res) { return gate(req, res); });
    server.Post(R"(/__bm/invoke/(.+))",
                [this](const httplib::Request& req, httplib::Response& res) { serve_invoke(req, res); });
    server.Get("/__bm/events",
               [this](const httplib::Request& req, httplib::Response& res) { serve_events(req, res); });
    server.Get("/__bm/file",
               [this](const httplib::Request& req, httplib::Response& res) { serve_file(req, res); });
    server.Get(R"(/__bm/purimg/(.+))",
               [this](const httplib::Request& req, httplib::Response& res) { serve_purimg(req, res); });
    server.Get(R"(/__bm/.*)", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("not found", "text/plain");
    });
    server.Get(".*",
               [this](const httplib::Request& req, httplib::Response& res) { serve_page(req, res); });
  }
};

LoopbackHost::LoopbackHost(ShellCore& core) : impl_(std::make_unique<Impl>(core)) {}

LoopbackHost::~LoopbackHost() { stop(); }

std::string LoopbackHost::start() {
  if (impl_->token.empty()) return "no random source for the token";
  impl_->routes();
  impl_->port = impl_->server.bind_to_any_port("127.0.0.1");
  if (impl_->port <= 0) return "cannot bind 127.0.0.1";
  // The server listens with a short queue of its own; listening again on
  // the bound socket only lengthens the queue.
  if (impl_->listen_socket >= 0) ::listen(impl_->listen_socket, kListenBacklog);
  impl_->sink_id = impl_->core.bus().add_sink(
      [impl = impl_.get()](const std::string& target, const std::string& event, const std::string& payload_json) {
        impl->deliver(target, event, payload_json);
      });
  impl_->thread = std::thread([impl = impl_.get()] { impl->server.listen_after_bind(); });
  return {};
}

void LoopbackHost::stop() {
  if (!impl_->thread.joinable()) return;
  impl_->stopping = true;
  impl_->core.bus().remove_sink(impl_->sink_id);
  {
    std::lock_guard lock(impl_->clients_mutex);
    for (auto& c : impl_->clients) {
      std::lock_guard client_lock(c->mutex);
      c->closed = true;
      c->cv.notify_all();
    }
  }
  impl_->order.stop();
  impl_->server.stop();
  shut_accepted_connections(impl_->port);
  impl_->thread.join();
}

int LoopbackHost::port() const { return impl_->port; }
const std::string& LoopbackHost::token() const { return impl_->token; }
std::string LoopbackHost::origin() const { return impl_->origin(); }
std::string LoopbackHost::url() const { return origin() + "/?token=" + token(); }

}  // namespace bm

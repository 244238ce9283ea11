/*
 * Gives local files addresses on a loopback HTTP server and answers the requests for them.
 * address_for checks the path, starts the server on first use, then finds or stores the path's id
 * in a bounded queue. The server's own threads look ids up in the same queue, so a mutex guards
 * it. A request must pass the Host and Origin check before its id is looked up, and only then is
 * the file sent.
 */
#include "shell/media_server.h"

#include <httplib.h>
#include <sys/stat.h>

#include <cctype>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "base/os_error.h"
#include "shell/connection_threads.h"
#include "shell/http_files.h"
#include "shell/secret.h"

namespace bm {

namespace {

struct Entry {
  std::string id;
  std::string path;
};

// The NUL test comes first: c_str() would end at the NUL, and stat would judge a shorter path than
// the one given.
bool is_regular_file(const std::string& path) {
  struct stat st {};
  return !has_nul(path) && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The last name of a path, percent-encoded, so players and their menus show
// something readable; the id alone decides the file.
std::string address_name(const std::string& path) {
  auto slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) name = "file";
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char ch : name) {
    if (std::isalnum(ch) || ch == '-' || ch == '.' || ch == '_' || ch == '~') {
      out += static_cast<char>(ch);
    } else {
      // A space, byte 0x20, becomes %20 from hex[2] and hex[0]. The unsigned loop variable keeps
      // both indexes within 0 to 15 for bytes above 0x7F too.
      out += '%';
      out += hex[ch >> 4];
      out += hex[ch & 15];
    }
  }
  return out;
}

bool is_media_type(const std::string& type) {
  return type.rfind("audio/", 0) == 0 || type.rfind("video/", 0) == 0;
}

}  // namespace

struct MediaServer::Impl {
  explicit Impl(std::string origin) : page_origin(std::move(origin)) {}

  std::string page_origin;
  std::mutex mutex;
  std::deque<Entry> entries;  // oldest first
  httplib::Server server;
  std::thread thread;
  int port = 0;

  std::string host() const { return "127.0.0.1:" + std::to_string(port); }

  // The file of an id, compared in constant time against every id held.
  std::optional<std::string> path_of(const std::string& id) {
    std::lock_guard lock(mutex);
    std::optional<std::string> found;
    // The loop runs on past a match, so the time taken does not show where in the queue the id
    // sits.
    for (const auto& e : entries) {
      if (same_secret(id, e.id)) found = e.path;
    }
    return found;
  }

  std::string id_for(const std::string& path) {
    std::lock_guard lock(mutex);
    for (const auto& e : entries) {
      if (e.path == path) return e.id;
    }
    std::string id = random_token();
    // Nothing is stored when the random source fails; address_for turns the empty id into its
    // error text.
    if (id.empty()) return id;
    entries.push_back({id, path});
    // A 257th path pushes out the front entry, whose address then answers 404. Asking again for a
    // held path does not move it back, so age counts from the first request.
    if (entries.size() > kMaxFiles) entries.pop_front();
    return id;
  }

  bool allowed(const httplib::Request& req) const {
    std::string origin = req.get_header_value("Origin");
    return req.get_header_value("Host") == host() && (origin.empty() || origin == page_origin);
  }

  void serve(const httplib::Request& req, httplib::Response& res) {
    res.set_header("Cache-Control", "no-store");
    res.set_header("Referrer-Policy", "no-referrer");
    auto path = allowed(req) ? path_of(req.matches[1]) : std::nullopt;
    if (!allowed(req)) {
      res.status = 403;
      res.set_content("forbidden", "text/plain");
      return;
    }
    if (!path) {
      res.status = 404;
      res.set_content("not found", "text/plain");
      return;
    }
    // Players that draw frames into the page's canvases ask with CORS.
    if (!req.get_header_value("Origin").empty()) res.set_header("Access-Control-Allow-Origin", page_origin);
    send_local_file(*path, req, res, [](const std::string& type) {
      return is_media_type(type) ? type : std::string("application/octet-stream");
    });
  }

  std::string start() {
    server.new_task_queue = [] { return new ConnectionThreads(); };
    server.set_tcp_nodelay(true);
    server.Get(R"(/media/([0-9a-f]+)/[^/]*)",
               [this](const httplib::Request& req, httplib::Response& res) { serve(req, res); });
    auto refuse = [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("not found", "text/plain");
    };
    // Handlers are tried in the order they were added, so this catch-all has to stay behind the
    // media route.
    server.Get(".*", refuse);
    port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) return "cannot bind 127.0.0.1";
    thread = std::thread([this] { server.listen_after_bind(); });
    return {};
  }

  void stop() {
    // Nothing to end if the server never ran or was already stopped, which lets the destructor
    // call this again.
    if (!thread.joinable()) return;
    server.stop();
    // The join below waits for listen_after_bind to return, so the listener is stopped and the
    // held connections are shut first.
    shut_accepted_connections(port);
    thread.join();
  }
};

MediaServer::MediaServer(std::string page_origin) : impl_(std::make_unique<Impl>(std::move(page_origin))) {}

MediaServer::~MediaServer() { stop(); }

void MediaServer::stop() { impl_->stop(); }

std::string MediaServer::address_for(const std::string& path, std::string& error) {
  if (!is_regular_file(path)) {
    error = "not a file: " + path;
    return {};
  }
  if (impl_->port == 0) {
    error = impl_->start();
    if (!error.empty()) return {};
  }
  std::string id = impl_->id_for(path);
  if (id.empty()) {
    error = "no random source for the address";
    return {};
  }
  return "http://" + impl_->host() + "/media/" + id + "/" + address_name(path);
}

}  // namespace bm

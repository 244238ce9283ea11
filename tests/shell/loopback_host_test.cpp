// The shell core behind a real loopback host on 127.0.0.1, with a small test
// dispatcher in place of the application's.
#include "shell/loopback_host.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "base/path_codec.h"
#include "shell/shell_core.h"

namespace bm {
namespace {

// The numbers of "note" commands in the order the core ran them.
std::mutex noted_mutex;
std::vector<int> noted;

// Each branch is one way a command can end: at once, later from another thread, with a failure,
// with bytes, or with no answer. The text of the last branch is what the unknown command test
// compares.
void test_dispatcher(AppHandle& app, Invocation inv) {
  if (inv.name == "echo_sync") {
    inv.respond(Reply::ok(inv.args));
  } else if (inv.name == "echo_async") {
    // The invocation is captured by value because this function has returned by the time the task
    // answers.
    app.runtime().spawn([inv] { inv.respond(Reply::ok({{"later", inv.args}})); });
  } else if (inv.name == "always_fails") {
    inv.respond(Reply::fail("디스크를 읽을 수 없습니다"));
  } else if (inv.name == "fails_with_code") {
    inv.respond(Reply::fail(Error::coded("CANCELLED", "작업이 취소되었습니다")));
  } else if (inv.name == "raw_bytes") {
    // The length is given because the first byte is a NUL, and 0xff cannot occur in UTF-8 text, so
    // these bytes would not survive a trip through JSON.
    inv.respond(Reply::raw(std::string("\0\x01\xff", 3)));
  } else if (inv.name == "note") {
    {
      std::lock_guard lock(noted_mutex);
      // The number is stored before the answer goes out, so a test that holds its answer finds it
      // in the list. A call without "n" is noted as -1.
      noted.push_back(inv.args.value("n", -1));
    }
    inv.respond(Reply::ok(nullptr));
  } else if (inv.name == "never_answers") {
    // The responder is dropped unanswered.
  } else {
    inv.respond(Reply::fail("Command " + inv.name + " not found"));
  }
}

// Runs a core and its host inside the test process: one thread drives the core's loop while the
// test's own thread plays the page through an HTTP client. Each test gets a fresh host, and so has
// to ask it for its port and token.
class LoopbackHostTest : public ::testing::Test {
 protected:
  LoopbackHostTest() : core_(make_context(), test_dispatcher, 2), host_(core_) {
    // The three services are set before the host starts, so no request can arrive while the core
    // is without them.
    core_.set_windows(&windows_);
    core_.set_dialogs(&dialogs_);
    core_.set_drag(&drag_);
    EXPECT_EQ(host_.start(), "");
    loop_ = std::thread([this] { core_.run_loop(); });
    // The client is made last because the port is known only once the host has started.
    client_ = std::make_unique<httplib::Client>("127.0.0.1", host_.port());
  }
  ~LoopbackHostTest() override {
    // The exit must come before the join, since it is what makes run_loop return. Without the
    // join, destroying a running std::thread would end the whole test program.
    core_.exit(0);
    loop_.join();
    // One test has already stopped the host by itself, so a second stop has to be harmless.
    host_.stop();
  }

  static AppContext make_context() {
    auto built = create_app_context();
    return std::move(*built.context);
  }

  // The window label decides what the caller may do, so a test takes on the role of another window
  // just by naming it here.
  httplib::Headers auth(const std::string& window = "main") {
    return {{"X-BM-Token", host_.token()}, {"X-BM-Window", window}};
  }

  httplib::Result invoke(const std::string& cmd, const std::string& body,
                         const std::string& window = "main") {
    return client_->Post(("/__bm/invoke/" + cmd).c_str(), auth(window), body, "application/json");
  }

  // Gives the parsed body of a 200 answer. A command that fails also comes back as 200, with its
  // text under "err", so tests compare failures the same way as values.
  bm::Json invoke_json(const std::string& cmd, const std::string& body = "{}",
                       const std::string& window = "main") {
    auto res = invoke(cmd, body, window);
    // Any other outcome becomes {"http": status}, with -1 for no response, so a comparison fails
    // and shows the status where parsing an empty body would throw.
    if (!res || res->status != 200) return {{"http", res ? res->status : -1}};
    return bm::Json::parse(res->body);
  }

  // The core keeps pointers to these three. Members are destroyed in reverse order, so they must
  // stay declared above core_ to outlive it, and host_ below it for the same reason.
  HeadlessWindows windows_;
  HeadlessDialogs dialogs_;
  HeadlessDrag drag_;
  ShellCore core_;
  LoopbackHost host_;
  std::thread loop_;
  std::unique_ptr<httplib::Client> client_;
};

TEST_F(LoopbackHostTest, CommandsAnswerValuesErrorsAndBytes) {
  EXPECT_EQ(invoke_json("echo_sync", R"({"a":[1,"둘"]})"), bm::Json::parse(R"({"ok":{"a":[1,"둘"]}})"));
  EXPECT_EQ(invoke_json("echo_async", R"({"n":7})"), bm::Json::parse(R"({"ok":{"later":{"n":7}}})"));
  EXPECT_EQ(invoke_json("always_fails"), bm::Json({{"err", "디스크를 읽을 수 없습니다"}}));
  // The code travels beside the unchanged text; a failure without one has none.
  EXPECT_EQ(invoke_json("fails_with_code"),
            bm::Json({{"err", "작업이 취소되었습니다"}, {"code", "CANCELLED"}}));
  EXPECT_EQ(invoke_json("no_such_command"), bm::Json({{"err", "Command no_such_command not found"}}));
  // Letting go of the responder has to produce an answer by itself, or the page's call would wait
  // forever.
  EXPECT_EQ(invoke_json("never_answers"),
            bm::Json({{"err", "Command never_answers ended without an answer"}}));

  auto bytes = invoke("raw_bytes", "{}");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->get_header_value("Content-Type"), "application/octet-stream");
  EXPECT_EQ(bytes->body, std::string("\0\x01\xff", 3));
}

TEST_F(LoopbackHostTest, AnswersStayUncompressedEvenWhenTheClientOffersEncodings) {
  // A large answer compressed at the server's default quality takes tens of
  // seconds; over loopback it is sent as it is.
  auto headers = auth();
  headers.emplace("Accept-Encoding", "gzip, deflate, br");
  // Written without spaces, so that parsing the body and writing it out again gives text of the
  // same length.
  std::string big = "{\"text\":\"" + std::string(200000, 'x') + "\"}";
  auto res = client_->Post("/__bm/invoke/echo_sync", headers, big, "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->get_header_value("Content-Encoding"), "");
  // The wrapper {"ok": takes six characters and the closing brace one, which makes the seven.
  EXPECT_EQ(res->body.size(), big.size() + 7);  // {"ok": … }
}

TEST_F(LoopbackHostTest, AKeyGivenTwiceIsAnArgumentError) {
  // An ordinary JSON parse would keep one of the two hosts and say nothing. The error names the
  // top-level argument, cfg, and the key repeated inside it.
  EXPECT_EQ(invoke_json("echo_sync", R"({"cfg":{"host":"a","host":"b"}})"),
            bm::Json({{"err", "invalid args `cfg` for command `echo_sync`: duplicate field `host`"}}));
  EXPECT_EQ(invoke_json("echo_sync", R"({"cfg":{"host":"a"}})"), bm::Json::parse(R"({"ok":{"cfg":{"host":"a"}}})"));
}

TEST_F(LoopbackHostTest, MalformedBodyIsABadRequest) {
  // The body breaks off after the colon. That is a fault of the request, so it gets a 400, unlike
  // a command's own failure.
  auto res = invoke("echo_sync", "{\"a\":");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 400);
  // The same client must still be served after the refused body.
  EXPECT_EQ(invoke_json("echo_sync", "{}"), bm::Json({{"ok", bm::Json::object()}}));
}

TEST_F(LoopbackHostTest, TokenAndOriginAreRequired) {
  // Gives the status alone, or -1 when no response came, so that a dropped connection is not
  // mistaken for a refusal.
  auto page = [&](const httplib::Headers& headers, const std::string& path = "/") {
    auto res = client_->Get(path.c_str(), headers);
    return res ? res->status : -1;
  };
  const std::string token = host_.token();
  EXPECT_EQ(page({}), 403);
  // As long as the real token, so comparing lengths would not be enough to refuse it.
  EXPECT_EQ(page({{"X-BM-Token", std::string(token.size(), '0')}}), 403);
  EXPECT_EQ(page({{"X-BM-Token", token}, {"Origin", "http://evil.example"}}), 403);
  // localhost reaches the same port, yet as an origin it is a different text from host_.origin(),
  // and the valid token does not make up for that.
  EXPECT_EQ(page({{"X-BM-Token", token}, {"Origin", "http://localhost:" + std::to_string(host_.port())}}), 403);
  EXPECT_EQ(page({{"X-BM-Token", token}, {"Origin", host_.origin()}}), 200);
  EXPECT_EQ(page({{"Cookie", "bm_token=" + token}}), 200);

  // The first page load carries the token in its address and gets a cookie back, which the request
  // above shows to be enough on its own. HttpOnly keeps that cookie out of reach of the page's
  // scripts.
  auto first = client_->Get(("/?token=" + token).c_str());
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 200);
  EXPECT_NE(first->get_header_value("Set-Cookie").find("HttpOnly"), std::string::npos);
  EXPECT_NE(first->get_header_value("Content-Security-Policy").find("script-src 'self'"),
            std::string::npos);
  EXPECT_NE(first->body.find("<title>brindlemoss</title>"), std::string::npos);

  // Commands are held to the same origin rule as pages, even with the right token.
  auto foreign = client_->Post("/__bm/invoke/echo_sync",
                               {{"X-BM-Token", token}, {"Origin", "http://evil.example"}}, "{}",
                               "application/json");
  ASSERT_TRUE(foreign);
  EXPECT_EQ(foreign->status, 403);
}

TEST_F(LoopbackHostTest, ShellOperationsFollowThePermissionSet) {
  EXPECT_EQ(invoke_json("plugin:app|version"), bm::Json({{"ok", "0.186.0"}}));
  // No window of this label was created in this test, so the permission follows from the label in
  // the header.
  EXPECT_EQ(invoke_json("plugin:app|version", "{}", "viewerwin-17-1"), bm::Json({{"ok", "0.186.0"}}));
  // Looks for the words "not allowed" and not just for an error: a permitted operation may still
  // fail on its empty arguments, and that must not count as refused.
  auto refused = [&](const std::string& cmd, const std::string& window) {
    auto j = invoke_json(cmd, "{}", window);
    return j.contains("err") && j["err"].get<std::string>().find("not allowed") != std::string::npos;
  };
  EXPECT_TRUE(refused("plugin:window|set_title", "main"));
  EXPECT_TRUE(refused("plugin:window|set_decorations", "main"));
  EXPECT_TRUE(refused("plugin:event|listen", "stranger"));
  EXPECT_TRUE(refused("plugin:app|version", "stranger"));
  EXPECT_FALSE(refused("plugin:event|listen", "viewer"));

  // The stream is refused with a 403 status, where a refused command is a 200 answer holding an
  // error.
  auto events = client_->Get("/__bm/events?window=stranger", auth("stranger"));
  ASSERT_TRUE(events);
  EXPECT_EQ(events->status, 403);
}

TEST_F(LoopbackHostTest, WindowOperationsReachTheWindowService) {
  std::mutex m;
  std::vector<bm::Json> reported;
  // The lock is there because the window service may call back on a thread other than the one that
  // reads the list.
  windows_.set_notify([&](const std::string& label, const std::string& event, const bm::Json& p) {
    std::lock_guard lock(m);
    reported.push_back({label, event, p});
  });
  EXPECT_EQ(invoke_json("plugin:window|set_size", R"({"width":1000,"height":700})"),
            bm::Json({{"ok", nullptr}}));
  {
    std::lock_guard lock(m);
    // The event is expected to be reported before the command's answer arrives, so there is no
    // waiting here. Each report is an array of label, event and payload.
    EXPECT_EQ(bm::Json(reported),
              bm::Json::parse(R"([["main","window-resized",{"label":"main","width":1000,"height":700}]])"));
  }
  EXPECT_EQ(invoke_json("plugin:window|inner_size"),
            bm::Json::parse(R"({"ok":{"width":1000,"height":700}})"));
  // The page's own query stays percent-encoded inside the url, and the new label must then appear
  // in the window list.
  EXPECT_EQ(invoke_json("plugin:webview|create_webview_window",
                        R"({"label":"viewerwin-1-1","url":"viewerwin.html?path=%2Ftmp","title":"t","width":1000,"height":720,"center":true})"),
            bm::Json({{"ok", nullptr}}));
  EXPECT_EQ(invoke_json("plugin:window|get_all_windows"),
            bm::Json::parse(R"({"ok":["main","viewerwin-1-1"]})"));
  // The label is of the permitted kind, so it is the outside address that has to be turned down.
  auto external = invoke_json("plugin:webview|create_webview_window",
                              R"({"label":"viewerwin-1-2","url":"https://example.com/"})");
  EXPECT_TRUE(external.contains("err"));
  // An "err" key proves that the answer was a 200, because invoke_json would give "http" for
  // anything else. A wrong type is therefore an argument error and not a bad request.
  auto wrong_type = invoke_json("plugin:window|set_size", R"({"width":"wide","height":1})");
  EXPECT_TRUE(wrong_type.contains("err"));
}

TEST_F(LoopbackHostTest, EventFromAWorkerThreadReachesTheStream) {
  std::mutex m;
  std::condition_variable cv;
  std::string received;
  bool connected = false;
  // The stream needs a client and a thread of its own, since Get does not return while the stream
  // is open.
  httplib::Client stream("127.0.0.1", host_.port());
  stream.set_read_timeout(10, 0);
  std::thread reader([&] {
    stream.Get("/__bm/events?window=main", auth(), [&](const char* data, size_t len) {
      std::lock_guard lock(m);
      received.append(data, len);
      connected = true;
      cv.notify_all();
      // Returning false ends the transfer, so the reader stops by itself once the event has
      // arrived.
      return received.find("worker-event") == std::string::npos;
    });
  });
  {
    std::unique_lock lock(m);
    // The first bytes show that the host has taken up the stream. An event emitted before that
    // could go out with nobody listening.
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(5), [&] { return connected; }));
  }
  core_.runtime().spawn([this] {
    // Sent ahead of the other event on purpose: if it leaked to this window it would already be in
    // the text when worker-event shows up, which makes its absence meaningful.
    core_.emit_to("viewer", "not-for-main", 1);
    core_.emit("worker-event", {{"n", 1}, {"text", "완료"}});
  });
  {
    std::unique_lock lock(m);
    EXPECT_TRUE(cv.wait_for(lock, std::chrono::seconds(5),
                            [&] { return received.find("worker-event") != std::string::npos; }));
  }
  // Stopping comes before the join so that the reader also ends when the event never arrived.
  // After the join the text can be read without the lock.
  stream.stop();
  reader.join();
  EXPECT_NE(received.find(R"(data: {"event":"worker-event","payload":{"n":1,"text":"완료"}})"),
            std::string::npos)
      << received;
  EXPECT_EQ(received.find("not-for-main"), std::string::npos);
}

// Every socket of this process accepted on `port` (a peer on the far end).
std::vector<int> accepted_sockets(int port) {
  std::vector<int> found;
  for (auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    int fd = std::atoi(e.path().filename().c_str());
    sockaddr_in local{}, peer{};
    socklen_t len = sizeof local, peer_len = sizeof peer;
    // Most kinds of descriptor, such as files and pipes, are not sockets and fail here, and
    // sockets of another family are passed over.
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) != 0 || local.sin_family != AF_INET) continue;
    // Client and host share this process, so both ends of a connection are listed. The client's
    // end has another local port, and the listening socket has the right port but no peer, which
    // leaves the accepted ones.
    if (ntohs(local.sin_port) == port && ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_len) == 0)
      found.push_back(fd);
  }
  return found;
}

TEST_F(LoopbackHostTest, AcceptedConnectionsSendWithoutWaitingForAcknowledgements) {
  // Headers and body go out in two writes: with Nagle's algorithm on, the
  // body of every answer on a kept-alive connection waits for the client's
  // delayed acknowledgement.
  httplib::Client kept("127.0.0.1", host_.port());
  kept.set_keep_alive(true);
  // The answer proves that the connection was accepted, and keep-alive holds it open while the
  // sockets are looked up.
  ASSERT_TRUE(kept.Post("/__bm/invoke/echo_sync", auth(), "{}", "application/json"));
  auto sockets = accepted_sockets(host_.port());
  // Without a socket the loop below would check nothing and the test would pass.
  ASSERT_FALSE(sockets.empty());
  for (int fd : sockets) {
    int on = 0;
    socklen_t len = sizeof on;
    ASSERT_EQ(::getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, &len), 0);
    EXPECT_EQ(on, 1);
  }
}

TEST_F(LoopbackHostTest, StopDoesNotWaitForIdleKeptAliveConnections) {
  httplib::Client kept("127.0.0.1", host_.port());
  kept.set_keep_alive(true);
  // Leaves a connection on which the host is waiting for a next request, the very state that could
  // delay stopping.
  ASSERT_TRUE(kept.Post("/__bm/invoke/echo_sync", auth(), "{}", "application/json"));
  auto started = std::chrono::steady_clock::now();
  host_.stop();
  // The keep-alive wait is five seconds; stopping ends it at once.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
}

TEST_F(LoopbackHostTest, ManyClientsOpeningAConnectionPerCallLoseNoCall) {
  constexpr int kClients = 32, kCalls = 20;
  std::atomic<int> answered{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      for (int i = 0; i < kCalls; ++i) {
        // A new client for every call makes 32 times 20, or 640, short connections.
        httplib::Client once("127.0.0.1", host_.port());
        once.set_keep_alive(false);
        std::string body = "{\"c\":" + std::to_string(c) + "}";
        auto res = once.Post("/__bm/invoke/echo_sync", auth(), body, "application/json");
        // The body carries the thread's number, so an answer delivered to the wrong client is not
        // counted either. For c = 5 it must be {"ok":{"c":5}}.
        if (res && res->status == 200 && res->body == "{\"ok\":" + body + "}") ++answered;
      }
    });
  }
  for (auto& t : clients) t.join();
  EXPECT_EQ(answered, kClients * kCalls);
}

TEST_F(LoopbackHostTest, CommandsOfOnePageRunInTheOrderThePageNumberedThem) {
  {
    std::lock_guard lock(noted_mutex);
    // The list is shared by the whole test program and may hold numbers from an earlier run.
    noted.clear();
  }
  // Returns only when the command has been answered, so a command that is held back keeps its
  // sender thread waiting.
  auto send = [this](const std::string& page, int n) {
    httplib::Client once("127.0.0.1", host_.port());
    auto headers = auth();
    headers.emplace("X-BM-Page", page);
    headers.emplace("X-BM-Seq", std::to_string(n));
    auto res = once.Post("/__bm/invoke/note", headers, "{\"n\":" + std::to_string(n) + "}", "application/json");
    return res && res->status == 200;
  };
  // Sent last to first, each on its own connection, so each arrives before
  // the one the page sent before it; the first comes last of all.
  std::vector<std::thread> senders;
  for (int n = 5; n >= 1; --n) {
    senders.emplace_back([&, n] { EXPECT_TRUE(send("page-1", n)); });
    // The pause lets each request arrive before the next one is sent, which gives the arrival
    // order 5, 4, 3, 2, 1.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  // Another page's commands are not held up by the first page's.
  EXPECT_TRUE(send("page-2", 0));
  {
    std::lock_guard lock(noted_mutex);
    // The only entry is page-2's number 0. The five commands of page-1 have been sent but must not
    // have run, because their number 0 is still to come.
    EXPECT_EQ(noted, (std::vector<int>{0}));
  }
  // Fills the gap and so releases 1 to 5 in turn.
  EXPECT_TRUE(send("page-1", 0));
  for (auto& t : senders) t.join();
  std::lock_guard lock(noted_mutex);
  // The first 0 is from page-2 and the second from page-1.
  EXPECT_EQ(noted, (std::vector<int>{0, 0, 1, 2, 3, 4, 5}));
}

// An event stream opened on a raw socket; answers the socket once the host
// has said it is connected.
int open_stream(int port, const std::string& token) {
  // With a plain descriptor, many streams can be held open without a reader thread for each, and a
  // single close ends one.
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  std::string request = "GET /__bm/events?window=main HTTP/1.1\r\nHost: 127.0.0.1\r\nX-BM-Token: " + token +
                        "\r\n\r\n";
  (void)::write(fd, request.data(), request.size());
  std::string seen;
  char buf[1024];
  // A host with no thread left for this stream then makes the read fail after ten seconds instead
  // of hanging the test.
  timeval limit{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  // The search covers all the text so far, because the marker may be split between two reads.
  while (seen.find(": connected") == std::string::npos) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    // Zero means that the host closed the connection, a negative value an error or the timeout.
    // Either way the caller gets -1 and has nothing to close.
    if (n <= 0) {
      ::close(fd);
      return -1;
    }
    seen.append(buf, static_cast<size_t>(n));
  }
  return fd;
}

// Linux lists each thread of the process as a folder here, so the count takes in the test's own
// threads as well as the host's.
size_t thread_count() {
  size_t n = 0;
  for (auto& e : std::filesystem::directory_iterator("/proc/self/task")) n += e.is_directory() ? 1 : 0;
  return n;
}

TEST_F(LoopbackHostTest, OpenEventStreamsNeverStarveCommandsAndClosedOnesAreLetGo) {
  size_t threads_before = thread_count();
  std::vector<int> streams;
  for (int i = 0; i < 80; ++i) {
    int fd = open_stream(host_.port(), host_.token());
    if (fd < 0) {
      // Leaves the loop without ending the test, so that the streams already open are still closed
      // below.
      ADD_FAILURE() << "stream " << i << " was not served";
      break;
    }
    streams.push_back(fd);
  }
  client_->set_read_timeout(10, 0);
  // Sent while all the opened streams are held, so it is answered only if they do not use up the
  // threads that serve commands.
  EXPECT_EQ(invoke_json("echo_sync", R"({"n":1})"), bm::Json::parse(R"({"ok":{"n":1}})"));
  for (int fd : streams) ::close(fd);
  // Each closed stream gives its thread back well before its next ping.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Polls until the count is within two of the start, so a quick host passes quickly and a slow
  // one has five seconds.
  while (thread_count() > threads_before + 2 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_LE(thread_count(), threads_before + 2);
}

TEST_F(LoopbackHostTest, LocalFilesWithRangesAndMissingFiles) {
  // The space and the non-ASCII letter make the test depend on the path being encoded here and
  // decoded by the host.
  std::string path = ::testing::TempDir() + "/loopback file ü.txt";
  std::ofstream(path, std::ios::binary) << "abcdefghij";
  std::string url = "/__bm/file?path=" + httplib::detail::encode_query_param(path);
  auto headers = auth();
  // Both ends are included, so 2-4 is three bytes, "cde" of "abcdefghij".
  headers.emplace("Range", "bytes=2-4");
  auto part = client_->Get(url.c_str(), headers);
  ASSERT_TRUE(part);
  EXPECT_EQ(part->status, 206);
  EXPECT_EQ(part->body, "cde");
  EXPECT_EQ(part->get_header_value("Content-Range"), "bytes 2-4/10");
  EXPECT_EQ(part->get_header_value("Content-Type"), "text/plain");

  auto whole = client_->Get(url.c_str(), auth());
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->status, 200);
  EXPECT_EQ(whole->body, "abcdefghij");
  std::string policy = whole->get_header_value("Content-Security-Policy");
  // A search backwards from position 0 can match only at the start, so this requires the policy to
  // begin with the sandbox.
  EXPECT_EQ(policy.rfind("sandbox;", 0), 0u) << policy;
  EXPECT_NE(policy.find("default-src 'none'"), std::string::npos) << policy;

  // A local file is never the page's script, whatever a document names.
  for (const char* dest : {"script", "worker", "sharedworker", "serviceworker"}) {
    auto as_script = auth();
    // Browsers set this header themselves and page scripts cannot change it, so the host can tell
    // from it what the file would be used as.
    as_script.emplace("Sec-Fetch-Dest", dest);
    auto refused = client_->Get(url.c_str(), as_script);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 403) << dest;
  }

  auto missing = client_->Get("/__bm/file?path=%2Fno%2Fsuch%2Ffile", auth());
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
}

TEST_F(LoopbackHostTest, LocalFileNamedInLatin1IsReachedByItsText) {
  // A lone E9 byte is not valid UTF-8, so this name cannot travel as ordinary text. encode_path
  // gives it a text form, which the host has to turn back into the same bytes.
  std::string latin1 = ::testing::TempDir() + "/caf\xE9.txt";
  std::ofstream(latin1, std::ios::binary) << "latin";
  std::string url = "/__bm/file?path=" + httplib::detail::encode_query_param(encode_path(latin1));
  auto got = client_->Get(url.c_str(), auth());
  ASSERT_TRUE(got);
  EXPECT_EQ(got->status, 200);
  EXPECT_EQ(got->body, "latin");
  std::remove(latin1.c_str());
}

TEST_F(LoopbackHostTest, BoardImagesGoToTheirSchemeHandler) {
  auto unregistered = client_->Get("/__bm/purimg/tok/1", auth());
  ASSERT_TRUE(unregistered);
  EXPECT_EQ(unregistered->status, 404);

  // Added while the host is already serving, and effective for the next request. The handler sees
  // the path without the /__bm/purimg in front.
  core_.add_scheme("purimg", [](AppHandle&, const SchemeRequest& r, SchemeDone done) {
    if (r.path == "/tok/1") done({200, "image/png", "png bytes"});
    // Any other request is dropped unanswered.
  });
  auto served = client_->Get("/__bm/purimg/tok/1", auth());
  ASSERT_TRUE(served);
  EXPECT_EQ(served->status, 200);
  EXPECT_EQ(served->body, "png bytes");
  auto dropped = client_->Get("/__bm/purimg/tok/2", auth());
  ASSERT_TRUE(dropped);
  // A handler that lets go of its callback must still end the request, here with a 500, or the
  // page would wait for the image.
  EXPECT_EQ(dropped->status, 500);
}

}  // namespace
}  // namespace bm

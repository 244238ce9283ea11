// Showing an item in the file manager through the freedesktop FileManager1
// interface, answered by a stand-in service on a private session bus.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/temp_env.h"
#include "desktop/launch.h"

extern char** environ;

namespace bm {
namespace {

namespace fs = std::filesystem;

// A session bus of our own: dbus-daemon started with a bare configuration.
class PrivateBus {
 public:
  explicit PrivateBus(const fs::path& folder) {
    fs::path config = folder / "bus.conf";
    std::ofstream(config) << R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:dir=)" << folder.string() << R"(</listen>
<policy context="default"><allow send_destination="*"/><allow receive_sender="*"/><allow own="*"/></policy>
</busconfig>
)";
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    std::vector<std::string> argv = {"dbus-daemon", "--nofork", "--print-address=1", "--config-file=" + config.string()};
    std::vector<char*> args;
    // The pointers lead into argv, which must not change until the spawn is done; a null pointer
    // ends the list.
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both pipe ends close on exec, but the copy made at descriptor 1 stays open, so the daemon
    // prints its address into the pipe.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (::posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // The parent's write end is closed by now, so if the daemon ends without printing, the read
    // returns 0 instead of waiting for ever, and the address stays empty.
    char c;
    while (pid_ > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') address_ += c;
    ::close(out[0]);
  }
  ~PrivateBus() {
    // Without this check a pid of -1 would make kill signal every process this user may reach.
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status;
      ::waitpid(pid_, &status, 0);
    }
  }
  const std::string& address() const { return address_; }

 private:
  pid_t pid_ = -1;
  std::string address_;
};

// Owns org.freedesktop.FileManager1 and records the URIs of ShowItems.
class StandInFileManager {
 public:
  explicit StandInFileManager(const std::string& address) {
    context_ = g_main_context_new();
    loop_ = g_main_loop_new(context_, FALSE);
    // Set by the thread once serve has finished, so serving() is settled when the constructor
    // returns. It can be a local because the thread does not touch it after that.
    std::atomic<bool> ready{false};
    thread_ = std::thread([&] {
      // GDBus delivers calls in the context that is the thread's default when the object is
      // registered, so this comes before serve. A thread of its own lets the service answer while
      // the test's thread is inside the call under test.
      g_main_context_push_thread_default(context_);
      serve(address);
      ready = true;
      g_main_loop_run(loop_);
      g_main_context_pop_thread_default(context_);
    });
    while (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~StandInFileManager() {
    // The thread must have ended before the connection, loop and context it uses are released.
    g_main_loop_quit(loop_);
    thread_.join();
    if (connection_ != nullptr) g_object_unref(connection_);
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
  }
  bool serving() const { return serving_; }
  std::vector<std::string> shown() {
    std::lock_guard lock(mutex_);
    return shown_;
  }

 private:
  void serve(const std::string& address) {
    // The bus needs both flags: one to sign in as a client, one to send the Hello that a message
    // bus expects first.
    connection_ = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (connection_ == nullptr) return;
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(
        "<node><interface name='org.freedesktop.FileManager1'><method name='ShowItems'>"
        "<arg type='as' name='uris' direction='in'/><arg type='s' name='startup' direction='in'/>"
        "</method></interface></node>",
        nullptr);
    static const GDBusInterfaceVTable vtable = {&StandInFileManager::on_call, nullptr, nullptr, {}};
    g_dbus_connection_register_object(connection_, "/org/freedesktop/FileManager1", node->interfaces[0], &vtable,
                                      this, nullptr, nullptr);
    g_dbus_node_info_unref(node);
    // The name is asked for after the object is registered, so a caller that finds the name also
    // finds ShowItems behind it.
    GVariant* reply = g_dbus_connection_call_sync(
        connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.freedesktop.FileManager1", 4u), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
        nullptr);
    if (reply != nullptr) {
      serving_ = true;
      g_variant_unref(reply);
    }
  }
  static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                      GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
    auto* manager = static_cast<StandInFileManager*>(self);
    if (std::string(method) == "ShowItems") {
      GVariantIter* uris = nullptr;
      const gchar* startup = nullptr;
      // The iterator is newly allocated and freed below, while the & strings point into parameters
      // and are copied into shown_.
      g_variant_get(parameters, "(as&s)", &uris, &startup);
      const gchar* uri = nullptr;
      std::lock_guard lock(manager->mutex_);
      while (g_variant_iter_loop(uris, "&s", &uri)) manager->shown_.emplace_back(uri);
      g_variant_iter_free(uris);
    }
    // An empty reply ends the caller's wait. It is sent after the URIs are stored, so a caller
    // that waited for it finds the list complete.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GDBusConnection* connection_ = nullptr;
  std::thread thread_;
  std::atomic<bool> serving_{false};
  std::mutex mutex_;
  std::vector<std::string> shown_;
};

TEST(Reveal, AsksTheFileManagerOnTheSessionBusToShowTheItem) {
  test::TempDir dir;
  PrivateBus bus(dir.path());
  ASSERT_FALSE(bus.address().empty());
  test::ScopedEnv env("DBUS_SESSION_BUS_ADDRESS", bus.address());
  StandInFileManager manager(bus.address());
  ASSERT_TRUE(manager.serving());
  fs::path item = dir.path() / "a b#ü.txt";
  test::write_file(item, "x");
  ASSERT_TRUE(reveal_in_file_manager(item.string()));
  ASSERT_EQ(manager.shown().size(), 1u);
  // The space becomes %20, the # becomes %23 and the ü its two UTF-8 bytes, C3 and BC, while the
  // slashes stay. A bare # would begin a fragment and cut the path.
  EXPECT_EQ(manager.shown()[0], "file://" + dir.path().string() + "/a%20b%23%C3%BC.txt");
}

}  // namespace
}  // namespace bm

#include "watcher/watcher.h"

#include <poll.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <system_error>
#include <thread>

#include "base/os_error.h"

namespace bm {
namespace {

// Notices that change what a panel shows: entries created, removed, renamed,
// written or with new attributes, and the folder itself removed or moved.
constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB |
                                IN_DELETE_SELF | IN_MOVE_SELF;

class InotifyWatcher : public FolderWatcher {
 public:
  InotifyWatcher(int inotify_fd, int wake_fd, std::function<void()> on_change)
      : inotify_fd_(inotify_fd), wake_fd_(wake_fd), on_change_(std::move(on_change)) {}

  ~InotifyWatcher() override {
    if (thread_.joinable()) {
      uint64_t one = 1;
      while (::write(wake_fd_, &one, sizeof one) < 0 && errno == EINTR) {
      }
      thread_.join();
    }
    ::close(inotify_fd_);
    ::close(wake_fd_);
  }

  void start() { thread_ = std::thread([this] { run(); }); }

  void settle() override {
    std::lock_guard lock(reading_);
    drain();
  }

 private:
  void run() {
    pollfd fds[2] = {{inotify_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    while (true) {
      int ready = ::poll(fds, 2, -1);
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0 || (fds[1].revents & POLLIN) != 0) return;
      if ((fds[0].revents & POLLIN) == 0) continue;
      std::lock_guard lock(reading_);
      drain();
    }
  }

  // Reads every queued notice and sends one change for each that matters.
  // Held under `reading_`, so a notice read here is sent before `settle`
  // returns on another thread.
  void drain() {
    alignas(struct inotify_event) char buffer[64 * 1024];
    while (true) {
      ssize_t n = ::read(inotify_fd_, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;  // EAGAIN: nothing more queued
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
        if ((event->mask & (kWatchMask | IN_Q_OVERFLOW)) != 0) on_change_();
      }
    }
  }

  int inotify_fd_;
  int wake_fd_;
  std::function<void()> on_change_;
  std::mutex reading_;
  std::thread thread_;
};

}  // namespace

Result<std::shared_ptr<FolderWatcher>> watch_folder(const std::string& folder, std::function<void()> on_change) {
  if (has_nul(folder)) return Error::msg(os_error_text(EINVAL));
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0) return Error::msg(os_error_text(errno));
  char* resolved = ::realpath(folder.c_str(), nullptr);
  if (resolved == nullptr) return Error::msg(os_error_text(errno));
  std::string canonical(resolved);
  ::free(resolved);

  int inotify_fd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (inotify_fd < 0) return Error::msg(os_error_text(errno));
  if (::inotify_add_watch(inotify_fd, canonical.c_str(), kWatchMask) < 0) {
    int err = errno;
    ::close(inotify_fd);
    return Error::msg(os_error_text(err));
  }
  int wake_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_fd < 0) {
    int err = errno;
    ::close(inotify_fd);
    return Error::msg(os_error_text(err));
  }
  auto watcher = std::make_shared<InotifyWatcher>(inotify_fd, wake_fd, std::move(on_change));
  try {
    watcher->start();
  } catch (const std::system_error& e) {
    return Error::msg(e.what());
  }
  return std::shared_ptr<FolderWatcher>(std::move(watcher));
}

namespace {

// The event carries the path exactly as the page gave it, and the notice's
// number (see WatchRegistry).
Reply watch_dir(CommandContext& ctx, const Args& args) {
  const uint8_t panel = args.u8("panel");
  const std::string given = args.str("path");
  AppHandle& app = ctx.app;
  std::shared_ptr<WatchRegistry> registry = ctx.state<WatchRegistry>();
  // The registry outlives its watchers; a plain pointer keeps the callback
  // from holding the registry that holds the watcher.
  WatchRegistry* numbering = registry.get();
  auto watcher = watch_folder(args.path("path"), [&app, panel, given, numbering] {
    app.emit("fs-changed", bm::Json{{"panel", panel}, {"path", given}, {"news", numbering->number_notice()}});
  });
  if (!watcher) return Reply::fail("폴더 감시 실패: " + watcher.message());
  registry->replace(panel, std::move(watcher).value());
  return Reply::ok();
}

Reply unwatch(CommandContext& ctx, const Args& args) {
  ctx.state<WatchRegistry>()->remove(args.u8("panel"));
  return Reply::ok();
}

}  // namespace

void register_watcher(ModuleSetup& setup) {
  setup.state<WatchRegistry>();
  setup.add("watch_dir", watch_dir);
  setup.add("unwatch", unwatch);
}

}  // namespace bm

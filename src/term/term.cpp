/*
 * Runs shells on pseudo-terminals and carries their input and output between them and the page.
 * term_open starts a shell on the slave side, files a session under the page's id and detaches
 * three threads: one writes queued input, one sends output as term-data, one waits for the shell
 * and sends term-exit. The reader and the writer each own a duplicate of the master, so dropping a
 * session never closes a descriptor they are using. The table is touched only under the TermState
 * mutex, and an entry's serial keeps an old shell's thread away from a newer terminal with the
 * same id.
 */
#include "term/term.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <system_error>
#include <thread>

#include "base/os_error.h"
#include "base/path_codec.h"
#include "base/paths.h"
#include "base/spawn.h"
#include "base/utf8.h"
#include "term/term_state.h"

extern char** environ;

namespace bm {
namespace {

// At most 3 bytes of a cut sequence wait from before, so one event carries up to 8195 bytes of raw
// output.
constexpr size_t kReadChunk = 8192;

// Input for the shell, written by a thread of its own: a shell that does not
// read yet must not hold the main thread.
struct InputQueue {
  explicit InputQueue(int fd) : fd(fd) {}
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::string> chunks;
  bool closed = false;
  std::string error;  // of the last failed write, until answered
  // input_loop closes this when it ends; the session only sets closed, since a write may still be
  // in progress.
  const int fd;
};

// A terminal may take only part of the data: if 4 of 10 bytes go through, the loop goes on with
// the other 6. After false, errno still holds the cause.
bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

void input_loop(std::shared_ptr<InputQueue> queue) {
  while (true) {
    std::string chunk;
    {
      std::unique_lock lock(queue->mutex);
      queue->wake.wait(lock, [&] { return queue->closed || !queue->chunks.empty(); });
      // Checked before the queue is used, so input still waiting when the session goes is dropped.
      if (queue->closed) break;
      chunk = std::move(queue->chunks.front());
      queue->chunks.pop_front();
    }
    // Written without the lock, so PtySession::write can keep queuing while the shell is not
    // reading.
    if (!write_all(queue->fd, chunk)) {
      // The text is taken before locking, as a later call may change errno.
      std::string error = os_error_text(errno);
      std::lock_guard lock(queue->mutex);
      queue->error = std::move(error);
      // What was queued behind the failed chunk goes too, but the thread stays and tries input
      // queued later.
      queue->chunks.clear();
    }
  }
  ::close(queue->fd);
}

class PtySession : public TermSession {
 public:
  PtySession(int master, pid_t pid, int pidfd, std::shared_ptr<InputQueue> input)
      : master_(master), pid_(pid), pidfd_(pidfd), input_(std::move(input)) {}
  ~PtySession() override {
    {
      // Setting closed under the mutex keeps the wake-up from falling between the thread's check
      // and its sleep, which would leave it waiting forever.
      std::lock_guard lock(input_->mutex);
      input_->closed = true;
    }
    input_->wake.notify_all();
    ::close(master_);
    if (pidfd_ >= 0) ::close(pidfd_);
  }

  Status write(std::string_view data) override {
    std::lock_guard lock(input_->mutex);
    // Taking the error out reports it once; the data of this call is not queued, and the next call
    // queues again.
    if (!input_->error.empty()) return Error::msg(std::exchange(input_->error, {}));
    input_->chunks.emplace_back(data);
    input_->wake.notify_one();
    return {};
  }
  // When the size changes, the kernel sends SIGWINCH to the terminal's foreground programs, so
  // they can redraw.
  void resize(uint16_t cols, uint16_t rows) override {
    struct winsize size {};
    size.ws_row = rows;
    size.ws_col = cols;
    ::ioctl(master_, TIOCSWINSZ, &size);
  }
  // Through the process descriptor where there is one, so a reaped shell's
  // recycled process id is never signalled.
  void hang_up() override {
    if (pidfd_ >= 0) {
      ::syscall(SYS_pidfd_send_signal, pidfd_, SIGHUP, nullptr, 0);
    } else {
      ::kill(pid_, SIGHUP);
    }
  }

 private:
  int master_;
  pid_t pid_;
  int pidfd_;
  std::shared_ptr<InputQueue> input_;
};

// Closes a descriptor unless it is handed on.
struct OwnedFd {
  int fd = -1;
  explicit OwnedFd(int f) : fd(f) {}
  OwnedFd(OwnedFd&& other) noexcept : fd(other.release()) {}
  // After the swap the other object holds the old descriptor and closes it when it is destroyed.
  OwnedFd& operator=(OwnedFd&& other) noexcept {
    std::swap(fd, other.fd);
    return *this;
  }
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;
  ~OwnedFd() {
    if (fd >= 0) ::close(fd);
  }
  int release() { return std::exchange(fd, -1); }
};

struct Pty {
  OwnedFd master{-1};
  std::string slave_name;
};

Result<Pty> open_pty(uint16_t cols, uint16_t rows) {
  Pty pty;
  // O_NOCTTY keeps this process from taking the terminal as its own, and O_CLOEXEC keeps the
  // master out of programs started elsewhere.
  pty.master.fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (pty.master.fd < 0 || ::grantpt(pty.master.fd) != 0 || ::unlockpt(pty.master.fd) != 0) {
    return Error::msg(os_error_text(errno));
  }
  char name[128];
  // ptsname_r returns the error number itself, so errno is not consulted here.
  if (int err = ::ptsname_r(pty.master.fd, name, sizeof name); err != 0) return Error::msg(os_error_text(err));
  pty.slave_name = name;
  struct winsize size {};
  size.ws_row = rows;
  size.ws_col = cols;
  // The size is set before any shell starts, so its first look at the terminal already finds the
  // right one.
  if (::ioctl(pty.master.fd, TIOCSWINSZ, &size) != 0) return Error::msg(os_error_text(errno));
  return pty;
}

bool is_folder(const std::string& dir) {
  struct stat st;
  // A NUL would end the C string early and test another path. On a folder X_OK means the right to
  // enter it, which the child's change of directory needs.
  return !has_nul(dir) && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(dir.c_str(), X_OK) == 0;
}

// The inherited environment with TERM set for the terminal pane.
std::vector<std::string> shell_environment() {
  std::vector<std::string> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    // An inherited TERM is left out so that the environment holds a single entry for it.
    if (std::strncmp(*e, "TERM=", 5) != 0) env.emplace_back(*e);
  }
  env.emplace_back("TERM=xterm-256color");
  return env;
}

// The pointers lead into the given strings, which must stay alive and unchanged until the spawn
// has returned; the closing null ends the list.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Starts `program` with the slave side as its controlling terminal and its
// standard streams, in a session of its own, every other descriptor closed
// and every signal at its default.
Result<pid_t> start_on_slave(const std::string& program, const std::string& slave, const std::string& dir) {
  std::vector<std::string> argv_strings{program};
  std::vector<std::string> env_strings = shell_environment();
  auto argv = pointers(argv_strings);
  auto envp = pointers(env_strings);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // File actions run in the order they are added, after the new session exists. Opening the slave
  // without O_NOCTTY as leader of that session is what makes it the controlling terminal.
  posix_spawn_file_actions_addopen(&actions, 0, slave.c_str(), O_RDWR, 0);
  posix_spawn_file_actions_adddup2(&actions, 0, 1);
  posix_spawn_file_actions_adddup2(&actions, 0, 2);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  // This comes last because the streams 0 to 2 must be in place first; everything from 3 up is
  // closed.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t all;
  sigfillset(&all);
  sigset_t none;
  sigemptyset(&none);
  // Ignored signals and the blocked mask would otherwise survive the exec, and the shell could
  // miss an interrupt such as Ctrl+C.
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  int err = ::posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) return Error::msg(os_error_text(err));
  return pid;
}

// Sends the shell's output read by read; a UTF-8 sequence cut by a read
// waits for the rest. Ends with the output (the shell and every program
// holding the terminal have ended) or at the first read error.
void read_output(AppHandle& app, uint32_t id, int fd) {
  std::string buffer(kReadChunk, '\0');
  std::string pending;
  while (true) {
    ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    // On Linux, reading the master fails with EIO once nobody holds the slave, so the normal end
    // can arrive as an error as well as a zero.
    if (n <= 0) break;
    pending.append(buffer, 0, static_cast<size_t>(n));
    size_t ready = sendable_output(pending);
    // If only E2 82 is pending, nothing is ready; once AC arrives, all three bytes go out as one
    // character.
    if (ready == 0) continue;
    std::string text = utf8_lossy(std::string_view(pending).substr(0, ready));
    pending.erase(0, ready);
    app.emit("term-data", bm::Json{{"id", id}, {"data", std::move(text)}});
  }
  ::close(fd);
}

// Waits for the shell to end, then forgets the terminal and announces it,
// unless a later term_open took the id meanwhile.
void watch_exit(AppHandle& app, std::shared_ptr<TermState> state, uint32_t id, uint64_t serial, pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // The session is moved out so that its destructor, which takes the input mutex, runs after the
  // table's lock is released.
  std::shared_ptr<TermSession> released;
  {
    std::lock_guard lock(state->mutex);
    auto it = state->sessions.find(id);
    // If id 7 was opened with serial 1 and again with serial 2, the first shell's watcher finds 2
    // and leaves without a term-exit that the page would take for the new terminal.
    if (it == state->sessions.end() || it->second.serial != serial) return;
    released = std::move(it->second.session);
    state->sessions.erase(it);
  }
  released.reset();
  app.emit("term-exit", bm::Json{{"id", id}});
}

Reply term_open(CommandContext& ctx, const Args& args) {
  const uint32_t id = args.u32("id");
  std::string dir = args.path("dir");
  const uint16_t cols = args.u16("cols");
  const uint16_t rows = args.u16("rows");

  auto pty = open_pty(cols, rows);
  if (!pty) return Reply::fail("PTY 생성 실패: " + pty.message());
  if (!is_folder(dir)) dir = home_dir();
  const std::string shell = user_shell();
  auto pid = start_on_slave(shell, pty.value().slave_name, dir);
  if (!pid) return Reply::fail("셸 실행 실패: " + pid.message());
  const pid_t child = pid.value();
  // Opened before watch_exit can reap the child, so the process id still means this shell. On
  // failure it is -1 and hang_up falls back to the plain id.
  OwnedFd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, child, 0)));

  OwnedFd reader(::fcntl(pty.value().master.fd, F_DUPFD_CLOEXEC, 0));
  if (reader.fd < 0) {
    // The text is saved before another call can change errno. Returning then closes the master,
    // which hangs up the terminal, and the child is still waited for.
    std::string error = os_error_text(errno);
    reap_in_background(child);
    return Reply::fail("PTY 리더 실패: " + error);
  }
  OwnedFd writer(::fcntl(pty.value().master.fd, F_DUPFD_CLOEXEC, 0));
  if (writer.fd < 0) {
    std::string error = os_error_text(errno);
    reap_in_background(child);
    return Reply::fail("PTY 라이터 실패: " + error);
  }
  auto input = std::make_shared<InputQueue>(writer.release());
  auto session = std::make_shared<PtySession>(pty.value().master.release(), child, pidfd.release(), input);

  auto state = ctx.state<TermState>();
  uint64_t serial;
  std::shared_ptr<TermSession> replaced;
  {
    std::lock_guard lock(state->mutex);
    // The serial is drawn under the same lock that stores it, so two opens of one id cannot mix up
    // session and serial.
    serial = state->next_serial++;
    auto& entry = state->sessions[id];
    replaced = std::exchange(entry.session, session);
    entry.serial = serial;
  }
  replaced.reset();  // its shell runs on; only its handles go

  AppHandle& app = ctx.app;
  try {
    std::thread(input_loop, input).detach();
    // The thread receives a bare number and closes it in read_output; until the thread exists, the
    // inner catch has to do that.
    int reader_fd = reader.release();
    try {
      std::thread([&app, id, reader_fd] { read_output(app, id, reader_fd); }).detach();
    } catch (...) {
      ::close(reader_fd);
      throw;
    }
    // The copied state pointer keeps the table alive for the detached thread, while app is only
    // referenced and must outlive it.
    std::thread([&app, state, id, serial, child] { watch_exit(app, state, id, serial, child); }).detach();
  } catch (const std::system_error& e) {
    // Without its threads the terminal cannot work: end it again.
    session->hang_up();
    {
      std::lock_guard lock(state->mutex);
      auto it = state->sessions.find(id);
      if (it != state->sessions.end() && it->second.serial == serial) state->sessions.erase(it);
    }
    reap_in_background(child);
    return Reply::fail(std::string("PTY 리더 실패: ") + e.what());
  }
  // The page quotes what it types for this shell: it needs the program's name.
  return Reply::ok(bm::Json{{"shell", std::filesystem::path(shell).filename().string()}});
}

// The caller must hold state.mutex. The shared pointer keeps the session usable after unlocking,
// even if its entry is erased.
std::shared_ptr<TermSession> find_session(TermState& state, uint32_t id) {
  auto it = state.sessions.find(id);
  return it == state.sessions.end() ? nullptr : it->second.session;
}

Reply term_write(CommandContext& ctx, const Args& args) {
  auto state = ctx.state<TermState>();
  std::shared_ptr<TermSession> session;
  {
    std::lock_guard lock(state->mutex);
    session = find_session(*state, args.u32("id"));
  }
  // The shell may have ended just before the page's input arrived, so an unknown id counts as
  // success.
  if (!session) return Reply::ok();
  auto written = session->write(args.str("data"));
  if (!written) return Reply::fail(written.error());
  return Reply::ok();
}

Reply term_resize(CommandContext& ctx, const Args& args) {
  auto state = ctx.state<TermState>();
  std::lock_guard lock(state->mutex);
  if (auto session = find_session(*state, args.u32("id"))) session->resize(args.u16("cols"), args.u16("rows"));
  return Reply::ok();
}

// Only sends the hang-up: the entry stays until watch_exit sees the shell end, so a shell that
// ignores the signal keeps its terminal.
Reply term_kill(CommandContext& ctx, const Args& args) {
  auto state = ctx.state<TermState>();
  std::lock_guard lock(state->mutex);
  if (auto session = find_session(*state, args.u32("id"))) session->hang_up();
  return Reply::ok();
}

// The incomplete UTF-8 sequence at `at` that runs to the end of `s`: a
// valid start that only lacks bytes.
bool is_cut_sequence(std::string_view s, size_t at) {
  auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  uint8_t lead = byte(at);
  // C0, C1 and F5 upwards begin no valid sequence, so they get 0 and are never waited for.
  size_t needed = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  size_t have = s.size() - at;
  if (needed == 0 || have >= needed) return false;
  for (size_t k = 1; k < have; ++k) {
    uint8_t b = byte(at + k);
    uint8_t low = 0x80;
    uint8_t high = 0xBF;
    // Some leads narrow the second byte: E0 and F0 exclude overlong forms, ED surrogates, F4
    // values above U+10FFFF. ED A0 can thus never become valid and is not held back.
    if (k == 1 && lead == 0xE0) low = 0xA0;
    if (k == 1 && lead == 0xED) high = 0x9F;
    if (k == 1 && lead == 0xF0) low = 0x90;
    if (k == 1 && lead == 0xF4) high = 0x8F;
    if (b < low || b > high) return false;
  }
  return true;
}

}  // namespace

size_t sendable_output(std::string_view pending) {
  for (size_t i = 0; i < pending.size();) {
    size_t n = utf8_sequence_length(pending, i);
    if (n != 0) {
      i += n;
      continue;
    }
    // For the bytes 41 E2 82 the scan stops at 1 and answers 1, keeping two back. For 41 FF 42 it
    // answers 3, and utf8_lossy deals with the bad byte.
    return is_cut_sequence(pending, i) ? i : pending.size();
  }
  return pending.size();
}

std::string user_shell() {
  if (const char* shell = std::getenv("SHELL"); shell != nullptr && *shell != '\0') return shell;
  struct passwd entry;
  struct passwd* found = nullptr;
  char buffer[4096];
  // pw_shell points into the local buffer, so it is copied into the returned string before the
  // buffer goes. An empty entry counts as none.
  if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
      found->pw_shell != nullptr && *found->pw_shell != '\0') {
    return found->pw_shell;
  }
  return "/bin/sh";
}

void register_term(ModuleSetup& setup) {
  setup.state<TermState>();
  setup.add("term_open", term_open);
  setup.add("term_write", term_write);
  setup.add("term_resize", term_resize);
  setup.add("term_kill", term_kill);
}

}  // namespace bm

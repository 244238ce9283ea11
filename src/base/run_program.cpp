// Running an outside program to its end: spawn, read both outputs, watch the
// clock and the cancel, stop the whole process group, reap.
#include "base/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "base/os_error.h"
#include "base/spawn.h"

extern char** environ;

namespace bm {
namespace {

using Clock = std::chrono::steady_clock;

// How often the cancel and the clock are looked at while nothing happens.
constexpr std::chrono::milliseconds kTick{50};
// Output still held open by what the program left behind is read this long.
constexpr std::chrono::seconds kAfterExitGrace{2};
constexpr size_t kMaxLinePiece = size_t{1} << 20;

// Owns both ends of one pipe, with -1 marking an end that is closed or was never made, so closing
// twice does nothing.
class Pipe {
 public:
  Pipe() {
    // Close-on-exec keeps the ends out of children started elsewhere in the process, where a copy
    // of the write end would put off the end of file. The copies that dup2 makes for our own child
    // do not carry the flag.
    if (::pipe2(fds_, O_CLOEXEC) != 0) {
      error_ = errno;
      fds_[0] = fds_[1] = -1;
    }
  }
  ~Pipe() {
    close_read();
    close_write();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  int error() const { return error_; }
  int read_end() const { return fds_[0]; }
  int write_end() const { return fds_[1]; }
  void close_read() { close_end(0); }
  void close_write() { close_end(1); }

 private:
  void close_end(int i) {
    if (fds_[i] >= 0) ::close(fds_[i]);
    fds_[i] = -1;
  }
  int fds_[2] = {-1, -1};
  int error_ = 0;
};

// One output of the child: kept up to its limit, and cut into lines when
// someone listens for them.
class OutputReader {
 public:
  OutputReader(Pipe& pipe, std::string& capture, bool& cut, size_t limit,
               const std::function<void(std::string_view)>& on_line)
      : pipe_(pipe), capture_(capture), cut_(cut), limit_(limit), on_line_(on_line) {}

  int fd() const { return pipe_.read_end(); }
  bool open() const { return fd() >= 0; }

  // Reads what is there; closes the stream at its end.
  void read_some() {
    std::array<char, 65536> buffer;
    // The pipe is a blocking one, so this is called just after poll has reported the descriptor.
    ssize_t got = ::read(fd(), buffer.data(), buffer.size());
    if (got > 0) {
      take(std::string_view(buffer.data(), static_cast<size_t>(got)));
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
      // End of file or a real failure closes the end, which also takes it out of later polls; an
      // interrupted read leaves it open for another try.
      pipe_.close_read();
    }
  }

  // Whatever is waiting in the pipe right now, without blocking.
  void read_waiting() {
    while (open()) {
      pollfd p{fd(), POLLIN, 0};
      if (::poll(&p, 1, 0) <= 0) break;
      read_some();
    }
  }

  // Called once reading is over; emptying `partial_` makes a second call deliver nothing.
  void finish() {
    if (on_line_ && !partial_.empty()) on_line_(partial_);
    partial_.clear();
  }

 private:
  void take(std::string_view data) {
    // The min keeps the unsigned subtraction from wrapping. With a limit of 10, 8 bytes kept and 5
    // arriving, room is 2: two bytes are kept and the capture is marked cut, while all 5 still go
    // to the line splitting.
    size_t room = limit_ - std::min(limit_, capture_.size());
    capture_.append(data.substr(0, room));
    if (data.size() > room) cut_ = true;
    if (on_line_) split_lines(data);
  }

  // Works through `partial_`, so a line, or its "\r\n", may be spread over several reads. For
  // "ab\r\ncd" it delivers "ab" and holds "cd" until more arrives or finish() runs.
  void split_lines(std::string_view data) {
    while (!data.empty()) {
      size_t end = data.find('\n');
      if (end == std::string_view::npos) {
        partial_.append(data);
        // Keeps `partial_` bounded when a program writes on and on without a line end.
        while (partial_.size() >= kMaxLinePiece) {
          on_line_(std::string_view(partial_).substr(0, kMaxLinePiece));
          partial_.erase(0, kMaxLinePiece);
        }
        return;
      }
      partial_.append(data.substr(0, end));
      if (!partial_.empty() && partial_.back() == '\r') partial_.pop_back();
      on_line_(partial_);
      partial_.clear();
      data.remove_prefix(end + 1);
    }
  }

  Pipe& pipe_;
  std::string& capture_;
  bool& cut_;
  size_t limit_;
  const std::function<void(std::string_view)>& on_line_;
  std::string partial_;
};

// A descriptor that becomes readable when the child ends, so the wait needs
// no polling; -1 where the system has none (then the tick finds the end).
int open_exit_notice(pid_t pid) {
#ifdef SYS_pidfd_open
  // A kernel without this call also yields -1, so the callers need one test for both cases.
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

void wait_for(pid_t pid, int& status) {
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// The child `pid` is not reaped yet, so its id still names its group.
void kill_group_and_reap(pid_t pid, int& status) {
  ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);
  wait_for(pid, status);
}

// A program killed by signal 9 gives Signalled with signal 9, and exit_code stays at -1.
void record_status(ProgramRun& run, int status) {
  if (WIFEXITED(status)) {
    run.end = ProgramRun::End::Exited;
    run.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    run.end = ProgramRun::End::Signalled;
    run.signal = WTERMSIG(status);
  }
}

class Watch {
 public:
  Watch(pid_t pid, const ProgramOptions& options, OutputReader& out, OutputReader& err)
      : pid_(pid), options_(options), out_(out), err_(err), exit_notice_(open_exit_notice(pid)) {
    if (options.timeout) deadline_ = Clock::now() + *options.timeout;
  }
  ~Watch() {
    if (exit_notice_ >= 0) ::close(exit_notice_);
  }

  void run_to_end(ProgramRun& run) {
    // Set once the program is reaped; from then on neither cancel nor deadline is looked at, and
    // just the leftover output is awaited.
    std::optional<Clock::time_point> exited_at;
    while (true) {
      if (!exited_at) {
        // Comes before the reap, so a program that has ended but is not yet reaped still counts as
        // cancelled or timed out when that is seen first.
        if (auto stop = reason_to_stop()) {
          int status = 0;
          kill_group_and_reap(pid_, status);
          // Picks up what was written before the kill, without waiting for an end of file that a
          // process outside the group could hold back.
          out_.read_waiting();
          err_.read_waiting();
          run.end = *stop;
          return;
        }
        if (reap_if_ended(run)) exited_at = Clock::now();
      }
      if (exited_at && (!out_.open() && !err_.open())) return;
      if (exited_at && Clock::now() - *exited_at > kAfterExitGrace) return;
      wait_for_something(!exited_at);
    }
  }

 private:
  std::optional<ProgramRun::End> reason_to_stop() const {
    if (options_.hooks != nullptr && options_.hooks->cancelled()) return ProgramRun::End::Cancelled;
    if (deadline_ && Clock::now() >= *deadline_) return ProgramRun::End::TimedOut;
    return std::nullopt;
  }

  // On ECHILD there is no status to be had: `run` keeps Exited with exit_code -1, so succeeded()
  // is false.
  bool reap_if_ended(ProgramRun& run) {
    int status = 0;
    pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      record_status(run, status);
      return true;
    }
    // Reaped by someone else: nothing more to learn of it.
    return r < 0 && errno == ECHILD;
  }

  void wait_for_something(bool child_running) {
    std::array<pollfd, 3> fds{};
    std::array<OutputReader*, 3> readers{};
    nfds_t n = 0;
    for (OutputReader* reader : {&out_, &err_}) {
      if (!reader->open()) continue;
      readers[n] = reader;
      fds[n++] = pollfd{reader->fd(), POLLIN, 0};
    }
    // This entry has no reader: it just ends the poll, and the next round of the loop reaps. After
    // that it must stay out, since it would remain readable and make the loop spin.
    if (child_running && exit_notice_ >= 0) fds[n++] = pollfd{exit_notice_, POLLIN, 0};
    auto wait = kTick;
    if (deadline_ && child_running) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline_ - Clock::now());
      // The cast rounds down, so 7.4 ms left becomes 7 and the added 1 makes the wait 8; otherwise
      // poll could return just short of the deadline. With 200 ms left the wait is the 50 ms tick.
      wait = std::clamp(left + std::chrono::milliseconds(1), std::chrono::milliseconds(0), kTick);
    }
    if (::poll(n ? fds.data() : nullptr, n, static_cast<int>(wait.count())) <= 0) return;
    for (nfds_t i = 0; i < n; ++i) {
      if (readers[i] != nullptr && fds[i].revents != 0) readers[i]->read_some();
    }
  }

  pid_t pid_;
  const ProgramOptions& options_;
  OutputReader& out_;
  OutputReader& err_;
  int exit_notice_;
  std::optional<Clock::time_point> deadline_;
};

}  // namespace

Result<ProgramRun> run_program(const std::string& program, const std::vector<std::string>& args,
                               const ProgramOptions& options) {
  Pipe out_pipe, err_pipe;
  if (out_pipe.error() != 0) return Error::msg(os_error_text(out_pipe.error()));
  if (err_pipe.error() != 0) return Error::msg(os_error_text(err_pipe.error()));
  ChildSetup setup;
  setup.folder = options.folder;
  if (options.environment) setup.environment = &*options.environment;
  setup.in = kNullStream;
  setup.out = out_pipe.write_end();
  setup.err = err_pipe.write_end();
  auto pid = spawn_child(program, args, setup);
  // Our copies of the write ends must go, or the readers would never see the end of file and a run
  // would last through the whole grace.
  out_pipe.close_write();
  err_pipe.close_write();
  if (!pid) return pid.error();

  ProgramRun run;
  OutputReader out(out_pipe, run.out, run.out_cut, options.max_output, options.on_output_line);
  OutputReader err(err_pipe, run.err, run.err_cut, options.max_error, options.on_error_line);
  Watch(pid.value(), options, out, err).run_to_end(run);
  out.finish();
  err.finish();
  return run;
}

// With `set` {"LANG=C"} and the prefix "GIT_", our "LANG=de" and "GIT_DIR=x" are left out and
// "LANG=C" is added at the end. The prefixes are not applied to `set` itself.
std::vector<std::string> environment_with(const std::vector<std::string>& set,
                                          const std::vector<std::string_view>& drop_prefixes) {
  auto name_of = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
  std::vector<std::string> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    std::string_view entry(*e);
    std::string_view name = name_of(entry);
    bool dropped = std::any_of(drop_prefixes.begin(), drop_prefixes.end(),
                               [&](std::string_view prefix) { return name.substr(0, prefix.size()) == prefix; });
    bool replaced = std::any_of(set.begin(), set.end(), [&](const std::string& s) { return name_of(s) == name; });
    if (!dropped && !replaced) env.emplace_back(entry);
  }
  env.insert(env.end(), set.begin(), set.end());
  return env;
}

Result<RunningProgram> RunningProgram::start(const std::string& program, const std::vector<std::string>& args,
                                             const ProgramOptions& options) {
  ChildSetup setup;
  setup.folder = options.folder;
  if (options.environment) setup.environment = &*options.environment;
  auto pid = spawn_child(program, args, setup);
  if (!pid) return pid.error();
  return RunningProgram(pid.value());
}

// The -1 left in `other` turns its later stop() into a no-op, so a single handle owns the child.
RunningProgram::RunningProgram(RunningProgram&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), ended_(std::exchange(other.ended_, false)) {}

RunningProgram& RunningProgram::operator=(RunningProgram&& other) noexcept {
  if (this != &other) {
    // The program held so far is killed and reaped first, or nothing would be left to collect it.
    stop();
    pid_ = std::exchange(other.pid_, -1);
    ended_ = std::exchange(other.ended_, false);
  }
  return *this;
}

RunningProgram::~RunningProgram() { stop(); }

bool RunningProgram::has_ended() {
  if (pid_ < 0 || ended_) return true;
  int status = 0;
  pid_t r = ::waitpid(pid_, &status, WNOHANG);
  ended_ = r == pid_ || (r < 0 && errno == ECHILD);
  return ended_;
}

void RunningProgram::stop() {
  // has_ended() reaps a program that is already over, so the kill goes out just while the id is
  // still held by our child.
  if (pid_ >= 0 && !has_ended()) {
    int status = 0;
    kill_group_and_reap(pid_, status);
  }
  ended_ = true;
}

}  // namespace bm

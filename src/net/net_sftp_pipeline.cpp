#include "net/net_sftp_pipeline.h"

#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdint>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "base/os_error.h"
#include "vfs/vfs.h"

namespace bm::net {

namespace {

constexpr uint8_t kFxpOpen = 3;
constexpr uint8_t kFxpClose = 4;
constexpr uint8_t kFxpRead = 5;
constexpr uint8_t kFxpWrite = 6;
constexpr uint8_t kFxpFstat = 8;
constexpr uint8_t kFxpStatus = 101;
constexpr uint8_t kFxpHandle = 102;
constexpr uint8_t kFxpData = 103;
constexpr uint8_t kFxpAttrs = 105;
constexpr uint32_t kAttrSize = 0x01;
constexpr uint32_t kFxOk = 0;
constexpr uint32_t kFxEof = 1;
constexpr uint32_t kFxNoSuchFile = 2;
constexpr uint32_t kOpenWriteCreateTruncate = 0x02 | 0x08 | 0x10;
constexpr uint32_t kAttrPermissions = 0x04;
// Handles are at most 256 bytes; an answer naming one is never longer.
constexpr uint32_t kLongestHandleAnswer = 1 + 4 + 4 + 256;
constexpr uint32_t kWriteChunk = 64 * 1024;
// 2 MiB outstanding: as much as an OpenSSH server's channel window holds.
constexpr size_t kWritesInFlight = 32;
constexpr uint32_t kReadChunk = 64 * 1024;
constexpr size_t kReadsInFlight = 64;
// Downloads past this many bytes write on a thread of their own.
constexpr uint64_t kWriterFrom = 1 << 20;
// Status answers are small; anything longer is not one of ours.
constexpr uint32_t kLongestStatus = 64 * 1024;
constexpr uint32_t kLongestData = 1 + 4 + 4 + kReadChunk;

void put_u32(char* at, uint32_t value) {
  for (int i = 3; i >= 0; --i, value >>= 8) at[i] = static_cast<char>(value & 0xFF);
}

void put_u64(char* at, uint64_t value) {
  put_u32(at, static_cast<uint32_t>(value >> 32));
  put_u32(at + 4, static_cast<uint32_t>(value));
}

uint32_t get_u32(const unsigned char* at) {
  return (uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) | uint32_t{at[3]};
}

// What both directions share: the open file's handle, request numbers from
// libssh's own counter, and answers read straight off the session's channel.
class Pipeline {
 protected:
  Pipeline(sftp_session sftp, const char* failure_prefix) : sftp_(sftp), failure_prefix_(failure_prefix) {}
  Pipeline(sftp_session sftp, sftp_file file, const char* failure_prefix) : Pipeline(sftp, failure_prefix) {
    const auto* handle = static_cast<const char*>(ssh_string_data(file->handle));
    handle_.assign(handle, ssh_string_len(file->handle));
  }

  // Frames a request: length, type, id, handle (length and bytes), offset,
  // then `tail_size` bytes the caller fills after the answered header size.
  size_t frame(char* p, uint8_t type, uint32_t id, uint64_t offset, size_t tail_size) const {
    size_t header = 4 + 1 + 4 + 4 + handle_.size() + 8;
    put_u32(p, static_cast<uint32_t>(header - 4 + tail_size));
    p[4] = static_cast<char>(type);
    put_u32(p + 5, id);
    put_u32(p + 9, static_cast<uint32_t>(handle_.size()));
    handle_.copy(p + 13, handle_.size());
    put_u64(p + 13 + handle_.size(), offset);
    return header;
  }

  // Frames a request of a handle alone (a close).
  std::string handle_request(uint8_t type, uint32_t id) const {
    std::string p(4 + 1 + 4 + 4 + handle_.size(), '\0');
    put_u32(p.data(), static_cast<uint32_t>(p.size() - 4));
    p[4] = static_cast<char>(type);
    put_u32(p.data() + 5, id);
    put_u32(p.data() + 9, static_cast<uint32_t>(handle_.size()));
    handle_.copy(p.data() + 13, handle_.size());
    return p;
  }

  uint32_t next_id() { return ++sftp_->id_counter; }  // libssh numbers its own requests from the same counter

  bool send(const char* data, size_t size) {
    return ssh_channel_write(sftp_->channel, data, static_cast<uint32_t>(size)) == static_cast<int>(size);
  }

  Error channel_failure() {
    broken_ = true;
    return Error::msg(failure_prefix_ + std::string(ssh_get_error(sftp_->session)));
  }

  Error protocol_failure() {
    broken_ = true;
    return Error::msg(failure_prefix_ + std::string("서버의 응답을 알 수 없습니다"));
  }

  // Reads one answer of at most `longest` bytes into `answer_`: its type,
  // then its id, then what follows.
  Status read_answer(uint32_t longest) {
    unsigned char length_bytes[4];
    if (!read_exact(length_bytes, 4)) return channel_failure();
    uint32_t length = get_u32(length_bytes);
    if (length < 9 || length > longest) return protocol_failure();
    answer_.resize(length);
    if (!read_exact(answer_.data(), length)) return channel_failure();
    return {};
  }

  uint8_t answer_type() const { return answer_[0]; }
  uint32_t answer_id() const { return get_u32(answer_.data() + 1); }
  uint32_t status_code() const { return get_u32(answer_.data() + 5); }

  // The message of a status answer (code, message, language), or its code.
  std::string status_message() const {
    if (answer_.size() >= 13) {
      uint32_t size = get_u32(answer_.data() + 9);
      if (size > 0 && size <= answer_.size() - 13) return std::string(answer_.begin() + 13, answer_.begin() + 13 + size);
    }
    return "status " + std::to_string(status_code());
  }

  Error refusal() const { return refusal(failure_prefix_); }
  Error refusal(const char* prefix) const {
    const char* code = status_code() == kFxNoSuchFile ? vfs::codes::kNotFound : "";
    return Error::coded(code, prefix + std::string("SFTP server: ") + status_message());
  }

  sftp_session sftp_;
  std::string handle_;
  std::vector<unsigned char> answer_;
  bool broken_ = false;  // the channel failed: nothing more can be read from it

 private:
  // Exactly `size` bytes of the channel, taken from what earlier reads
  // brought in bulk.
  bool read_exact(unsigned char* out, size_t size) {
    while (size > 0) {
      if (taken_ == held_ && !fill()) return false;
      size_t n = std::min(size, held_ - taken_);
      std::copy_n(inbox_.data() + taken_, n, out);
      taken_ += n;
      out += n;
      size -= n;
    }
    return true;
  }

  // Reads whatever the channel holds (at least one byte) into the empty
  // inbox. libssh grants the server a window of what a read asks for beyond
  // what it holds, and on its own never more than about a megabyte; asking
  // for the whole inbox once the window granted runs low keeps several
  // megabytes on their way while this thread is busy or waits its turn for
  // a processor. Between those reads, asking no more than what is granted
  // sends no window message. The inbox doubles each time as much again has
  // come through it, so a small file never costs a large one. A quiet spell
  // is waited out as libssh's own reading does; the end of the channel is a
  // failure.
  bool fill() {
    taken_ = held_ = 0;
    if (read_since_growth_ >= inbox_.size() && inbox_.size() < kLargestInbox) {
      inbox_.resize(inbox_.size() * 2);
      read_since_growth_ = 0;
    }
    for (;;) {
      bool grant = granted_ < inbox_.size() / 2;
      size_t ask = grant ? inbox_.size() : granted_;
      int n = ssh_channel_read(sftp_->channel, inbox_.data(), static_cast<uint32_t>(ask), 0);
      if (n < 0) return false;
      if (grant) granted_ = inbox_.size();
      if (n == 0) {
        if (ssh_channel_is_eof(sftp_->channel) || !ssh_channel_is_open(sftp_->channel)) return false;
        continue;
      }
      held_ = static_cast<size_t>(n);
      granted_ -= std::min(granted_, held_);
      read_since_growth_ += held_;
      return true;
    }
  }

  static constexpr size_t kFirstInbox = 64 << 10;
  static constexpr size_t kLargestInbox = 8 << 20;
  std::vector<unsigned char> inbox_ = std::vector<unsigned char>(kFirstInbox);
  size_t taken_ = 0;
  size_t held_ = 0;
  size_t read_since_growth_ = 0;
  size_t granted_ = 0;  // at least what the server may still send unasked-for
  const char* failure_prefix_;
};

// An upload: the remote file opened by our own request, its writes in
// flight, and its close sent right behind the last of them, so a small file
// costs two round trips.
class WritePipeline : Pipeline {
 public:
  WritePipeline(sftp_session sftp, const std::string& path, const JobHooks& hooks)
      : Pipeline(sftp, "원격 쓰기 오류: "), path_(path), hooks_(hooks) {}

  Status run(const std::string& remote_path, int fd) {
    if (auto opened = open(remote_path); !opened) return opened;
    header_size_ = 4 + 1 + 4 + 4 + handle_.size() + 8 + 4;  // with the data length
    packet_.resize(header_size_ + kWriteChunk);
    Status status;
    bool end = false;
    while (status && !end) {
      while (status && !end && in_flight_.size() < kWritesInFlight) status = send_next(fd, end);
      if (!status || end) break;
      status = collect_one();
      if (status && hooks_.cancelled()) status = Error::coded(vfs::codes::kCancelled, "취소되었습니다");
    }
    // The close follows the writes at once; every request sent is answered
    // before libssh reads the channel again.
    if (!broken_) {
      close_id_ = next_id();
      std::string close = handle_request(kFxpClose, close_id_);
      if (!send(close.data(), close.size())) return channel_failure();
      in_flight_.push_back({close_id_, 0});
    }
    while (!broken_ && !in_flight_.empty()) {
      Status answered = collect_one();
      if (status && !answered) status = answered;
    }
    return status;
  }

 private:
  // OPEN with write, create and truncate, mode 0666 before the server's
  // umask; the answer's handle is kept.
  Status open(const std::string& remote_path) {
    uint32_t id = next_id();
    std::string p(4 + 1 + 4 + 4 + remote_path.size() + 4 + 4 + 4, '\0');
    put_u32(p.data(), static_cast<uint32_t>(p.size() - 4));
    p[4] = static_cast<char>(kFxpOpen);
    put_u32(p.data() + 5, id);
    put_u32(p.data() + 9, static_cast<uint32_t>(remote_path.size()));
    remote_path.copy(p.data() + 13, remote_path.size());
    char* tail = p.data() + 13 + remote_path.size();
    put_u32(tail, kOpenWriteCreateTruncate);
    put_u32(tail + 4, kAttrPermissions);
    put_u32(tail + 8, 0666);
    if (!send(p.data(), p.size())) return channel_failure();
    if (auto read = read_answer(kLongestStatus); !read) return read;
    if (answer_id() != id) return protocol_failure();
    if (answer_type() == kFxpStatus) return refusal("원격 파일 만들기 실패: ");
    if (answer_type() != kFxpHandle) return protocol_failure();
    uint32_t size = get_u32(answer_.data() + 5);
    if (size == 0 || size > answer_.size() - 9 || answer_.size() > kLongestHandleAnswer) return protocol_failure();
    handle_.assign(reinterpret_cast<const char*>(answer_.data() + 9), size);
    return {};
  }

  // Fills the next chunk from the file and sends its request; `end` once the
  // file has nothing more.
  Status send_next(int fd, bool& end) {
    char* data = packet_.data() + header_size_;
    size_t filled = 0;
    while (filled < kWriteChunk) {
      ssize_t n = ::read(fd, data + filled, kWriteChunk - filled);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return Error::msg("읽기 오류: " + os_error_text(errno));
      if (n == 0) {
        end = true;
        break;
      }
      filled += static_cast<size_t>(n);
    }
    if (filled == 0) return {};
    uint32_t id = next_id();
    char* p = packet_.data();
    size_t header = frame(p, kFxpWrite, id, offset_, 4 + filled);
    put_u32(p + header, static_cast<uint32_t>(filled));
    if (!send(p, header_size_ + filled)) return channel_failure();
    in_flight_.push_back({id, static_cast<uint32_t>(filled)});
    offset_ += filled;
    return {};
  }

  // Reads one answer; a refusal answers the server's message.
  Status collect_one() {
    if (auto read = read_answer(kLongestStatus); !read) return read;
    if (answer_type() != kFxpStatus) return protocol_failure();
    auto request = in_flight_.begin();
    while (request != in_flight_.end() && request->id != answer_id()) ++request;
    if (request == in_flight_.end()) return protocol_failure();
    uint32_t bytes = request->bytes;
    bool close = request->id == close_id_;
    in_flight_.erase(request);
    if (status_code() != kFxOk) return close ? refusal("원격 닫기 실패: ") : refusal();
    if (close) return {};
    acknowledged_ += bytes;
    hooks_.progress(path_, acknowledged_, 0);
    return {};
  }

  struct Request {
    uint32_t id;
    uint32_t bytes;
  };

  const std::string& path_;
  const JobHooks& hooks_;
  size_t header_size_ = 0;
  std::vector<char> packet_;
  std::deque<Request> in_flight_;
  uint32_t close_id_ = 0;
  uint64_t offset_ = 0;
  uint64_t acknowledged_ = 0;
};

Status write_at(int fd, const unsigned char* data, size_t size, uint64_t offset) {
  while (size > 0) {
    ssize_t n = ::pwrite(fd, data, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Error::msg("쓰기 오류: " + os_error_text(errno));
    if (n == 0) return Error::msg("쓰기 오류: " + os_error_text(EIO));
    data += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return {};
}

// Writes chunks of a large download on a thread of its own, so the local
// file's writes overlap with receiving and decrypting the next chunks. At
// most a few chunks wait; the receiving side waits when they are full.
class ChunkWriter {
 public:
  explicit ChunkWriter(int fd) : fd_(fd), thread_([this] { write_loop(); }) {}
  ~ChunkWriter() { (void)finish(); }

  // Takes the chunk's buffer (handing back a spare one) with the data at
  // `skip`; false once a write has failed.
  bool write(std::vector<unsigned char>& buffer, size_t skip, size_t size, uint64_t offset) {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return queue_.size() < kQueued || failed_; });
    if (failed_) return false;
    queue_.push_back({std::move(buffer), skip, size, offset});
    if (!spare_.empty()) {
      buffer = std::move(spare_.back());
      spare_.pop_back();
    }
    ready_.notify_one();
    return true;
  }

  // Waits for every chunk handed over; the first failure, if any.
  Status finish() {
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
    }
    ready_.notify_one();
    if (thread_.joinable()) thread_.join();
    return status_;
  }

  Status failure() {
    std::lock_guard lock(mutex_);
    return status_;
  }

 private:
  static constexpr size_t kQueued = 8;

  struct Chunk {
    std::vector<unsigned char> buffer;
    size_t skip;
    size_t size;
    uint64_t offset;
  };

  void write_loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      ready_.wait(lock, [&] { return !queue_.empty() || closed_; });
      if (queue_.empty()) return;
      Chunk chunk = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      Status written = failed_ ? Status{} : write_at(fd_, chunk.buffer.data() + chunk.skip, chunk.size, chunk.offset);
      lock.lock();
      if (!written && !failed_) {
        failed_ = true;
        status_ = written;
      }
      spare_.push_back(std::move(chunk.buffer));
      room_.notify_one();
    }
  }

  int fd_;
  std::mutex mutex_;
  std::condition_variable ready_, room_;
  std::deque<Chunk> queue_;
  std::vector<std::vector<unsigned char>> spare_;
  bool closed_ = false;
  bool failed_ = false;
  Status status_;
  std::thread thread_;  // last: starts once everything it uses is set up
};

// Reads at increasing offsets stay in flight, their number doubling up to a
// cap while chunks come back whole (a small file costs two requests). Each
// chunk is written at its own offset. A short chunk or the end of the file
// stops new requests; when a later request still brought data (a server may
// answer short before the end), reading starts again where the data stopped.
class ReadPipeline : Pipeline {
 public:
  ReadPipeline(sftp_session sftp, sftp_file file, const std::string& path, const JobHooks& hooks)
      : Pipeline(sftp, file, "읽기 오류: "), path_(path), hooks_(hooks) {
    request_.resize(4 + 1 + 4 + 4 + handle_.size() + 8 + 4);
  }

  Status run(int fd) {
    Status status = ask_size();
    for (;;) {
      while (status && !stopped_ && in_flight_.size() < window_) status = send_next();
      if ((in_flight_.empty() && size_query_ == 0) || broken_) break;
      Status collected = collect_one(fd);
      if (status && !collected) status = collected;
      if (status && hooks_.cancelled()) status = Error::coded(vfs::codes::kCancelled, "취소되었습니다");
      if (!status) stopped_ = true;  // what is in flight is still collected
      if (status && stopped_ && in_flight_.empty() && data_beyond_end_) restart();
    }
    if (writer_) {
      Status written = writer_->finish();
      if (status && !written) status = written;
    }
    if (!status) return status;
    // A copy of other bytes than the file held when reading began would pass
    // for the file. A size of 0 is not trusted: files the system makes up as
    // they are read report it.
    if (size_at_start_ && *size_at_start_ > 0 && *size_at_start_ != end_) {
      return Error::msg("읽기 오류: 읽는 동안 파일 크기가 바뀌었습니다 (" + std::to_string(*size_at_start_) + " → " +
                        std::to_string(end_) + " 바이트)");
    }
    // Data past the end stays only when the file shrank between two passes.
    if (written_to_ > end_ && ::ftruncate(fd, static_cast<off_t>(end_)) != 0) {
      return Error::msg("쓰기 오류: " + os_error_text(errno));
    }
    return {};
  }

 private:
  // The file's size as reading begins: the server answers this before the
  // first read, and the answer is waited for together with the reads.
  Status ask_size() {
    size_query_ = next_id();
    std::string request = handle_request(kFxpFstat, size_query_);
    if (!send(request.data(), request.size())) return channel_failure();
    return {};
  }

  // The size answer; a server that names none (or refuses) leaves it unknown.
  Status take_size() {
    size_query_ = 0;
    if (answer_type() == kFxpStatus) return {};
    if (answer_type() != kFxpAttrs || answer_.size() < 9) return protocol_failure();
    if ((get_u32(answer_.data() + 5) & kAttrSize) != 0 && answer_.size() >= 17) {
      size_at_start_ = (uint64_t{get_u32(answer_.data() + 9)} << 32) | get_u32(answer_.data() + 13);
    }
    return {};
  }

  Status send_next() {
    uint32_t id = next_id();
    size_t header = frame(request_.data(), kFxpRead, id, next_offset_, 4);
    put_u32(request_.data() + header, kReadChunk);
    if (!send(request_.data(), request_.size())) return channel_failure();
    in_flight_.push_back({id, next_offset_});
    next_offset_ += kReadChunk;
    return {};
  }

  void restart() {
    next_offset_ = end_;
    stopped_ = false;
    data_beyond_end_ = false;
    window_ = 2;
  }

  // Reads one answer and writes its data; the end of the file (or a short
  // chunk) marks where the file ends unless more data follows it.
  Status collect_one(int fd) {
    if (auto read = read_answer(kLongestData); !read) return read;
    if (size_query_ != 0 && answer_id() == size_query_) return take_size();
    auto request = in_flight_.begin();
    while (request != in_flight_.end() && request->id != answer_id()) ++request;
    if (request == in_flight_.end()) return protocol_failure();
    uint64_t offset = request->offset;
    in_flight_.erase(request);
    if (answer_type() == kFxpStatus) {
      if (status_code() != kFxEof) return refusal();
      return reached_end(offset);
    }
    if (answer_type() != kFxpData || answer_.size() < 9) return protocol_failure();
    uint32_t size = get_u32(answer_.data() + 5);
    if (size > kReadChunk || size > answer_.size() - 9) return protocol_failure();
    if (auto written = write_chunk(fd, size, offset); !written) return written;
    received_ += size;
    written_to_ = std::max(written_to_, offset + size);
    hooks_.progress(path_, received_, 0);
    if (stopped_ && offset >= end_ && size > 0) data_beyond_end_ = true;
    if (size == kReadChunk) {
      if (!stopped_) end_ = std::max(end_, offset + size);
      window_ = std::min(window_ * 2, kReadsInFlight);
      return {};
    }
    return reached_end(offset + size);
  }

  // Small files are written here; past the first chunks the writer thread
  // takes over.
  Status write_chunk(int fd, uint32_t size, uint64_t offset) {
    if (!writer_ && received_ >= kWriterFrom) writer_.emplace(fd);
    if (!writer_) return write_at(fd, answer_.data() + 9, size, offset);
    if (!writer_->write(answer_, 9, size, offset)) return writer_->failure();
    return {};
  }

  Status reached_end(uint64_t at) {
    if (!stopped_ || at < end_) end_ = at;
    stopped_ = true;
    return {};
  }

  struct Request {
    uint32_t id;
    uint64_t offset;
  };

  const std::string& path_;
  const JobHooks& hooks_;
  std::vector<char> request_;
  std::deque<Request> in_flight_;
  size_t window_ = 2;
  uint64_t next_offset_ = 0;
  uint64_t end_ = 0;  // the file's end as far as known
  uint64_t received_ = 0;
  uint64_t written_to_ = 0;
  uint32_t size_query_ = 0;  // the id of the size request while unanswered
  std::optional<uint64_t> size_at_start_;
  bool stopped_ = false;  // no new requests: the end, a failure or the cancellation was seen
  bool data_beyond_end_ = false;
  std::optional<ChunkWriter> writer_;
};

}  // namespace

Status send_file_pipelined(sftp_session sftp, const std::string& remote_path, int fd, const std::string& path,
                           const JobHooks& hooks) {
  WritePipeline pipeline(sftp, path, hooks);
  return pipeline.run(remote_path, fd);
}

Status receive_file_pipelined(sftp_session sftp, sftp_file file, int fd, const std::string& path,
                              const JobHooks& hooks) {
  ReadPipeline pipeline(sftp, file, path, hooks);
  return pipeline.run(fd);
}

}  // namespace bm::net

#include "net/net_sftp_upload.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <deque>
#include <vector>

#include "base/os_error.h"
#include "vfs/vfs.h"

namespace bm::net {

namespace {

constexpr uint8_t kFxpWrite = 6;
constexpr uint8_t kFxpStatus = 101;
constexpr uint32_t kFxOk = 0;
constexpr uint32_t kWriteChunk = 64 * 1024;
// 2 MiB outstanding: as much as an OpenSSH server's channel window holds.
constexpr size_t kWritesInFlight = 32;
// Status answers are small; anything longer is not one of ours.
constexpr uint32_t kLongestAnswer = 64 * 1024;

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

class WritePipeline {
 public:
  WritePipeline(sftp_session sftp, sftp_file file, const std::string& path, const JobHooks& hooks)
      : sftp_(sftp), path_(path), hooks_(hooks) {
    const auto* handle = static_cast<const char*>(ssh_string_data(file->handle));
    handle_.assign(handle, ssh_string_len(file->handle));
    // length, type, id, handle (length and bytes), offset, data length
    header_size_ = 4 + 1 + 4 + 4 + handle_.size() + 8 + 4;
    packet_.resize(header_size_ + kWriteChunk);
  }

  Status run(int fd) {
    Status status;
    bool end = false;
    while (status) {
      while (status && !end && in_flight_.size() < kWritesInFlight) status = send_next(fd, end);
      if (!status || in_flight_.empty()) break;
      status = collect_one();
      if (status && hooks_.cancelled()) status = Error::coded(vfs::codes::kCancelled, "취소되었습니다");
    }
    // Every request sent is answered before libssh reads the channel again.
    while (!broken_ && !in_flight_.empty()) {
      Status answered = collect_one();
      if (status && !answered) status = answered;
    }
    return status;
  }

 private:
  Error channel_failure() {
    broken_ = true;
    return Error::msg("원격 쓰기 오류: " + std::string(ssh_get_error(sftp_->session)));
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
    uint32_t id = ++sftp_->id_counter;  // libssh numbers its own requests from the same counter
    char* p = packet_.data();
    put_u32(p, static_cast<uint32_t>(header_size_ - 4 + filled));
    p[4] = static_cast<char>(kFxpWrite);
    put_u32(p + 5, id);
    put_u32(p + 9, static_cast<uint32_t>(handle_.size()));
    handle_.copy(p + 13, handle_.size());
    put_u64(p + 13 + handle_.size(), offset_);
    put_u32(p + 21 + handle_.size(), static_cast<uint32_t>(filled));
    size_t total = header_size_ + filled;
    if (ssh_channel_write(sftp_->channel, p, static_cast<uint32_t>(total)) != static_cast<int>(total)) {
      return channel_failure();
    }
    in_flight_.push_back({id, static_cast<uint32_t>(filled)});
    offset_ += filled;
    return {};
  }

  // Exactly `size` bytes of the channel; a quiet spell is waited out as
  // libssh's own reading does, the end of the channel is a failure.
  bool read_exact(unsigned char* out, size_t size) {
    while (size > 0) {
      int n = ssh_channel_read(sftp_->channel, out, static_cast<uint32_t>(size), 0);
      if (n < 0) return false;
      if (n == 0) {
        if (ssh_channel_is_eof(sftp_->channel) || !ssh_channel_is_open(sftp_->channel)) return false;
        continue;
      }
      out += n;
      size -= static_cast<size_t>(n);
    }
    return true;
  }

  // Reads one answer; a refusal answers the server's message.
  Status collect_one() {
    unsigned char length_bytes[4];
    if (!read_exact(length_bytes, 4)) return channel_failure();
    uint32_t length = get_u32(length_bytes);
    if (length < 9 || length > kLongestAnswer) return protocol_failure();
    answer_.resize(length);
    if (!read_exact(answer_.data(), length)) return channel_failure();
    if (answer_[0] != kFxpStatus) return protocol_failure();
    uint32_t id = get_u32(answer_.data() + 1);
    auto request = in_flight_.begin();
    while (request != in_flight_.end() && request->id != id) ++request;
    if (request == in_flight_.end()) return protocol_failure();
    uint32_t bytes = request->bytes;
    in_flight_.erase(request);
    uint32_t code = get_u32(answer_.data() + 5);
    if (code != kFxOk) return Error::msg("원격 쓰기 오류: SFTP server: " + status_message(code));
    acknowledged_ += bytes;
    hooks_.progress(path_, acknowledged_, 0);
    return {};
  }

  Error protocol_failure() {
    broken_ = true;
    return Error::msg("원격 쓰기 오류: 서버의 응답을 알 수 없습니다");
  }

  // The message of a status answer (code, message, language), or its code.
  std::string status_message(uint32_t code) const {
    if (answer_.size() >= 13) {
      uint32_t size = get_u32(answer_.data() + 9);
      if (size > 0 && size <= answer_.size() - 13) return std::string(answer_.begin() + 13, answer_.begin() + 13 + size);
    }
    return "status " + std::to_string(code);
  }

  struct Request {
    uint32_t id;
    uint32_t bytes;
  };

  sftp_session sftp_;
  const std::string& path_;
  const JobHooks& hooks_;
  std::string handle_;
  size_t header_size_ = 0;
  std::vector<char> packet_;
  std::vector<unsigned char> answer_;
  std::deque<Request> in_flight_;
  uint64_t offset_ = 0;
  uint64_t acknowledged_ = 0;
  bool broken_ = false;  // the channel failed: nothing more can be read from it
};

}  // namespace

Status send_file_pipelined(sftp_session sftp, sftp_file file, int fd, const std::string& path,
                           const JobHooks& hooks) {
  WritePipeline pipeline(sftp, file, path, hooks);
  return pipeline.run(fd);
}

}  // namespace bm::net

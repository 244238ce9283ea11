/*
 * Answers two separate questions about a path: its metadata, through statx, and the SHA-256 of its
 * content, through an open descriptor. They treat links differently: file_info describes the link
 * itself where it can, while hash_file opens the path normally and so digests the link's target.
 * Paths and names are encoded before they enter the record, because raw file names need not be
 * valid UTF-8.
 */
#include "fsops/fsops_info.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "base/os_error.h"
#include "base/path_codec.h"
#include "base/utf8.h"
#include "fsops/fsops_walk.h"

namespace bm::fsops {

std::string path_last_name(const std::string& path) {
  return encode_path(final_name(path).value_or(path));
}

namespace {

std::string cannot_read_info(int err) { return "정보를 읽을 수 없습니다: " + os_error_text(err); }

// Birth time is not among the basic statistics and has to be asked for separately.
constexpr unsigned info_mask = STATX_BASIC_STATS | STATX_BTIME;

// Returns 0 or an errno value; when both attempts fail, the error is that of the second,
// link-following one.
int read_info(const std::string& path, struct statx& st) {
  if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, info_mask, &st) == 0) {
    return 0;
  }
  if (::statx(AT_FDCWD, path.c_str(), AT_NO_AUTOMOUNT, info_mask, &st) == 0) return 0;
  return errno;
}

}  // namespace

Result<FileInfo> file_info(const std::string& path) {
  if (has_nul(path)) return Error::msg(cannot_read_info(EINVAL));
  struct statx st;
  if (int err = read_info(path, st)) return Error::msg(cannot_read_info(err));
  FileInfo info;
  info.path = encode_path(path);
  info.name = path_last_name(path);
  info.is_dir = mode_is_dir(st.stx_mode);
  info.size = info.is_dir ? 0 : st.stx_size;
  // Not every file system records a birth time; the returned mask tells whether the field was
  // filled, and 0 stands for unknown.
  info.created = (st.stx_mask & STATX_BTIME) ? unix_ms(st.stx_btime) : 0;
  info.modified = unix_ms(st.stx_mtime);
  info.accessed = unix_ms(st.stx_atime);
  info.readonly = mode_readonly(st.stx_mode);
  // Tests the last component only, so a visible file inside a hidden folder is not marked hidden.
  info.hidden = name_is_hidden(info.name);
  return info;
}

bm::Json file_info_to_json(const FileInfo& info) {
  bm::Json j = bm::Json::object();
  j["path"] = info.path;
  j["name"] = info.name;
  j["isDir"] = info.is_dir;
  j["size"] = info.size;
  j["created"] = info.created;
  j["modified"] = info.modified;
  j["accessed"] = info.accessed;
  j["readonly"] = info.readonly;
  j["hidden"] = info.hidden;
  // The two link keys appear together or not at all.
  if (info.link) {
    j["link"] = info.link;
    j["linkTarget"] = encode_path(info.link_target);
  }
  return j;
}

namespace {

constexpr size_t hash_buffer_bytes = 1 << 20;

// Each byte gives two digits, high half first, so 0x0A becomes "0a" and leading zeros are kept.
std::string hex_digest(const unsigned char* digest, unsigned length) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(length * 2);
  for (unsigned i = 0; i < length; ++i) {
    out.push_back(hex[digest[i] >> 4]);
    out.push_back(hex[digest[i] & 15]);
  }
  return out;
}

// Pipes, sockets and character devices (/dev/zero) may never end; a digest of
// them would hold its thread forever.
bool has_finite_content(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return true;  // the read will tell
  return !(S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISCHR(st.st_mode));
}

// Lets unique_ptr release the OpenSSL context on every return path, including a failed read.
struct DigestFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

}  // namespace

Result<std::string> hash_file(const std::string& path) {
  if (has_nul(path)) return Error::msg("파일 열기 실패: " + os_error_text(EINVAL));
  // Non-blocking, so that a named pipe without a writer cannot hold the open.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) return Error::msg("파일 열기 실패: " + os_error_text(errno));
  // The type is checked on the open descriptor, so it is that of the very object to be read.
  // Blocking mode is restored only after this check.
  if (!has_finite_content(fd.get())) return Error::msg("파일 열기 실패: " + os_error_text(ENOTSUP));
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

  std::unique_ptr<EVP_MD_CTX, DigestFree> ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) {
    return Error::msg(os_error_text(ENOMEM));
  }
  // The buffer is reused for each read, so memory use stays at 1 MiB whatever the file's size.
  std::vector<unsigned char> buffer(hash_buffer_bytes);
  for (;;) {
    ssize_t got = ::read(fd.get(), buffer.data(), buffer.size());
    if (got < 0) return Error::msg(os_error_text(errno));
    if (got == 0) break;
    EVP_DigestUpdate(ctx.get(), buffer.data(), static_cast<size_t>(got));
  }
  // Sized for the largest digest OpenSSL offers; the final call sets length to the bytes used, 32
  // for SHA-256, which makes 64 digits.
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  EVP_DigestFinal_ex(ctx.get(), digest, &length);
  return hex_digest(digest, length);
}

}  // namespace bm::fsops

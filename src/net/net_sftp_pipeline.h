#pragma once
// Uploads and downloads with many SFTP requests in flight. libssh 0.10 waits
// for the answer of every `sftp_write`, which costs one round trip per chunk,
// and its asynchronous reads copy every chunk through several buffers; here
// the requests (an upload's open, writes and close; a download's size
// question and reads) are framed as SFTP version 3 defines them and sent on
// the session's channel without waiting, and their answers are read back
// from the channel, in bulk, before anything else is asked of libssh, so its
// own reading finds the channel as it left it.
#include <libssh/sftp.h>

#include <string>

#include "base/job_hooks.h"
#include "base/result.h"

namespace bm::net {

// Creates (or truncates) the remote file `remote_path` and writes into it
// everything read from the local descriptor `fd`, then closes it. `path`
// names the file in progress reports (bytes acknowledged by the server).
// Answers "원격 파일 만들기 실패: …" when the server refuses the file,
// "읽기 오류: …" for the local side, "원격 쓰기 오류: …" or "원격 닫기
// 실패: …" for the server's, or the cancellation; on every path each
// request sent has been answered before it returns.
Status send_file_pipelined(sftp_session sftp, const std::string& remote_path, int fd, const std::string& path,
                           const JobHooks& hooks);

// Writes the open remote `file` from its start into the local descriptor
// `fd` (a regular file), each chunk at its own offset. `path` names the file
// in progress reports (bytes received). Answers "읽기 오류: …" for the
// server's side (also when the file's size as reading began is not where
// its data ended: it grew or shrank meanwhile), "쓰기 오류: …" for the local
// one, or the cancellation; on every path each request sent has been
// answered before it returns.
Status receive_file_pipelined(sftp_session sftp, sftp_file file, int fd, const std::string& path,
                              const JobHooks& hooks);

}  // namespace bm::net

#pragma once
// The process-wide record of the rclone remote-control daemon, a child
// process started on demand and stopped when the application exits.
#include <sys/types.h>

#include <cstdint>
#include <optional>

namespace bm {

struct RcloneDaemon {
  pid_t pid = -1;
  uint16_t port = 0;
  // The child's pipes; -1 when not kept.
  int stdin_fd = -1;
  int stdout_fd = -1;
  int stderr_fd = -1;
};

// Records a started daemon child. A daemon recorded before is stopped first.
void record_rclone_daemon(RcloneDaemon daemon);
// The recorded daemon's port, if one runs.
std::optional<uint16_t> rclone_daemon_port();

// Kills and reaps the rclone daemon child if one was started and closes its
// pipes; otherwise and on any failure it does nothing.
void stop_rclone_daemon();

}  // namespace bm

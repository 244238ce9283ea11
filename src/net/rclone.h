#pragma once

namespace bm {

// Kills and reaps the rclone daemon child if one was started; otherwise and
// on any failure it does nothing.
void stop_rclone_daemon();

}  // namespace bm

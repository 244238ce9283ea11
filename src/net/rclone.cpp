#include "net/rclone.h"

namespace bm {

void stop_rclone_daemon() {}

}  // namespace bm

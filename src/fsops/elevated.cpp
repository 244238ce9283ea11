#include "fsops/elevated.h"

namespace bm {

Reply elevated_op(CommandContext&, const Args&) {
  // Nothing on disk is touched and no process is started.
  return Reply::fail("관리자 권한 재시도는 Windows에서만 지원됩니다");
}

}  // namespace bm

/*
 * Expands records.inc into a record table, then enters it, the remote commands and rclone into one
 * setup.
 */
#include "net/net.h"

#include "net/net_commands.h"
#include "net/rclone.h"

namespace bm {
namespace {

constexpr RecordDecl kNetRecords[] = {
#define BM_RECORD(name, fields) {#name, fields},
#include "net/records.inc"
#undef BM_RECORD
};

}  // namespace

void register_net(ModuleSetup& setup) {
  setup.records(kNetRecords);
  net::register_net_commands(setup);
  register_rclone(setup);
}

}  // namespace bm

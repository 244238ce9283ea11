#include "shell/update_ops.h"

#include "shell/shell_core.h"
#include "shell/update_install.h"
#include "shell/update_service.h"

namespace bm {
namespace {

// One updater for the process: the pending offer and the downloaded package
// outlive the page that asked for them (a reload keeps a finished download).
UpdateService& service_of(ShellCore& core) {
  static UpdateService service(core.context().updater, core.context().identity.version, executable_path());
  return service;
}

Reply reply_of(const Status& status) { return status ? Reply::ok() : Reply::fail(status.message()); }

}  // namespace

bool run_update_op(ShellCore& core, const std::string& op, std::function<void(Reply)> respond) {
  if (op != "check" && op != "download" && op != "install" && op != "download_and_install") return false;
  UpdateService& service = service_of(core);
  core.runtime().spawn_blocking([&core, &service, op, respond = std::move(respond)] {
    if (op == "check") {
      auto found = service.check();
      respond(found ? Reply::ok(found.value()) : Reply::fail(found.message()));
      return;
    }
    auto progress = [&core](const bm::Json& event) { core.bus().emit(kUpdaterProgressEvent, event); };
    Status done;
    if (op != "install") done = service.download(progress);
    if (done && op != "download") done = service.install();
    respond(reply_of(done));
  });
  return true;
}

}  // namespace bm

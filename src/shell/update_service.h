#pragma once
// The self-update add-on: check the endpoint for a newer version, download
// its package with progress, verify the package's signature against the
// built-in public key, and put it in place of the program. The program is
// restarted by the process add-on afterwards.
//
// The endpoint and the key come from the updater settings; tests replace
// them with BM_UPDATE_ENDPOINT and BM_UPDATE_PUBKEY.
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "base/json.h"
#include "base/result.h"
#include "shell/update_manifest.h"
#include "webui/context.h"

namespace bm {

class UpdateService {
 public:
  UpdateService(UpdaterSettings settings, std::string current_version,
                std::filesystem::path executable);

  // Null when nothing newer is offered, else {version, currentVersion, date,
  // body, rawJson}.
  Result<bm::Json> check();
  // Downloads the offered package and verifies it; `on_event` hears
  // {event: "Started", data: {contentLength}}, {event: "Progress", data:
  // {chunkLength}} (at most one per 100 ms, lengths summed) and
  // {event: "Finished"}. Nothing is written to disk.
  Status download(const std::function<void(const bm::Json&)>& on_event);
  // Puts the downloaded package in place of the executable.
  Status install();

 private:
  std::string endpoint() const;
  std::string public_key() const;

  UpdaterSettings settings_;
  std::string current_;
  std::filesystem::path executable_;
  std::mutex mutex_;  // guards the two below, never held over a transfer
  std::optional<UpdateOffer> offer_;
  std::optional<std::string> package_;  // verified bytes of offer_
};

}  // namespace bm

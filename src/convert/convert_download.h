#pragma once
// ffmpeg fetched into the managed folder: a ZIP archive from a server that is
// a setting, checked against a SHA-256 that is a setting before anything in
// it is unpacked or run; only the entries named ffmpeg and ffprobe are
// unpacked, under those names, each within a size cap. The managed folder is
// replaced only by a download that was checked and runs, so a failure leaves
// the copy that was there.
#include <filesystem>
#include <string>

#include "base/job_hooks.h"
#include "base/result.h"

namespace bm {

// BM_FFMPEG_DOWNLOAD_BASE (default https://www.gyan.dev) and the request path.
std::string ffmpeg_download_url();
// BM_FFMPEG_SHA256: the archive's digest in hexadecimal; empty when not set.
std::string ffmpeg_download_digest();

Status ffmpeg_download_job(const JobHooks& hooks);

// Unpacks the ffmpeg and ffprobe entries of `archive` into `folder` (mode
// 0755); the number of files unpacked.
Result<int> extract_ffmpeg_zip(const std::filesystem::path& archive, const std::filesystem::path& folder);

}  // namespace bm

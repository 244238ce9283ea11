/*
 * Turns the arguments of the conversion commands into calls on the conversion functions, and their
 * results into replies. Short commands answer straight from their body. Image conversion, video
 * conversion and the ffmpeg download pass a lambda to run_job with the caller's job id, and that
 * lambda receives the hooks for progress and cancelling. register_convert ties each body to its
 * command name. The ffmpeg commands that succeed answer with a freshly read status, so the caller
 * sees the state after the change.
 */
#include <sys/stat.h>

#include "base/job_runner.h"
#include "base/os_error.h"
#include "base/write_atomically.h"
#include "convert/convert.h"
#include "convert/convert_download.h"
#include "convert/convert_encode.h"
#include "convert/convert_image.h"
#include "convert/convert_outputs.h"
#include "convert/convert_sources.h"
#include "convert/convert_tools.h"
#include "convert/convert_videos.h"

namespace bm {
namespace {

// Checks the target first, then decodes the base64 text, fits the bytes to the path's extension
// and writes them. A failure at any step returns before write_atomically is reached.
Reply save_png_body(CommandContext&, const Args& args) {
  const std::string path = args.path("path");
  const std::string b64 = args.str("b64");
  const bool overwrite = args.opt_bool("overwrite").value_or(true);
  // c_str() would end at an embedded NUL, so stat would look at a shorter path than the one given.
  if (has_nul(path)) return Reply::fail("저장 실패: " + os_error_text(EINVAL));
  struct stat st;
  // A missing "overwrite" counts as true, so this reply is given only when the caller passed
  // false. It comes before decoding, which spares the work on a large picture.
  if (!overwrite && ::stat(path.c_str(), &st) == 0) return Reply::fail("EXISTS", "EXISTS");
  auto bytes = decode_base64(b64);
  if (!bytes) return Reply::fail("이미지 디코드 실패");
  auto encoded = encode_for_extension(std::move(*bytes), path);
  if (!encoded) return Reply::fail(encoded.error());
  if (Status written = write_atomically(path, encoded.value()); !written) {
    return Reply::fail("저장 실패: " + written.message());
  }
  return Reply::ok(nullptr);
}

// The picture comes from "b64". "src" only supplies the output's folder and name stem, and the
// file to trash when "deleteOriginal" is set.
Reply save_flat_image_body(CommandContext&, const Args& args) {
  const std::string src = args.path("src");
  const Resize resize = resize_from_json(args.json("resize"));
  const auto ico_sizes = args.json("icoSizes").get<std::vector<uint32_t>>();
  if (has_nul(src)) return Reply::fail(kUnreadableName);
  if (!src.starts_with('/')) return Reply::fail(kNotAbsolute);
  auto folder = parent_folder(src);
  if (!folder) return Reply::fail(kNoParentFolder);
  const std::string name = last_component(src);
  if (name.empty()) return Reply::fail(kUnreadableName);
  auto bytes = decode_base64(args.str("b64"));
  if (!bytes) return Reply::fail("이미지 디코드 실패");
  auto output = convert_one_image(*bytes, *folder, name_stem(name), args.str("format"), ico_sizes,
                                  args.u8("quality"), resize);
  if (!output) return Reply::fail(output.error());
  // The original goes only once the output exists. If trashing fails the command fails too,
  // although the converted file has been written.
  if (args.boolean("deleteOriginal")) {
    if (Status trashed = trash_original(src); !trashed) return Reply::fail(trashed.error());
  }
  return Reply::ok(output.value());
}

Reply ffmpeg_status_body(CommandContext&, const Args&) { return Reply::ok(read_ffmpeg_status()); }

Reply ffmpeg_set_path_body(CommandContext&, const Args& args) {
  set_user_ffmpeg_path(args.path("path"));
  return Reply::ok(read_ffmpeg_status());
}

Reply ffmpeg_remove_body(CommandContext&, const Args&) {
  if (Status removed = remove_managed_ffmpeg(); !removed) return Reply::fail(removed.error());
  return Reply::ok(read_ffmpeg_status());
}

Reply convert_videos_body(CommandContext& ctx, const Args& args) {
  const VideoOpts opts = video_opts_from_json(args.json("opts"));
  // The format is the outputs' extension: letters and digits only, so no
  // output can leave its source's folder.
  if (!is_plain_extension(opts.format)) return Reply::fail(unsupported_target(opts.format));
  // Tested before the job starts, so a missing ffmpeg is answered without a job.
  if (auto ffmpeg = require_ffmpeg(); !ffmpeg) return Reply::fail(ffmpeg.error());
  const auto sources = args.paths("sources");
  return run_job(ctx, args.str("jobId"), "convert", [&](const JobHooks& hooks) {
    auto result = convert_videos_job(sources, opts, hooks);
    return result ? Reply::ok(conv_result_json(result.value())) : Reply::fail(result.error());
  });
}

Reply convert_images_body(CommandContext& ctx, const Args& args) {
  ImageJobOptions options;
  options.target = EncodeOptions{args.str("format"), args.json("icoSizes").get<std::vector<uint32_t>>(),
                                 args.u8("quality")};
  options.delete_original = args.boolean("deleteOriginal");
  options.resize = resize_from_json(args.json("resize"));
  const auto sources = args.paths("sources");
  return run_job(ctx, args.str("jobId"), "convert", [&](const JobHooks& hooks) {
    auto result = convert_images_job(sources, options, hooks);
    return result ? Reply::ok(conv_result_json(result.value())) : Reply::fail(result.error());
  });
}

Reply ffmpeg_download_body(CommandContext& ctx, const Args& args) {
  return run_job(ctx, args.str("jobId"), "ffmpeg", [&](const JobHooks& hooks) {
    Status done = ffmpeg_download_job(hooks);
    return done ? Reply::ok(read_ffmpeg_status()) : Reply::fail(done.error());
  });
}

// Each BM_RECORD(name, fields) line of records.inc becomes one row here, with #name turning the
// name into a string. The macro has to be defined before the include.
constexpr RecordDecl kConvertRecords[] = {
#define BM_RECORD(name, fields) {#name, fields},
#include "convert/records.inc"
#undef BM_RECORD
};

}  // namespace

void register_convert(ModuleSetup& setup) {
  setup.records(kConvertRecords);
  // These read and write whole pictures or start programs: off the main thread.
  setup.add_off_main("save_png", save_png_body);
  setup.add_off_main("save_flat_image", save_flat_image_body);
  setup.add_off_main("ffmpeg_status", ffmpeg_status_body);
  setup.add_off_main("ffmpeg_set_path", ffmpeg_set_path_body);
  setup.add_off_main("ffmpeg_remove", ffmpeg_remove_body);
  // These three bodies hand their work to run_job, so they are registered with add instead of
  // add_off_main.
  setup.add("convert_images", convert_images_body);
  setup.add("convert_videos", convert_videos_body);
  setup.add("ffmpeg_download", ffmpeg_download_body);
}

}  // namespace bm

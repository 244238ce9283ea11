// The ZIP commands: arguments in, the functions of zipfs.h, the reply out.
#include "base/job_runner.h"
#include "base/reply_of.h"
#include "zipfs/zipfs.h"

namespace bm {

namespace {

// {"files": n, "skipped": [names]}: what the page reports and acts on.
bm::Json report_json(const zipfs::ZipReport& report) {
  bm::Json skipped = bm::Json::array();
  for (const auto& name : report.skipped) skipped.push_back(name);
  return bm::Json{{"files", report.files}, {"skipped", std::move(skipped)}};
}

std::vector<zipfs::Target> targets_of(const bm::Json& list) {
  std::vector<zipfs::Target> targets;
  // Each item has to carry both keys; no default is filled in for a missing one.
  for (const auto& item : list) targets.push_back({item.at("path").get<std::string>(), item.at("isDir").get<bool>()});
  return targets;
}

Reply zip_list_body(CommandContext&, const Args& args) {
  auto listing = zipfs::list_archive_reply(args.path("archivePath"));
  if (!listing) return Reply::fail(listing.error());
  // The listing already is the reply, so it is moved out as it stands instead of going through
  // reply_of.
  return std::move(listing).value();
}

Reply zip_extract_body(CommandContext& ctx, const Args& args) {
  // The values are matched to the request's fields by position, so their order here has to follow
  // the struct. A missing password stays an empty optional, which is not the same as an empty
  // password.
  zipfs::ExtractRequest request{args.path("archivePath"), targets_of(args.json("targets")), args.str("stripPrefix"),
                                args.path("destDir"), args.opt_str("password")};
  auto job_id = args.opt_str("jobId");
  // Without a job id the extraction runs directly in this call, with hooks that belong to no job.
  if (!job_id) return reply_of(zipfs::extract(request, no_job_hooks()), report_json);
  return run_job(ctx, *job_id, "extract",
                 [&](const JobHooks& hooks) { return reply_of(zipfs::extract(request, hooks), report_json); });
}

Reply zip_create_body(CommandContext& ctx, const Args& args) {
  // Unlike extracting and adding, creating has no path without a job: jobId is read as a required
  // argument.
  return run_job(ctx, args.str("jobId"), "pack", [&](const JobHooks& hooks) {
    return reply_of(zipfs::create(args.path("archivePath"), args.paths("sources"), hooks), report_json);
  });
}

Reply zip_add_body(CommandContext& ctx, const Args& args) {
  // One body serves both ways of running, so a job and a direct call read the same arguments and
  // give the same report.
  auto add = [&](const JobHooks& hooks) {
    return reply_of(zipfs::add(args.path("archivePath"), args.paths("sources"), args.str("inner"),
                               args.opt_bool("replace").value_or(false), hooks),
                    report_json);
  };
  auto job_id = args.opt_str("jobId");
  return job_id ? run_job(ctx, *job_id, "pack", add) : add(no_job_hooks());
}

Reply zip_new_entry_body(CommandContext&, const Args& args) {
  return reply_of(zipfs::new_entry(args.path("archivePath"), args.str("path"), args.boolean("isDir")));
}

Reply zip_delete_body(CommandContext&, const Args& args) {
  // The reply carries the number of entries removed, which can exceed the number of targets when
  // one is a folder.
  return reply_of(zipfs::remove(args.path("archivePath"), targets_of(args.json("targets"))));
}

Reply zip_rename_body(CommandContext&, const Args& args) {
  std::vector<zipfs::Rename> renames;
  for (const auto& item : args.json("renames")) {
    renames.push_back({item.at("from").get<std::string>(), item.at("to").get<std::string>(), item.at("isDir").get<bool>()});
  }
  return reply_of(zipfs::rename(args.path("archivePath"), renames));
}

constexpr RecordDecl kZipfsRecords[] = {
#define BM_RECORD(name, fields) {#name, fields},
#include "zipfs/records.inc"
#undef BM_RECORD
};

}  // namespace

void register_zipfs(ModuleSetup& table) {
  table.records(kZipfsRecords);
  // These strings are the names by which commands are called, so changing one breaks its callers.
  table.add("zip_list", zip_list_body);
  table.add("zip_extract", zip_extract_body);
  table.add("zip_create", zip_create_body);
  table.add("zip_add", zip_add_body);
  table.add("zip_new_entry", zip_new_entry_body);
  table.add("zip_delete", zip_delete_body);
  table.add("zip_rename", zip_rename_body);
}

}  // namespace bm

// The ZIP commands: arguments in, the functions of zipfs.h, the reply out.
#include "base/jobs.h"
#include "zipfs/zipfs.h"

namespace bm {

namespace {

template <class T>
Reply reply_of(const Result<T>& result) {
  if (!result) return Reply::fail(result.error());
  return Reply::ok(result.value());
}

// {"files": n, "skipped": [names]}: what the page reports and acts on.
Reply reply_of(const Result<zipfs::ZipReport>& result) {
  if (!result) return Reply::fail(result.message());
  bm::Json skipped = bm::Json::array();
  for (const auto& name : result.value().skipped) skipped.push_back(name);
  return Reply::ok(bm::Json{{"files", result.value().files}, {"skipped", std::move(skipped)}});
}

std::vector<zipfs::Target> targets_of(const bm::Json& list) {
  std::vector<zipfs::Target> targets;
  for (const auto& item : list) targets.push_back({item.at("path").get<std::string>(), item.at("isDir").get<bool>()});
  return targets;
}

// A job's cancel flag and its `fileop-progress` events under one operation.
class CommandJobHooks final : public JobHooks {
 public:
  CommandJobHooks(AppHandle& app, std::string job_id, const JobGuard* job, std::string op)
      : app_(app), job_id_(std::move(job_id)), job_(job), op_(std::move(op)) {}
  bool cancelled() const override { return job_ != nullptr && job_->cancelled(); }
  void progress(std::string_view current, uint64_t done, uint64_t total) const override {
    if (job_ != nullptr) emit_progress(app_, job_id_, op_, std::string(current), done, total);
  }

 private:
  AppHandle& app_;
  std::string job_id_;
  const JobGuard* job_;
  std::string op_;
};

Reply zip_list_body(CommandContext&, const Args& args) {
  auto listing = zipfs::list_archive(args.path("archivePath"));
  if (!listing) return Reply::fail(listing.error());
  return Reply::ok_json_text(zipfs::listing_json(listing.value()));
}

Reply zip_extract_body(CommandContext& ctx, const Args& args) {
  zipfs::ExtractRequest request{args.path("archivePath"), targets_of(args.json("targets")), args.str("stripPrefix"),
                                args.path("destDir"), args.opt_str("password")};
  auto job_id = args.opt_str("jobId");
  std::optional<JobGuard> job;
  if (job_id) job.emplace(*ctx.state<JobRegistry>(), *job_id);
  CommandJobHooks hooks(ctx.app, job_id.value_or(""), job ? &*job : nullptr, "extract");
  return reply_of(zipfs::extract(request, hooks));
}

Reply zip_create_body(CommandContext& ctx, const Args& args) {
  std::string job_id = args.str("jobId");
  JobGuard job(*ctx.state<JobRegistry>(), job_id);
  CommandJobHooks hooks(ctx.app, job_id, &job, "pack");
  return reply_of(zipfs::create(args.path("archivePath"), args.paths("sources"), hooks));
}

Reply zip_add_body(CommandContext&, const Args& args) {
  return reply_of(zipfs::add(args.path("archivePath"), args.paths("sources"), args.str("inner"),
                             args.opt_bool("replace").value_or(false)));
}

Reply zip_new_entry_body(CommandContext&, const Args& args) {
  auto status = zipfs::new_entry(args.path("archivePath"), args.str("path"), args.boolean("isDir"));
  return status ? Reply::ok(nullptr) : Reply::fail(status.error());
}

Reply zip_delete_body(CommandContext&, const Args& args) {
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
  table.add("zip_list", zip_list_body);
  table.add("zip_extract", zip_extract_body);
  table.add("zip_create", zip_create_body);
  table.add("zip_add", zip_add_body);
  table.add("zip_new_entry", zip_new_entry_body);
  table.add("zip_delete", zip_delete_body);
  table.add("zip_rename", zip_rename_body);
}

}  // namespace bm

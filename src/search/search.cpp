#include "search/search.h"

#include <system_error>
#include <thread>

#include "search/search_criteria.h"
#include "search/search_registry.h"
#include "search/search_walk.h"

namespace bm {
namespace {

// Compiles the criteria on the calling thread, so every criterion error is
// the command's answer; the walk runs on a thread of its own and reports
// through events. The root is not examined here: a missing root shows as a
// search that finds nothing.
Reply search_start(CommandContext& ctx, const Args& args) {
  search::SearchJob job;
  job.id = args.str("searchId");
  job.root = args.path("root");
  job.options = search::options_from_json(args.json("opts"));
  auto criteria = search::compile_criteria(job.options);
  if (!criteria) return Reply::fail(criteria.error());
  job.criteria = std::move(criteria).value();

  auto registry = ctx.state<SearchRegistry>();
  job.cancel = registry->add(job.id);
  AppHandle& app = ctx.app;
  const std::string id = job.id;
  const CancelFlag flag = job.cancel;
  try {
    std::thread([&app, registry, job = std::move(job)]() mutable {
      std::string id = job.id;
      CancelFlag flag = job.cancel;
      search::run_search(app, std::move(job));
      registry->finish(id, flag);
    }).detach();
  } catch (const std::system_error& e) {
    registry->finish(id, flag);
    return Reply::fail(std::string("검색을 시작할 수 없습니다: ") + e.what());
  }
  return Reply::ok();
}

Reply search_cancel(CommandContext& ctx, const Args& args) {
  ctx.state<SearchRegistry>()->cancel(args.str("searchId"));
  return Reply::ok();
}

constexpr RecordDecl kSearchRecords[] = {
#define BM_RECORD(name, fields) {#name, fields},
#include "search/records.inc"
#undef BM_RECORD
};

}  // namespace

void register_search(ModuleSetup& setup) {
  setup.records(kSearchRecords);
  setup.state<SearchRegistry>();
  setup.add("search_start", search_start);
  setup.add("search_cancel", search_cancel);
}

}  // namespace bm

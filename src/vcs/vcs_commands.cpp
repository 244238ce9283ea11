// The version-control commands: arguments in, the work, a reply out. The
// dispatcher runs each body on the blocking pool (vcs_tortoise on the main
// thread: it only starts a program).
#include "vcs/vcs.h"

#include "base/path_codec.h"
#include "base/reply_of.h"
#include "vcs/git_graph.h"
#include "vcs/git_status.h"
#include "vcs/vcsops_actions.h"
#include "vcs/vcsops_overview.h"
#include "vcs/vcsops_repo.h"
#include "vcs/vcsops_tortoise.h"

namespace bm {

namespace {

// Paths arrive as reversible text and are turned back into bytes here.
std::vector<vcs::VcsChange> changes_arg(const Args& a, std::string_view key) {
  std::vector<vcs::VcsChange> out;
  for (const auto& item : a.json(key)) {
    // at() throws on a missing field and get on one that is not a string, so one malformed item
    // rejects the whole list.
    vcs::VcsChange c{decode_path(item.at("path").get<std::string>()), item.at("code").get<std::string>(),
                     std::nullopt};
    // The old name is optional. A JSON null, which to_json writes for a change without one, fails
    // is_string and leaves c.orig empty.
    auto orig = item.find("orig");
    if (orig != item.end() && orig->is_string()) c.orig = decode_path(orig->get<std::string>());
    out.push_back(std::move(c));
  }
  return out;
}

// The include expands here: each BM_RECORD(name, fields) in records.inc becomes one entry holding
// the name as text and its fields. The macro is undefined again right after, so it cannot leak
// into later includes.
constexpr RecordDecl kVcsRecords[] = {
#define BM_RECORD(name, fields) {#name, fields},
#include "vcs/records.inc"
#undef BM_RECORD
};

}  // namespace

void register_vcs(ModuleSetup& setup) {
  setup.records(kVcsRecords);
  setup.add("git_status", [](CommandContext&, const Args& a) {
    // Whatever fails inside, the panel just shows no marks.
    try {
      return Reply::ok_json_text(vcs::git_status_json(vcs::panel_status(a.path("path"))));
    } catch (...) {
      // An ok reply with null, not a failure: the caller gets no error to show, and bad arguments
      // end here too, since a.path is read inside the try.
      return Reply::ok(nullptr);
    }
  });
  setup.add("git_graph", [](CommandContext&, const Args& a) {
    auto graph = vcs::history_graph(a.path("path"), a.u32("limit"));
    if (!graph.ok()) return Reply::fail(graph.error());
    // There are three outcomes: an error is a failed reply, an ok result that holds no graph is
    // null, and a graph is sent as JSON.
    return graph.value() ? Reply::ok(vcs::to_json(*graph.value())) : Reply::ok(nullptr);
  });
  setup.add("vcs_overview", [](CommandContext&, const Args& a) {
    // The second argument turns a successful overview into JSON; the commands below that answer
    // plain text do without it.
    return reply_of(vcs::vcs_overview(a.path("path"), a.boolean("fetch")),
                    [](const auto& o) { return vcs::to_json(o); });
  });
  setup.add("vcs_set_identity", [](CommandContext&, const Args& a) {
    return reply_of(vcs::set_identity(a.path("path"), a.str("name"), a.str("email")));
  });
  setup.add("vcs_tortoise", [](CommandContext&, const Args& a) {
    return reply_of(vcs::open_tortoise(a.path("path"), a.str("command")));
  });
  setup.add("vcs_commit", [](CommandContext&, const Args& a) {
    return reply_of(vcs::commit(a.path("path"), a.paths("files"), a.str("message")));
  });
  setup.add("vcs_discard", [](CommandContext&, const Args& a) {
    // changes_arg runs before discard_changes is entered, so a malformed item throws while every
    // file is still untouched.
    return reply_of(vcs::discard_changes(a.path("path"), changes_arg(a, "files")));
  });
  setup.add("vcs_pull", [](CommandContext&, const Args& a) { return reply_of(vcs::pull(a.path("path"))); });
  setup.add("vcs_push", [](CommandContext&, const Args& a) { return reply_of(vcs::push(a.path("path"))); });
  setup.add("vcs_abort", [](CommandContext&, const Args& a) {
    return reply_of(vcs::abort_operation(a.path("path")));
  });
  setup.add("vcs_resolve", [](CommandContext&, const Args& a) {
    // "file" is read as a path like "path" itself, while "side" is ordinary text.
    return reply_of(vcs::resolve_conflict(a.path("path"), a.path("file"), a.str("side")));
  });
  setup.add("vcs_restore_to", [](CommandContext&, const Args& a) {
    return reply_of(vcs::restore_to(a.path("path"), a.str("rev")));
  });
  setup.add("vcs_branch_at", [](CommandContext&, const Args& a) {
    return reply_of(vcs::branch_at(a.path("path"), a.str("rev"), a.str("name")));
  });
  setup.add("vcs_undo_commit", [](CommandContext&, const Args& a) {
    return reply_of(vcs::undo_commit(a.path("path")));
  });
}

}  // namespace bm

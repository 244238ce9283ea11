/*
 * Binds the file commands to the functions in fsops. A body reads its named arguments from Args,
 * calls into fsops and turns the outcome into a Reply, with an error becoming a failure reply.
 * Copy and move go through run_job, which supplies the hooks for progress and cancelling. Nothing
 * is kept here between calls; the one shared object used is the WatchRegistry taken from the
 * context. register_fsops is the way in: it declares the records, then adds the groups of commands
 * by name.
 */
#include "fsops/fsops.h"
#include "fsops/fsops_breakdown.h"
#include "fsops/fsops_info.h"
#include "fsops/fsops_list.h"
#include "fsops/fsops_list_stream.h"
#include "fsops/fsops_replies.h"
#include "fsops/fsops_size.h"
#include "base/job_runner.h"
#include "base/reply_of.h"
#include "base/watch_registry.h"
#include "fsops/elevated.h"
#include "fsops/fsops_write.h"
#include "fsops/fsops_write_util.h"
#include "fsops/recent.h"
#include "fsops/shortcut.h"

namespace bm {

namespace {

// ---- changes: copy, move, delete, rename, create, attributes ----

bm::Json file_op_json(const fsops::FileOpResult& result) {
  std::vector<Wire<wire::UndoRecord>> undo;
  for (const auto& entry : result.undo) {
    // The values carry no names here: their order alone ties them to the record's fields, so
    // source, destination and the undoable flag must stay in this order.
    undo.push_back(write_record<wire::UndoRecord>(fsops::path_text(entry.src), fsops::path_text(entry.dst), entry.undoable));
  }
  return write_record<wire::FileOpResult>(result.processed, result.skipped, undo).json;
}

using TransferFn = Result<fsops::FileOpResult> (*)(const std::vector<std::string>&, const std::string&,
                                                   fsops::ConflictPolicy, const JobHooks&,
                                                   const fsops::CopyOptions&);

// A copy or move job, run by the job runner under its jobId.
Reply run_transfer_job(CommandContext& ctx, const Args& args, std::string_view op, TransferFn transfer) {
  // The lambda holds args and transfer by reference, so it must not run after this function has
  // returned.
  return run_job(ctx, args.str("jobId"), op, [&](const JobHooks& hooks) {
    auto result = transfer(args.paths("sources"), args.path("destDir"),
                           fsops::parse_policy(args.str("onConflict")), hooks, fsops::CopyOptions{});
    return reply_of(result, file_op_json);
  });
}

Reply copy_items_body(CommandContext& ctx, const Args& args) {
  return run_transfer_job(ctx, args, "copy", &fsops::copy_items);
}

// A move that cannot be done by renaming falls back on a TreeTransfer, which is given the label
// "copy"; the finished source is still reported as "move".
Reply move_items_body(CommandContext& ctx, const Args& args) {
  return run_transfer_job(ctx, args, "move", &fsops::move_items);
}

Reply delete_items_body(CommandContext&, const Args& args) {
  auto paths = args.paths("paths");
  // Both branches answer the number of paths given, not of files inside them, and stop at the
  // first failure. What was removed before that stays removed.
  return reply_of(args.boolean("permanent") ? fsops::delete_permanently(paths) : fsops::move_to_trash(paths));
}

// Answers with a fixed refusal and does not look at the arguments, so a caller gets a readable
// message.
Reply restore_trash_body(CommandContext&, const Args&) {
  return Reply::fail("이 플랫폼에서는 휴지통 복원을 지원하지 않습니다");
}

// The new name is read with path(), not str(), because it becomes part of a path.
Reply rename_item_body(CommandContext&, const Args& args) {
  return reply_of(fsops::rename_item(args.path("path"), args.path("newName"), args.boolean("overwrite")));
}

// A missing key or a value that is not a string gives an empty string; get() runs only after the
// type check.
std::string text_at(const bm::Json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The reply is a success even when renames failed: each outcome carries its own error, and the
// caller has to look through the items.
Reply rename_batch_body(CommandContext&, const Args& args) {
  std::vector<fsops::RenamePair> pairs;
  for (const auto& pair : args.json("pairs")) {
    // Elements that are not objects are dropped, so outcomes may not line up with the input by
    // index: of three elements with a number in the middle, two pairs are handed on.
    if (pair.is_object()) pairs.push_back({decode_path(text_at(pair, "path")), decode_path(text_at(pair, "newName"))});
  }
  bm::Json out = bm::Json::array();
  for (const auto& outcome : fsops::rename_batch(pairs)) {
    bm::Json item = bm::Json::object();
    item["from"] = outcome.from;
    // Absent values are written as null, so an item has the same three keys whether its rename
    // worked or not.
    item["to"] = outcome.to ? bm::Json(*outcome.to) : bm::Json(nullptr);
    item["error"] = outcome.error ? bm::Json(*outcome.error) : bm::Json(nullptr);
    out.push_back(std::move(item));
  }
  return Reply::ok(std::move(out));
}

Reply create_dir_body(CommandContext&, const Args& args) {
  return reply_of(fsops::create_dir(args.path("parent"), args.path("name")));
}

Reply create_file_body(CommandContext&, const Args& args) {
  return reply_of(fsops::create_file(args.path("parent"), args.path("name")));
}

// The link comes first and what it points to second, the reverse of the system's symlink().
Reply create_symlink_body(CommandContext&, const Args& args) {
  return reply_of(fsops::create_symlink(args.path("linkPath"), args.path("target")));
}

// The hidden flag is passed on, but set_attributes ignores it on this platform; only readonly has
// an effect.
Reply set_attributes_body(CommandContext&, const Args& args) {
  return reply_of(fsops::set_attributes(args.path("path"), args.boolean("readonly"), args.boolean("hidden")));
}

void register_changes(ModuleSetup& table) {
  table.add("copy_items", copy_items_body);
  table.add("move_items", move_items_body);
  table.add("delete_items", delete_items_body);
  table.add("restore_trash", restore_trash_body);
  table.add("rename_item", rename_item_body);
  table.add("rename_batch", rename_batch_body);
  table.add("create_dir", create_dir_body);
  table.add("create_file", create_file_body);
  table.add("create_symlink", create_symlink_body);
  table.add("set_attributes", set_attributes_body);
  // The one command of this group whose body is not defined above; it is declared in a header.
  table.add("elevated_op", elevated_op);
}

// ---- end of changes ----

// ---- listing and information ----

// Listings can hold 100,000 records: their JSON is written out directly.
Reply listing_reply(Result<std::vector<fsops::FileEntry>> listing) {
  // On success the records are moved, not copied, into the reply, which then owns them.
  if (!listing.ok()) return Reply::fail(listing.error());
  return fsops::entries_reply(std::move(listing).value());
}

Reply list_dir_body(CommandContext&, const Args& args) {
  auto listing = fsops::list_folder(args.path("path"));
  if (!listing.ok()) return Reply::fail(listing.error());
  // The qualified name matters: this is the function in fsops, not the helper of the same name
  // above.
  return fsops::listing_reply(std::move(listing).value());
}

// A folder in parts: the first answers, the others follow as events to the
// calling window; the page cancels them by the listing's id. The first part
// says which folder-change notices were sent before the folder was read, so
// the page lists again only for a change it may not show.
Reply list_dir_stream_body(CommandContext& ctx, const Args& args) {
  std::shared_ptr<WatchRegistry> watchers = ctx.state<WatchRegistry>();
  // This has to come before the folder is read. Taken afterwards, the number could cover a change
  // the listing missed, and the page would not list again for it. Without a registry the listing
  // still runs, with no number.
  const std::optional<uint64_t> news = watchers ? std::optional(watchers->settle()) : std::nullopt;
  return fsops::list_in_parts(ctx.app, ctx.window, args.str("listId"), args.path("path"), {}, news);
}

Reply list_dir_recursive_body(CommandContext&, const Args& args) {
  return listing_reply(fsops::list_dir_recursive(args.path("path")));
}

Reply file_info_body(CommandContext&, const Args& args) {
  auto info = fsops::file_info(args.path("path"));
  if (!info.ok()) return Reply::fail(info.error());
  return Reply::ok(fsops::file_info_to_json(info.value()));
}

Reply hash_file_body(CommandContext&, const Args& args) {
  auto digest = fsops::hash_file(args.path("path"));
  if (!digest.ok()) return Reply::fail(digest.error());
  return Reply::ok(digest.value());
}

Reply dir_size_body(CommandContext&, const Args& args) {
  // There is no failure branch here: whatever dir_size answers goes out as a success.
  return Reply::ok(fsops::dir_size(args.path("path")));
}

Reply dir_breakdown_body(CommandContext&, const Args& args) {
  return Reply::ok(fsops::breakdown_to_json(fsops::dir_breakdown(args.path("path"))));
}

void register_listing(ModuleSetup& table) {
  table.add("list_dir", list_dir_body);
  table.add("list_dir_stream", list_dir_stream_body);
  table.add("list_dir_recursive", list_dir_recursive_body);
  table.add("file_info", file_info_body);
  table.add("hash_file", hash_file_body);
  table.add("dir_size", dir_size_body);
  table.add("dir_breakdown", dir_breakdown_body);
}

// ---- end of listing and information ----

constexpr RecordDecl kFsopsRecords[] = {
#define BM_RECORD(name, fields) {#name, fields},
#include "fsops/records.inc"
#undef BM_RECORD
};

}  // namespace

void register_fsops(ModuleSetup& table) {
  // The table is built by the include above: each BM_RECORD line becomes a name and its fields, so
  // a record added to records.inc is declared without a change here.
  table.records(kFsopsRecords);
  register_changes(table);
  register_listing(table);
  register_content_commands(table);
  register_shortcut_commands(table);
  register_recent_commands(table);
}

}  // namespace bm

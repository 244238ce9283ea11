#include "fsops/fsops.h"
#include "fsops/fsops_breakdown.h"
#include "fsops/fsops_info.h"
#include "fsops/fsops_list.h"
#include "fsops/fsops_size.h"

namespace bm {

namespace {

// ---- listing and information ----

// Listings can hold 100,000 records: their JSON is written out directly.
Reply listing_reply(const fsops::Result<std::vector<fsops::FileEntry>>& listing) {
  if (!listing.ok()) return Reply::fail(listing.error());
  return Reply::ok_json_text(fsops::entries_json_text(listing.value()));
}

Reply list_dir_body(CommandContext&, const Args& args) {
  return listing_reply(fsops::list_dir(args.str("path")));
}

Reply list_dir_recursive_body(CommandContext&, const Args& args) {
  return listing_reply(fsops::list_dir_recursive(args.str("path")));
}

Reply file_info_body(CommandContext&, const Args& args) {
  auto info = fsops::file_info(args.str("path"));
  if (!info.ok()) return Reply::fail(info.error());
  return Reply::ok(fsops::file_info_to_json(info.value()));
}

Reply hash_file_body(CommandContext&, const Args& args) {
  auto digest = fsops::hash_file(args.str("path"));
  if (!digest.ok()) return Reply::fail(digest.error());
  return Reply::ok(digest.value());
}

Reply dir_size_body(CommandContext&, const Args& args) {
  return Reply::ok(fsops::dir_size(args.str("path")));
}

Reply dir_breakdown_body(CommandContext&, const Args& args) {
  return Reply::ok(fsops::breakdown_to_json(fsops::dir_breakdown(args.str("path"))));
}

void register_listing(BodyTable& table) {
  table.add("list_dir", list_dir_body);
  table.add("list_dir_recursive", list_dir_recursive_body);
  table.add("file_info", file_info_body);
  table.add("hash_file", hash_file_body);
  table.add("dir_size", dir_size_body);
  table.add("dir_breakdown", dir_breakdown_body);
}

// ---- end of listing and information ----

}  // namespace

void register_fsops_commands(BodyTable& table) { register_listing(table); }

}  // namespace bm

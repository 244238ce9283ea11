#include "fsops/fsops.h"
#include "fsops/fsops_breakdown.h"
#include "fsops/fsops_info.h"
#include "fsops/fsops_list.h"
#include "fsops/fsops_size.h"

namespace bm {

namespace {

template <class T, class ToJson>
Reply reply_of(const fsops::Result<T>& result, ToJson to_json) {
  if (!result.ok()) return Reply::fail(result.error);
  return Reply::ok(to_json(result.value));
}

// Listings can hold 100,000 records: their JSON is written out directly.
Reply listing_reply(const fsops::Result<std::vector<fsops::FileEntry>>& listing) {
  if (!listing.ok()) return Reply::fail(listing.error);
  return Reply::ok_json_text(fsops::entries_json_text(listing.value));
}

}  // namespace

void register_fsops_commands(BodyTable& table) {
  // listing and information
  table.add("list_dir", [](CommandContext&, const Args& args) {
    return listing_reply(fsops::list_dir(args.str("path")));
  });
  table.add("list_dir_recursive", [](CommandContext&, const Args& args) {
    return listing_reply(fsops::list_dir_recursive(args.str("path")));
  });
  table.add("file_info", [](CommandContext&, const Args& args) {
    return reply_of(fsops::file_info(args.str("path")), fsops::file_info_to_json);
  });
  table.add("hash_file", [](CommandContext&, const Args& args) {
    return reply_of(fsops::hash_file(args.str("path")), [](const std::string& hex) { return bm::Json(hex); });
  });
  table.add("dir_size", [](CommandContext&, const Args& args) {
    return Reply::ok(fsops::dir_size(args.str("path")));
  });
  table.add("dir_breakdown", [](CommandContext&, const Args& args) {
    return Reply::ok(fsops::breakdown_to_json(fsops::dir_breakdown(args.str("path"))));
  });
}

}  // namespace bm

// Bodies of the commands that read and write file contents and what is kept
// beside them: text, hex, comments and tags, decomposed names, drives.
#include "base/reply_of.h"
#include "base/write_atomically.h"
#include "fsops/fsops.h"
#include "fsops/fsops_hex.h"
#include "fsops/fsops_meta.h"
#include "fsops/fsops_nfd.h"
#include "fsops/fsops_text.h"

namespace bm {
namespace {

std::string path_arg(const Args& args) { return args.path("path"); }

Reply read_text_preview_body(CommandContext&, const Args& args) {
  return reply_of(fsops::read_text_preview(path_arg(args), args.u64("maxBytes")),
                     fsops::text_preview_json);
}

Reply read_text_enc_body(CommandContext&, const Args& args) {
  return reply_of(
      fsops::read_text_enc(path_arg(args), args.u64("maxBytes"), args.str("encoding")),
      fsops::text_read_json);
}

Reply write_text_file_body(CommandContext&, const Args& args) {
  return reply_of(fsops::write_text_file(path_arg(args), args.str("text")));
}

// A document the program saves by itself (an automatic save of a note)
// never follows a link out of its folder.
Reply write_text_enc_body(CommandContext&, const Args& args) {
  if (args.opt_bool("ownDocument").value_or(false)) {
    if (auto stays = check_stays_in_folder(path_arg(args)); !stays) return reply_of(stays);
  }
  return reply_of(fsops::write_text_enc(path_arg(args), args.str("text"), args.str("encoding")));
}

Reply read_hex_body(CommandContext&, const Args& args) {
  return reply_of(fsops::read_hex(path_arg(args), args.u64("offset"), args.u64("maxBytes")),
                     fsops::hex_chunk_json);
}

Reply read_file_meta_body(CommandContext&, const Args& args) {
  return reply_of(fsops::read_file_meta(path_arg(args)), fsops::file_meta_json);
}

Reply write_file_meta_body(CommandContext&, const Args& args) {
  return reply_of(
      fsops::write_file_meta(path_arg(args), args.str("comment"), args.strings("tags")));
}

Reply scan_nfd_body(CommandContext&, const Args& args) {
  return reply_of(fsops::scan_nfd(path_arg(args), args.boolean("recursive")),
                     fsops::nfd_scan_json);
}

// Drive letters are a Windows notion: this platform reports none.
Reply list_drives_body(CommandContext&, const Args&) { return Reply::ok(bm::Json::array()); }

}  // namespace

void register_content_commands(ModuleSetup& table) {
  table.add_off_main("read_text_preview", read_text_preview_body);
  table.add_off_main("read_text_enc", read_text_enc_body);
  table.add_off_main("write_text_file", write_text_file_body);
  table.add_off_main("write_text_enc", write_text_enc_body);
  table.add_off_main("read_hex", read_hex_body);
  table.add("read_file_meta", read_file_meta_body);
  table.add("write_file_meta", write_file_meta_body);
  table.add("scan_nfd", scan_nfd_body);
  table.add("list_drives", list_drives_body);
}

}  // namespace bm

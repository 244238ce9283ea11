#include "skp/skp_format.h"

#include "regfile/regular_file.h"

#include "skp/skp_preview.h"

namespace formats {

namespace {

bool sniff(std::string_view head) { return head.substr(0, 3) == std::string_view("\xFF\xFE\xFF", 3); }

// The file read whole (the container reader works on bytes); its preview
// kept as stored. A file that cannot be read is a failure, one without a
// preview answers none.
PreviewOutcome read_preview(const std::string& path) {
  regfile::FileRead file = regfile::read_regular_file(path, kMaxSkpFileBytes);
  if (file.err != 0) return PreviewOutcome::failure("cannot read the file");
  auto found = skp::find_skp_preview(std::move(file.bytes));
  if (!found) return std::optional<Preview>();
  Preview preview;
  preview.stored = std::move(found->bytes);
  return std::optional<Preview>(std::move(preview));
}

}  // namespace

void register_skp(FormatTable& table) {
  Format format;
  format.name = "skp";
  format.family = "skp";
  format.extensions = {"skp"};
  format.sniff = sniff;
  format.preview = [](const std::string& path, const PreviewOptions&) { return read_preview(path); };
  table.add(std::move(format));
}

}  // namespace formats

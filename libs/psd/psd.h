#pragma once
// PSD and PSB documents: the header and the JPEG thumbnail kept among the
// image resources; the layers and the image data are never read.
#include <cstdint>
#include <istream>
#include <optional>
#include <string_view>

#include "formats/format_table.h"

namespace psd {

// "8BPS" followed by version 1 (PSD) or 2 (PSB).
bool sniff(std::string_view head);

// The JPEG stream of the thumbnail resource (id 1036, format 1) in an image
// resources section, or none.
std::optional<std::string_view> find_thumbnail(std::string_view resources);

// The document's size and version from its header.
formats::MetadataOutcome read_metadata(std::istream& in);
// The stored thumbnail with the document's size; none when the document keeps
// no thumbnail or its resources are implausibly large.
formats::PreviewOutcome read_preview(std::istream& in);

}  // namespace psd

namespace formats {

// "psd" in the family "paint": .psd and .psb.
void register_psd(FormatTable& table);

}  // namespace formats

#pragma once
// Content (WDX) plug-ins: named fields of files (a picture's size, a
// document's title) for panel columns. Calls into them are serialised by
// the process-wide WDX lock.
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"
#include "plugins/plugin_registry.h"

namespace bm::plugins {

// The fields the plug-in offers, in index order; none when it cannot be
// loaded or has no ContentGetSupportedField.
std::vector<WdxField> wdx_list_fields(const std::string& plugin_path);

// One display text per file, in order.
Result<std::vector<std::string>> wdx_values(const std::string& plugin_path, int32_t field_index, int32_t unit_index,
                                            const std::vector<std::string>& files);

// The display text of a value the plug-in put into `buffer` (1,024 bytes)
// under the field-type code `code`.
std::string wdx_format_value(int32_t code, const unsigned char* buffer);

}  // namespace bm::plugins

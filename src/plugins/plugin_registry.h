#pragma once
// The registered plug-ins: the record, the application state and the
// registry file plugins.json in the application data folder.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/arg_reader.h"
#include "base/json.h"

namespace bm {

struct WdxField {
  int32_t index = 0;
  std::string name;
  int32_t ftype = 0;
  std::string units;
};

struct PluginDef {
  std::string id;
  std::string name;
  std::string path;
  std::string kind;
  std::vector<std::string> extensions;
  bool enabled = true;
  std::optional<std::string> detect;
  std::vector<WdxField> fields;
};

// The state: the list in registration order, behind its own mutex.
struct PluginRegistry {
  static constexpr std::string_view state_name = "PluginRegistry";

  std::mutex mutex;
  std::vector<PluginDef> plugins;
};

// Keys in their fixed order.
bm::Json plugin_def_to_json(const PluginDef& def);
// An array of them, in list order.
bm::Json plugin_defs_to_json(const std::vector<PluginDef>& defs);
// The text of plugins.json: two spaces per level, one member or element a
// line, no line feed after the closing brace.
std::string plugin_registry_file_text(const std::vector<PluginDef>& defs);
// From a value the PluginDef reader has already checked (an object with
// every key, as the argument reader or parse_plugin_registry gives it).
PluginDef plugin_def_from_checked_json(const bm::Json& checked);

// The records the plug-in commands and the registry file read (records.inc).
std::span<const RecordDecl> plugin_records();
// The registry text read strictly: one JSON object (or array) of the
// registry's shape, no key twice in any object, only white space after it.
// nullopt when the text does not parse.
std::optional<std::vector<PluginDef>> parse_plugin_registry(std::string_view text);

// Path of plugins.json; creates the application data folder (and its
// parents) first, ignoring failure.
std::filesystem::path plugins_json_path();

// The start-up read of `file`: missing, unreadable or not UTF-8 gives an
// empty list and leaves the file alone; text that does not parse is renamed
// to plugins.corrupt.json beside it (replacing an older one) and gives an
// empty list.
std::vector<PluginDef> load_plugin_registry(const std::filesystem::path& file);

// Writes the list to plugins.json (through a temporary file beside it). A
// failure is not reported: the registry in memory stays as it is and the
// next save writes the whole list again. The caller holds the registry lock.
void registry_save(const std::vector<PluginDef>& defs);

// Each extension trimmed of white space, without its leading dots, lower-
// cased; empty results dropped. Order and repeats stay.
std::vector<std::string> normalize_extensions(const std::vector<std::string>& extensions);

}  // namespace bm

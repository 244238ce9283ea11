/*
 * Converts the plug-in list to and from JSON and reads and writes plugins.json. On the way in,
 * bytes are checked for UTF-8, parsed with repeated keys refused, checked against the declared
 * record shape, and only then turned into PluginDef values; a failure at any step yields no
 * entries rather than some of them. On the way out, the same records are written as one object
 * with a "plugins" array. None of these functions takes the registry mutex.
 */
#include "plugins/plugin_registry.h"

#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#include "base/arg_reader.h"
#include "base/paths.h"
#include "base/text_case.h"
#include "base/utf8.h"
#include "base/write_atomically.h"
#include "plugins/plugins_replies.h"

namespace bm {
namespace {

// Parses `text` strictly, refusing an object that repeats a key.
std::optional<bm::Json> parse_without_repeated_keys(std::string_view text) {
  // A stack with one key set per object still open. {"a":{"id":1},"id":2} passes because the two
  // "id" keys land in different sets; {"id":1,"id":2} does not.
  std::vector<std::set<std::string>> open_objects;
  bool repeated = false;
  auto watch_keys = [&](int, bm::Json::parse_event_t event, bm::Json& parsed) {
    using E = bm::Json::parse_event_t;
    if (event == E::object_start) open_objects.emplace_back();
    if (event == E::object_end && !open_objects.empty()) open_objects.pop_back();
    if (event == E::key && !open_objects.empty() &&
        !open_objects.back().insert(parsed.get<std::string>()).second) {
      // Only noted here and judged after the parse: returning false from the callback would drop
      // the value but not stop the parser.
      repeated = true;
    }
    return true;
  };
  // Without exceptions, malformed text comes back as a discarded value, which the next line tests.
  bm::Json value = bm::Json::parse(text.begin(), text.end(), watch_keys, /*allow_exceptions=*/false);
  if (value.is_discarded() || repeated) return std::nullopt;
  return value;
}

}  // namespace

bm::Json plugin_def_to_json(const PluginDef& def) {
  std::vector<Wire<wire::WdxField>> fields;
  for (const auto& f : def.fields) fields.push_back(write_record<wire::WdxField>(f.index, f.name, f.ftype, f.units));
  // The values go in by position, so their order has to follow the fields of the record.
  return write_record<wire::PluginDef>(def.id, def.name, def.path, def.kind, def.extensions, def.enabled, def.detect,
                                       fields)
      .json;
}

bm::Json plugin_defs_to_json(const std::vector<PluginDef>& defs) {
  bm::Json list = bm::Json::array();
  for (const auto& def : defs) list.push_back(plugin_def_to_json(def));
  return list;
}

std::string plugin_registry_file_text(const std::vector<PluginDef>& defs) {
  bm::Json registry = bm::Json::object();
  registry["plugins"] = plugin_defs_to_json(defs);
  // The replace handler turns ill-formed UTF-8 into U+FFFD; the default handler would throw, and
  // the save would not happen.
  return registry.dump(2, ' ', false, bm::Json::error_handler_t::replace);
}

PluginDef plugin_def_from_checked_json(const bm::Json& j) {
  PluginDef def;
  def.id = j.at("id").get<std::string>();
  def.name = j.at("name").get<std::string>();
  def.path = j.at("path").get<std::string>();
  def.kind = j.at("kind").get<std::string>();
  def.extensions = j.at("extensions").get<std::vector<std::string>>();
  def.enabled = j.at("enabled").get<bool>();
  // "detect" may be null, which leaves the optional empty. Its key must still be present, since
  // at() throws on a missing one.
  if (!j.at("detect").is_null()) def.detect = j.at("detect").get<std::string>();
  for (const auto& f : j.at("fields")) {
    def.fields.push_back(WdxField{f.at("index").get<int32_t>(), f.at("name").get<std::string>(),
                                  f.at("ftype").get<int32_t>(), f.at("units").get<std::string>()});
  }
  return def;
}

std::span<const RecordDecl> plugin_records() {
  // Each BM_RECORD row of records.inc becomes one element here. The array is static because the
  // returned span only points at it.
  static constexpr RecordDecl kRecords[] = {
#define BM_RECORD(name, fields) {#name, fields},
#include "plugins/records.inc"
#undef BM_RECORD
  };
  return kRecords;
}

std::optional<std::vector<PluginDef>> parse_plugin_registry(std::string_view text) {
  // Declared before read_value runs, because the registry type below refers to its record by name.
  declare_records(plugin_records());
  auto value = parse_without_repeated_keys(text);
  if (!value) return std::nullopt;
  ArgType registry;
  registry.base = ArgType::Base::Record;
  registry.record = "PluginRegistry";
  bm::Json checked;
  // A true result from read_value means the value did not fit the shape; otherwise `checked` holds
  // what the conversion below relies on.
  if (read_value(*value, registry, checked)) return std::nullopt;
  std::vector<PluginDef> plugins;
  for (const auto& def : checked.at("plugins")) plugins.push_back(plugin_def_from_checked_json(def));
  return plugins;
}

std::filesystem::path plugins_json_path() {
  auto dir = app_data_dir();
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir / "plugins.json";
}

std::vector<PluginDef> load_plugin_registry(const std::filesystem::path& file) {
  std::error_code ec;
  // The error_code form makes a failed lookup count as "no file" instead of throwing during
  // start-up.
  if (!std::filesystem::is_regular_file(file, ec)) return {};
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return {};
  std::string bytes = text.str();
  if (!is_valid_utf8(bytes)) return {};
  if (auto plugins = parse_plugin_registry(bytes)) return *plugins;
  // Moving the file aside keeps its text: left in place, it would be overwritten by the next
  // registry_save. A failed rename is ignored and the list still starts empty.
  std::filesystem::rename(file, std::filesystem::path(file).replace_extension("corrupt.json"), ec);
  return {};
}

void registry_save(const std::vector<PluginDef>& defs) {
  (void)write_atomically(plugins_json_path(), plugin_registry_file_text(defs));
}

std::vector<std::string> normalize_extensions(const std::vector<std::string>& extensions) {
  std::vector<std::string> out;
  for (const auto& extension : extensions) {
    // White space goes first so that the dots of " ..ZIP " are in front when they are stripped,
    // giving "zip". Inner dots stay, as in "tar.gz", while "." alone ends up empty and is dropped.
    std::string_view text = trim_space(extension);
    while (!text.empty() && text.front() == '.') text.remove_prefix(1);
    if (!text.empty()) out.push_back(lower_full(text));
  }
  return out;
}

}  // namespace bm

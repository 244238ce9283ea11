/*
 * Walks JSON text event by event to find the first key that one object names twice, and words the
 * finding as a command's argument error. DuplicateFinder keeps a frame for every open object or
 * array, and the frames' current keys spell the path when a repeat stops the parse.
 * duplicate_field_error then picks the argument's name from that path by depth.
 */
#include "shell/wire_args.h"

#include <set>

#include "base/json.h"

namespace bm {

namespace {

// A SAX reader that follows the key path and stops at the first key an
// object names twice.
class DuplicateFinder : public nlohmann::json_sax<Json> {
 public:
  std::optional<std::vector<std::string>> found;

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override {
    frames_.push_back({});
    return true;
  }
  bool key(string_t& name) override {
    Frame& top = frames_.back();
    // In {"a":{"b":1,"b":2}} the second b is refused by the set while the outer frame still stands
    // at a, so the path is a, b.
    if (!top.keys.insert(name).second) {
      std::vector<std::string> path;
      for (size_t i = 0; i + 1 < frames_.size(); ++i) path.push_back(frames_[i].current);
      path.push_back(name);
      found = std::move(path);
      return false;
    }
    top.current = name;
    return true;
  }
  bool end_object() override {
    frames_.pop_back();
    return true;
  }
  // An array takes the key of the object around it, so the path still names
  // the argument that holds it.
  bool start_array(std::size_t) override {
    frames_.push_back({{}, frames_.empty() ? std::string() : frames_.back().current});
    return true;
  }
  bool end_array() override {
    frames_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  struct Frame {
    std::set<std::string> keys;
    std::string current;
  };
  std::vector<Frame> frames_;
};

}  // namespace

std::optional<std::vector<std::string>> duplicate_key_path(std::string_view json_text) {
  DuplicateFinder finder;
  // The result is ignored because it is false for a repeat and for malformed text alike; only
  // found tells them apart.
  Json::sax_parse(json_text.begin(), json_text.end(), &finder, nlohmann::detail::input_format_t::json, false);
  return finder.found;
}

std::optional<std::string> duplicate_field_error(std::string_view args_text, std::string_view command,
                                                 size_t depth) {
  auto path = duplicate_key_path(args_text);
  // With depth 1 the path args, x, k blames x, while a repeat among the outer keys leaves a path
  // too short to name an argument.
  if (!path || path->size() <= depth) return std::nullopt;
  return "invalid args `" + (*path)[depth] + "` for command `" + std::string(command) + "`: duplicate field `" +
         path->back() + "`";
}

}  // namespace bm

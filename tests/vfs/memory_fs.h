/*
 * Keeps a tree of nodes under one root and serves it through the `FileSystem` verbs, so the
 * engines can be run without a disk or a server. A path is cut at '/' and walked from the root,
 * map by map; a verb then reads or changes the node it reaches, or the map of that node's parent.
 * Tests build the tree with the add functions and inspect it with `find`, `data` and `names`,
 * which touch neither the counter nor the planned failures. The public settings are read while a
 * verb runs, so a callback may change them midway. Nothing here locks, so one thread at a time may
 * use it.
 */
#pragma once
// A file system held in memory, for the transfer engine's tests: paths are
// '/'-separated below "/", any name (even "..", "a/b" or one holding NUL) can
// be planted in a listing, and reads can be interrupted mid-file.
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

#include "vfs/vfs.h"

namespace bm::vfs::test {

class MemoryFileSystem final : public FileSystem {
 public:
  // Each node owns its children, so erasing a map slot frees the whole subtree, while a rename
  // moves the pointer and leaves the node's address valid. The map is sorted by name, which gives
  // listings a fixed order that tests can spell out.
  struct Node {
    EntryKind kind = EntryKind::Folder;
    std::string data;
    int64_t modified_ns = 0;
    std::map<std::string, std::unique_ptr<Node>> children;
  };

  MemoryFileSystem() { root_.kind = EntryKind::Folder; }

  // Bytes handed over per step of `read_to` and `write_from`; after each step
  // `on_chunk` runs (tests cancel from there) and the cancel flag is tested.
  size_t chunk = 4;
  // Gets the running total, not the size of the step: 10 bytes with a `chunk` of 4 report 4, 8 and
  // 10. Empty data has no step, so neither the callback nor the cancel test runs for it. `chunk`
  // must stay above zero, because the loops advance by it.
  std::function<void(uint64_t bytes_so_far)> on_chunk;
  // What this file system counts as separators (a plug-in family adds '\\').
  std::string separator_set = "/";
  // A read that breaks down after this many bytes (a dropped connection).
  std::optional<uint64_t> fail_read_after;
  // Folders whose listing fails (a server that refuses), and the lookups made.
  std::set<std::string> unlistable;
  // Counts calls of `stat` alone, also those that find nothing; `find`, `exists` and listings
  // leave it as it is.
  int stat_calls = 0;
  // Runs after each entry removed (tests cancel from there).
  std::function<void(const std::string& path)> on_remove;

  // Missing parents are made on the way, and a file already at the path gets the new data and
  // time. The default time of 1 differs from the 0 that other nodes start with.
  void add_file(const std::string& path, std::string data, int64_t modified_ns = 1) {
    Node& node = make(path, EntryKind::File);
    node.data = std::move(data);
    node.modified_ns = modified_ns;
  }
  void add_folder(const std::string& path) { make(path, EntryKind::Folder); }
  void add_link(const std::string& path) { make(path, EntryKind::Link); }
  // A child whose name no path could reach: the name is taken as given.
  void plant(const std::string& folder, const std::string& name, EntryKind kind, std::string data = "x") {
    auto node = std::make_unique<Node>();
    node->kind = kind;
    node->data = std::move(data);
    // Indexing by the raw name bypasses `split`: "x/y" planted under "/d" is one entry, while
    // `find("/d/x/y")` looks for "x" and then "y". The folder itself must already exist, and an
    // entry of the same name is replaced.
    find(folder)->children[name] = std::move(node);
  }

  // Answers null when a step is missing. "/" and the empty path have no steps and give the root.
  // The kind is tested before each descent, so links are not followed. The pointer is borrowed
  // from the tree and ends with the node's removal.
  Node* find(const std::string& path) {
    Node* node = &root_;
    for (const auto& name : split(path)) {
      if (node->kind != EntryKind::Folder) return nullptr;
      auto it = node->children.find(name);
      if (it == node->children.end()) return nullptr;
      node = it->second.get();
    }
    return node;
  }
  bool exists(const std::string& path) { return find(path) != nullptr; }
  // The marker keeps a missing path apart from an empty file, which answers an empty string.
  std::string data(const std::string& path) {
    Node* node = find(path);
    return node ? node->data : std::string("<missing>");
  }
  std::vector<std::string> names(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& [name, node] : find(folder)->children) out.push_back(name);
    return out;
  }

  Result<std::vector<Entry>> list(const std::string& dir, const JobHooks&) override {
    // Compares the path exactly as the caller spelled it: with "/d/z" in the set, "/d/z/" would
    // still be listed.
    if (unlistable.count(dir) != 0) return Error::msg("목록 거부: " + dir);
    Node* node = find(dir);
    if (node == nullptr) return Error::coded(codes::kNotFound, "없음: " + dir);
    if (node->kind != EntryKind::Folder) return Error::msg("폴더가 아님: " + dir);
    std::vector<Entry> out;
    for (const auto& [name, child] : node->children) out.push_back(entry(name, *child));
    return out;
  }
  Result<Entry> stat(const std::string& path, const JobHooks&) override {
    ++stat_calls;
    Node* node = find(path);
    if (node == nullptr) return Error::coded(codes::kNotFound, "없음: " + path);
    auto parts = split(path);
    // The root has no last part to serve as its name, so its entry is called "/".
    return entry(parts.empty() ? "/" : parts.back(), *node);
  }
  // Makes one level only, and any kind of entry under the name counts as taken. The root has no
  // parent and therefore answers not found.
  Status mkdir(const std::string& path, const JobHooks&) override {
    auto [parent, name] = parent_and_name(path);
    if (parent == nullptr) return Error::coded(codes::kNotFound, "상위 폴더 없음: " + path);
    if (parent->children.count(name) != 0) return Error::coded(codes::kExists, "있음: " + path);
    parent->children[name] = std::make_unique<Node>();
    return {};
  }
  Status remove(const std::string& path, const JobHooks&) override {
    auto [parent, name] = parent_and_name(path);
    if (parent == nullptr || parent->children.count(name) == 0) return Error::coded(codes::kNotFound, "없음: " + path);
    Node& node = *parent->children[name];
    // Refusing a filled folder forces callers to delete from the deepest level upward.
    if (node.kind == EntryKind::Folder && !node.children.empty()) return Error::msg("비어 있지 않음: " + path);
    parent->children.erase(name);
    if (on_remove) on_remove(path);
    return {};
  }
  Status rename(const std::string& from, const std::string& to, bool replace, const JobHooks&) override {
    auto [from_parent, from_name] = parent_and_name(from);
    auto [to_parent, to_name] = parent_and_name(to);
    if (from_parent == nullptr || from_parent->children.count(from_name) == 0) {
      return Error::coded(codes::kNotFound, "없음: " + from);
    }
    if (to_parent == nullptr) return Error::coded(codes::kNotFound, "상위 폴더 없음: " + to);
    auto existing = to_parent->children.find(to_name);
    if (existing != to_parent->children.end()) {
      if (!replace) return Error::coded(codes::kExists, "있음: " + to);
      if (existing->second->kind == EntryKind::Folder) return Error::msg("폴더임: " + to);
    }
    // The node is taken out before it is stored again. Renaming an entry to its own name with
    // `replace` set therefore keeps it; erasing last would delete it. The assignment also frees a
    // replaced file.
    auto node = std::move(from_parent->children[from_name]);
    from_parent->children.erase(from_name);
    to_parent->children[to_name] = std::move(node);
    return {};
  }
  Status read_to(const std::string& path, const std::string& local_file, const JobHooks& hooks) override {
    Node* node = find(path);
    if (node == nullptr) return Error::coded(codes::kNotFound, "없음: " + path);
    std::ofstream out(local_file, std::ios::binary | std::ios::trunc);
    if (!out) return Error::msg("열 수 없음: " + local_file);
    for (size_t at = 0; at < node->data.size(); at += chunk) {
      out.write(node->data.data() + at, static_cast<std::streamsize>(std::min(chunk, node->data.size() - at)));
      // Flushed before the callback, so a test looking at the local file from there sees the bytes
      // reported.
      out.flush();
      uint64_t so_far = std::min(at + chunk, node->data.size());
      if (on_chunk) on_chunk(so_far);
      if (hooks.cancelled()) return Error::coded(codes::kCancelled, "취소");
      // Tested only after a whole step, so the limit rounds up to one: with a `chunk` of 4, a
      // limit of 8 breaks at 8 and a limit of 9 at 12. Data shorter than the limit is read to its
      // end.
      if (fail_read_after && so_far >= *fail_read_after) return Error::msg("연결이 끊겼습니다");
    }
    return {};
  }
  Status write_from(const std::string& local_file, const std::string& path, const JobHooks& hooks) override {
    std::ifstream in(local_file, std::ios::binary);
    if (!in) return Error::msg("열 수 없음: " + local_file);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto [parent, name] = parent_and_name(path);
    if (parent == nullptr) return Error::coded(codes::kNotFound, "상위 폴더 없음: " + path);
    // The slot is created or emptied before the first byte arrives, and a cancel leaves what was
    // written so far. Cleaning up is the caller's job, which is what the cancel tests observe.
    auto& slot = parent->children[name];
    if (!slot) slot = std::make_unique<Node>();
    slot->kind = EntryKind::File;
    slot->data.clear();
    for (size_t at = 0; at < bytes.size(); at += chunk) {
      // `append` clamps the count at the end of `bytes`, so the last, shorter step needs no size
      // of its own.
      slot->data.append(bytes, at, chunk);
      if (on_chunk) on_chunk(slot->data.size());
      if (hooks.cancelled()) return Error::coded(codes::kCancelled, "취소");
    }
    return {};
  }

  // Only reported to the engines: `split` cuts at '/' whatever is set here, so a name holding '\\'
  // remains one entry in this tree.
  std::string_view separators() const override { return separator_set; }
  std::string child(const std::string& dir, const std::string& name) const override {
    return dir == "/" ? "/" + name : dir + "/" + name;
  }

 private:
  // Empty pieces are dropped, so "/a//b/" and "a/b" both give "a", "b". "." and ".." are ordinary
  // names and are not resolved.
  static std::vector<std::string> split(const std::string& path) {
    std::vector<std::string> out;
    std::stringstream stream(path);
    std::string part;
    while (std::getline(stream, part, '/')) {
      if (!part.empty()) out.push_back(part);
    }
    return out;
  }
  static Entry entry(const std::string& name, const Node& node) {
    return Entry{name, node.kind, node.data.size(), node.modified_ns};
  }
  // A null parent means that the path is the root, that a step is missing or that the step above
  // is no folder. Whether the name itself exists is left to the caller.
  std::pair<Node*, std::string> parent_and_name(const std::string& path) {
    auto parts = split(path);
    if (parts.empty()) return {nullptr, ""};
    std::string name = parts.back();
    parts.pop_back();
    Node* node = &root_;
    for (const auto& part : parts) {
      // The count comes before the indexing below, since `operator[]` would insert an empty slot
      // for a missing name.
      if (node->kind != EntryKind::Folder || node->children.count(part) == 0) return {nullptr, name};
      node = node->children[part].get();
    }
    return {node->kind == EntryKind::Folder ? node : nullptr, name};
  }
  // Steps that do not exist yet become folders, the default kind of a node. Only the last node has
  // its kind set, and whatever it already held stays.
  Node& make(const std::string& path, EntryKind kind) {
    Node* node = &root_;
    for (const auto& part : split(path)) {
      auto& slot = node->children[part];
      if (!slot) slot = std::make_unique<Node>();
      node = slot.get();
    }
    node->kind = kind;
    return *node;
  }

  Node root_;
};

}  // namespace bm::vfs::test

#include "skp/skp_tlv.h"

#include <algorithm>

namespace skp {

bool is_leaf_tag(uint16_t tag) {
  static constexpr uint16_t kLeafTags[] = {2501, 3501, 5501, 5502, 6501, 6502, 6504, 14006, 14509, 15501};
  return std::find(std::begin(kLeafTags), std::end(kLeafTags), tag) != std::end(kLeafTags);
}

const TlvNode* TlvTree::child(const TlvNode* node, uint16_t tag) const {
  if (!node) return nullptr;
  for (const auto& c : children(*node)) {
    if (c.tag == tag) return &c;
  }
  return nullptr;
}

const TlvNode* TlvTree::path(const TlvNode* node, std::initializer_list<uint16_t> tags) const {
  for (uint16_t tag : tags) node = child(node, tag);
  return node;
}

// Recursive descent over the records. A level's nodes gather on a shared
// stack and move into the tree as one block when the level is whole, so a
// node's children always stand side by side; a level that fails leaves
// nothing behind. Each payload byte is looked at once per nesting level.
class TlvParser {
 public:
  TlvParser(TlvTree& tree, const TlvLimits& limits) : tree_(tree), limits_(limits) {}

  // Parses [begin, end) at `depth` into a block of the tree: its position.
  std::optional<std::pair<uint32_t, uint32_t>> sequence(size_t begin, size_t end, int depth) {
    if (depth > limits_.max_depth || too_many_) return std::nullopt;
    const size_t base = stack_.size();
    const size_t mark = tree_.nodes_.size();
    size_t at = begin;
    while (at < end) {
      if (end - at < 6) return fail(base, mark);
      const uint16_t tag = uint16_t(byte(at) | (byte(at + 1) << 8));
      const uint32_t length = uint32_t(byte(at + 2) | (byte(at + 3) << 8) | (byte(at + 4) << 16)) |
                              (uint32_t(byte(at + 5)) << 24);
      const size_t payload_at = at + 6;
      if (length > end - payload_at) return fail(base, mark);
      TlvNode node{uint32_t(payload_at), length, tag, true};
      if (!is_leaf_tag(tag) && length > 5) {
        auto children = sequence(payload_at, payload_at + length, depth + 1);
        if (too_many_) return fail(base, mark);
        if (children && children->second > 0) node = {children->first, children->second, tag, false};
      }
      if (tree_.nodes_.size() + stack_.size() >= limits_.max_nodes) {
        too_many_ = true;
        return fail(base, mark);
      }
      stack_.push_back(node);
      at = payload_at + length;
    }
    const auto first = uint32_t(tree_.nodes_.size());
    const auto count = uint32_t(stack_.size() - base);
    tree_.nodes_.insert(tree_.nodes_.end(), stack_.begin() + long(base), stack_.end());
    stack_.resize(base);
    return std::make_pair(first, count);
  }

  bool too_many() const { return too_many_; }

 private:
  uint32_t byte(size_t i) const { return static_cast<uint8_t>(tree_.data_[i]); }

  std::nullopt_t fail(size_t base, size_t mark) {
    stack_.resize(base);
    tree_.nodes_.resize(mark);
    return std::nullopt;
  }

  TlvTree& tree_;
  const TlvLimits& limits_;
  std::vector<TlvNode> stack_;
  bool too_many_ = false;
};

TlvParse parse_tlv_tree(std::string_view data, const TlvLimits& limits) {
  TlvParse parse;
  if (data.size() > UINT32_MAX) return parse;
  TlvTree tree;
  tree.data_ = data;
  TlvParser parser(tree, limits);
  auto top = parser.sequence(0, data.size(), 0);
  if (!top) {
    if (parser.too_many()) parse.failure = TlvFailure::TooManyNodes;
    return parse;
  }
  tree.top_first_ = top->first;
  tree.top_count_ = top->second;
  parse.tree = std::move(tree);
  return parse;
}

}  // namespace skp

#pragma once
// The tag-length-value tree of model.dat: records of a 16-bit tag, a 32-bit
// length and a payload that is either a leaf or another run of records.
// The tree refers into the parsed bytes (which must outlive it) and keeps
// its nodes in one flat array, the children of a node side by side.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace skp {

struct TlvNode {
  uint32_t first = 0;  // leaf: payload offset in the data; else first child index
  uint32_t count = 0;  // leaf: payload length; else number of children
  uint16_t tag = 0;
  bool leaf = true;
};

struct TlvLimits {
  int max_depth = 64;                // lists below this depth keep their payload as bytes
  uint32_t max_nodes = 1u << 25;     // beyond this the whole parse fails
};

struct TlvParse;
class TlvTree;
TlvParse parse_tlv_tree(std::string_view data, const TlvLimits& limits);

class TlvTree {
 public:
  std::span<const TlvNode> top() const { return children_of(top_first_, top_count_); }
  std::span<const TlvNode> children(const TlvNode& node) const {
    return node.leaf ? std::span<const TlvNode>() : children_of(node.first, node.count);
  }
  std::string_view payload(const TlvNode& node) const {
    return node.leaf ? data_.substr(node.first, node.count) : std::string_view();
  }
  // The first child with `tag`, or none (a leaf has no children).
  const TlvNode* child(const TlvNode* node, uint16_t tag) const;
  // Child by child along `tags`.
  const TlvNode* path(const TlvNode* node, std::initializer_list<uint16_t> tags) const;
  size_t node_count() const { return nodes_.size(); }

 private:
  friend class TlvParser;
  friend TlvParse parse_tlv_tree(std::string_view data, const TlvLimits& limits);
  std::span<const TlvNode> children_of(uint32_t first, uint32_t count) const {
    return std::span<const TlvNode>(nodes_).subspan(first, count);
  }
  std::string_view data_;
  std::vector<TlvNode> nodes_;
  uint32_t top_first_ = 0, top_count_ = 0;
};

enum class TlvFailure { NotASequence, TooManyNodes };

struct TlvParse {
  std::optional<TlvTree> tree;
  TlvFailure failure = TlvFailure::NotASequence;
};

// The top-level sequence of `data` (depth 0). Data over 4 GiB is refused.
TlvParse parse_tlv_tree(std::string_view data, const TlvLimits& limits = TlvLimits());

bool is_leaf_tag(uint16_t tag);

}  // namespace skp

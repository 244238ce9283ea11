#pragma once
// Values read out of model.dat's tree, each by one rule wherever its tag
// stands: numbers, switches, texts, float lists, colours and entity ids,
// and the small records built of them.
#include <optional>
#include <string>
#include <vector>

#include "skp/skp_model.h"
#include "skp/skp_tlv.h"

namespace skp {

class TlvValues {
 public:
  explicit TlvValues(const TlvTree& tree) : t(tree) {}

  const TlvTree& t;

  // Little-endian, the first eight bytes; absent unless a leaf.
  std::optional<uint64_t> number(const TlvNode* node) const;
  std::optional<bool> flag(const TlvNode* node) const;
  std::optional<std::string> text(const TlvNode* node) const;
  // Whole 8-byte groups; absent unless a leaf.
  std::optional<std::vector<double>> floats(const TlvNode* node) const;
  // Exactly `count` floats, else absent.
  std::optional<std::vector<double>> floats(const TlvNode* node, size_t count) const;
  std::optional<Colour> colour(const TlvNode* node) const;
  std::optional<uint64_t> entity_id(const TlvNode& node) const;

  std::optional<SkpInstance> instance(const TlvNode& node, bool is_group) const;
  std::optional<SkpTextureMapping> texture_mapping(const TlvNode* mappings, uint16_t side) const;
  std::optional<SkpCamera> camera(const TlvNode* node) const;
  SkpStyle style(const TlvNode& node) const;
  std::optional<SkpLayer> layer(const TlvNode& node) const;
  std::optional<SkpScene> scene(const TlvNode& node) const;
};

}  // namespace skp

#pragma once
// The reader of the current format's model: model.dat's tree walked along
// fixed tag paths into an SkpModel, the material folders joined to it. The
// reader is tolerant: only a missing or malformed model.dat fails it.
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <string_view>

#include "skp/skp_container.h"
#include "skp/skp_model.h"
#include "skp/skp_tlv.h"

namespace skp {

struct SkpModelError {
  enum class Kind { Container, NotTlv, MissingNode, TooLarge, Legacy };
  Kind kind = Kind::NotTlv;
  SkpError container;  // Kind::Container
  std::string detail;  // the node's name, the limit, or the legacy reader's text
  std::string text() const;
};

Expected<SkpModel, SkpModelError> load_skp_model(const SkpContainer& container, const TlvLimits& limits = {});

// The entities below one entities node (5000).
SkpEntities build_model_from_tlv(const TlvTree& tree, const TlvNode& entities);

// Joins directed edges (start, end) end to start into one loop of vertex
// indices, or fails; the closing vertex is not repeated.
std::optional<std::vector<size_t>> chain_loop(const std::vector<std::pair<size_t, size_t>>& uses);

// The older object-stream format (skp_legacy_parse.cpp).
Expected<SkpModel, SkpModelError> parse_legacy_skp(std::string_view bytes);

// Whether `bytes` are of the older format (the first bytes decide).
bool is_legacy_skp(std::string_view bytes);

}  // namespace skp

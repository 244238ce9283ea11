#pragma once
// Parsing and resolving web addresses (libcurl's URL API).
#include <optional>
#include <string>

namespace bm {

// The address in its normalised form when it parses as an absolute URL.
std::optional<std::string> parse_url(const std::string& address);

// `reference` resolved against the absolute `base`: an absolute address as
// it is, "//host…" with the base's scheme, "/path" on the base's origin,
// anything else relative to the base's path.
std::optional<std::string> resolve_url(const std::string& base, const std::string& reference);

}  // namespace bm

#pragma once
// The update manifest (a JSON document at the update endpoint) and the
// order of versions it is judged by.
//
//   {"version": "1.2.0", "notes": "…", "pub_date": "…",
//    "platforms": {"linux-x86_64": {"url": "…", "signature": "…"}}}
//
// A manifest may also carry `url` and `signature` at its top level. Any other
// keys (a `changelog` per language) travel to the page untouched.
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"

namespace bm {

struct Version {
  unsigned long long major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre;  // dot-separated pre-release identifiers
};

// "1.2.3", "v1.2.3", "1.2.3-beta.2+build.5"; nullopt for anything else.
std::optional<Version> parse_version(std::string_view text);
// Negative, zero or positive as `a` precedes, equals or follows `b` in
// semantic-version precedence (build metadata ignored).
int compare_versions(const Version& a, const Version& b);

struct UpdateOffer {
  std::string version;
  std::string date;  // empty when the manifest has none
  std::string notes;
  std::string url;
  std::string signature;
  bm::Json raw;
};

// The platform key of this build, e.g. "linux-x86_64".
std::string update_target();

// The offer of a manifest, or nullopt when it offers nothing newer than
// `current`; an error when the manifest cannot be read or has no package for
// this platform.
Result<std::optional<UpdateOffer>> read_manifest(const std::string& body, const std::string& current);

// The endpoint with {{current_version}}, {{target}} and {{arch}} filled in.
std::string endpoint_url(std::string endpoint, const std::string& current);

}  // namespace bm

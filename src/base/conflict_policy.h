#pragma once
// What a copy does when its target name is taken, and the numbered name it
// takes under the rename policy. Local copy and move and every transfer
// between file systems share them.
#include <cstdint>
#include <string>
#include <string_view>

namespace bm {

enum class ConflictPolicy {
  Skip,       // the target stays, the source is not copied
  Rename,     // the copy takes the first free numbered name
  Newer,      // replaced only when the source was modified later
  Overwrite,  // replaced
};

// "skip", "rename" and "newer" exactly; any other text overwrites.
inline ConflictPolicy parse_policy(std::string_view text) {
  if (text == "skip") return ConflictPolicy::Skip;
  if (text == "rename") return ConflictPolicy::Rename;
  if (text == "newer") return ConflictPolicy::Newer;
  return ConflictPolicy::Overwrite;
}

// What one transfer does with a target name that is taken.
enum class ConflictAction {
  Skip,     // leave the target, count the source as skipped
  Rename,   // take the first free numbered name
  Replace,  // put the source in the target's place
};

// The policy applied to one clash. `source_is_newer` is asked only under
// Newer (a source modified later replaces, an older one is skipped).
template <class IsNewer>
ConflictAction conflict_action(ConflictPolicy policy, IsNewer&& source_is_newer) {
  switch (policy) {
    case ConflictPolicy::Skip:
      return ConflictAction::Skip;
    case ConflictPolicy::Rename:
      return ConflictAction::Rename;
    case ConflictPolicy::Newer:
      return source_is_newer() ? ConflictAction::Replace : ConflictAction::Skip;
    case ConflictPolicy::Overwrite:
      break;
  }
  return ConflictAction::Replace;
}

// "stem (n).ext", the extension being what follows the last dot (a leading
// dot starts no extension: ".bashrc" gives ".bashrc (2)").
inline std::string numbered_name(std::string_view name, uint32_t n) {
  auto dot = name.rfind('.');
  bool has_ext = dot != std::string_view::npos && dot != 0;
  std::string out(has_ext ? name.substr(0, dot) : name);
  out += " (" + std::to_string(n) + ")";
  if (has_ext) out.append(name.substr(dot));
  return out;
}

}  // namespace bm

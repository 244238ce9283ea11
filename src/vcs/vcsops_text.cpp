/*
 * Unifies a path's separators; "C:\a\" becomes "C:/a", and "/" alone comes out empty.
 */
#include "vcs/vcsops_text.h"

#include <vector>

#include "base/utf8.h"

namespace bm::vcs {

std::string normalise_slashes(std::string_view path) {
  std::string out(path);
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  while (!out.empty() && out.back() == '/') out.pop_back();
  return out;
}

}  // namespace bm::vcs
